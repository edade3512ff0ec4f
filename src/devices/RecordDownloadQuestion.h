#pragma once
#include <QObject>
#include <QString>

// The question whether to copy a panel's stored records into the archive, with its
// countdown: unanswered, it answers No by itself after CountdownSeconds ticks. frm_Dialog
// renders it and ticks it once a second; a script in tests ticks it at will.
class RecordDownloadQuestion : public QObject {
    Q_OBJECT
public:
    static constexpr int CountdownSeconds = 10;

    RecordDownloadQuestion(int address, int recordCount);

    static QString Caption();
    QString Text() const;           // the question, two lines joined by CR LF
    QString CountdownText() const;  // the seconds left, "10" at the start
    int Remaining() const { return remaining_; }

    void Tick();       // one second gone; at 0 the question ends with No
    void AnswerYes();  // "&Ano"
    void AnswerNo();   // "&Ne"
    void Close();      // the close box: the answer stays as it was (No)

    bool Ended() const { return ended_; }
    bool Answer() const { return answer_; }  // true: download

signals:
    void countdownChanged();
    void ended();

private:
    void End(bool answer);

    int address_;
    int recordCount_;
    int remaining_ = CountdownSeconds;
    bool answer_ = false;
    bool ended_ = false;
};

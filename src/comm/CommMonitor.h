#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>

// What the transactions show of their traffic: the requests pane, the answers pane and the
// lines meant for the communication log. The monitor window renders the panes; the log file
// writer listens to logLine. Texts arrive already decoded from code page 1250.
class CommMonitor : public QObject {
    Q_OBJECT
public:
    explicit CommMonitor(QObject* parent = nullptr) : QObject(parent) {}

    // The panes, as the monitor window numbers them.
    enum Pane { RequestsPane = 0, AnswersPane = 1 };

    void AppendRequest(const QString& text);
    void AppendAnswer(const QString& text);
    void Log(const QString& text);

    // The measurement cycle empties both panes at the start of every cycle.
    void ClearPanes();

    const QString& Requests() const { return panes_[RequestsPane].text; }
    const QString& Answers() const { return panes_[AnswersPane].text; }
    // Lines sent to the log since the last ClearLogHistory, for tests and the log writer.
    const QStringList& LogHistory() const { return logHistory_; }
    void ClearLogHistory() { logHistory_.clear(); }
    // Keeps LogHistory from growing without end on a station that runs for months.
    static constexpr int LogHistoryLimit = 1000;

    // Only the cycle empties the panes; while it is paused a service window can transact
    // for hours (the aerosol monitor's two AUTO spectrum reads, every 1.5 s each, put 4800
    // lines an hour into each pane). A pane that passes PaneLineLimit complete lines loses
    // its oldest ones down to PaneLinesKept, an hour of that traffic. Trimming in a batch
    // rather than line by line lets the window render the trimmed pane anew only rarely.
    static constexpr int PaneLinesKept = 5000;
    static constexpr int PaneLineLimit = 6000;

signals:
    void requestAppended(const QString& text);
    void answerAppended(const QString& text);
    // The pane lost its oldest lines; its whole text is to be shown again.
    void paneTrimmed(int pane);
    void panesCleared();
    void logLine(const QString& text);

private:
    struct PaneText {
        QString text;
        qsizetype lines = 0;  // line ends ("\n") in text
    };
    // true when the pane was trimmed.
    bool Append(PaneText& pane, const QString& text);

    std::array<PaneText, 2> panes_;
    QStringList logHistory_;
};

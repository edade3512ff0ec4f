#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

// What the transactions show of their traffic: the requests pane, the answers pane and the
// lines meant for the communication log. The monitor window renders the panes; the log file
// writer listens to logLine. Texts arrive already decoded from code page 1250.
class CommMonitor : public QObject {
    Q_OBJECT
public:
    explicit CommMonitor(QObject* parent = nullptr) : QObject(parent) {}

    void AppendRequest(const QString& text);
    void AppendAnswer(const QString& text);
    void Log(const QString& text);

    // The measurement cycle empties both panes at the start of every cycle.
    void ClearPanes();

    const QString& Requests() const { return requests_; }
    const QString& Answers() const { return answers_; }
    // Lines sent to the log since the last ClearLogHistory, for tests and the log writer.
    const QStringList& LogHistory() const { return logHistory_; }
    void ClearLogHistory() { logHistory_.clear(); }
    // Keeps LogHistory from growing without end on a station that runs for months.
    static constexpr int LogHistoryLimit = 1000;

signals:
    void requestAppended(const QString& text);
    void answerAppended(const QString& text);
    void panesCleared();
    void logLine(const QString& text);

private:
    QString requests_;
    QString answers_;
    QStringList logHistory_;
};

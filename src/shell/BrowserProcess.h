#pragma once
#include <QObject>
#include <QProcess>
#include <QString>
#include <functional>

// The browser window of the set-up window's "Xport" runs as a program of its own. Its web
// engine ends the whole process it runs in when it cannot start or fails later (as root
// without its sandbox, a broken graphics driver): the station must go on measuring and
// publishing whatever the browser does. A browser that cannot start or ends with an error is
// reported where that happens; the station goes on.
//
// The station holds the browser's standard input open: a line "show" brings its window to
// the front, and the end of the input closes it. Whatever the browser is doing, it ends when
// the station's process ends, however that ends; the browser ending first leaves the station
// running.
class BrowserProcess : public QObject {
    Q_OBJECT
public:
    using Report = std::function<void(const QString& text)>;
    // program: the browser's executable; report: where its failures are told.
    BrowserProcess(QString program, Report report, QObject* parent = nullptr);
    ~BrowserProcess() override;
    BrowserProcess(const BrowserProcess&) = delete;
    BrowserProcess& operator=(const BrowserProcess&) = delete;

    // Opens the browser window, or brings the open one to the front.
    void Show();
    bool Running() const { return process_.state() != QProcess::NotRunning; }
    // Its start has been seen through: a request to show now reaches its input (one while it
    // starts is not passed on, the window being about to open).
    bool Listening() const { return process_.state() == QProcess::Running; }

    // The line that asks the browser to show its window.
    static constexpr const char* ShowLine = "show";
    // The executable beside the station's own.
    static QString ProgramBeside(const QString& stationProgramFolder);

    static QString StartFailureText(const QString& why);
    static QString ExitFailureText(int exitCode);
    static QString CrashText();

private:
    void Finished(int exitCode, QProcess::ExitStatus status);

    QString program_;
    Report report_;
    QProcess process_;
};

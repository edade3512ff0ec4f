#pragma once
#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the one thread: the handler only
// writes a byte into a socket pair, and the event loop reads it. This is how the system,
// a service manager or a closed terminal stops a station; nobody is there to answer a
// question, so the station then takes its unload road without one.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    bool Installed() const { return notifier_ != nullptr; }

signals:
    void terminationRequested(int signalNumber);

private:
    void ReadSignal();
    QSocketNotifier* notifier_ = nullptr;
};

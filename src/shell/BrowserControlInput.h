#pragma once
#include <QByteArray>
#include <QObject>

class QSocketNotifier;

// The browser's side of its line to the station (BrowserProcess): reads the lines the
// station writes into the given descriptor (the browser's standard input) and tells when the
// input ends, which is when the station has ended.
class BrowserControlInput : public QObject {
    Q_OBJECT
public:
    explicit BrowserControlInput(int fd, QObject* parent = nullptr);

signals:
    void showRequested();
    void ended();

private:
    void Read();

    const int fd_;
    QSocketNotifier* notifier_ = nullptr;
    QByteArray pending_;
};

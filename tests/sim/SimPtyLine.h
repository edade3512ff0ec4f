#pragma once
// A serial line: a pseudo-terminal whose slave side the station opens through a "COM<n>"
// symlink placed in its station folder. The simulator reads and writes the master side.
// The slave is kept open here too, so the line survives the station closing and reopening
// its port, and it is set raw, so nothing is echoed or translated by the terminal layer
// (the RS-485 echo is the line's own switch, SimLine::setEcho).
#include "sim/SimLine.h"

#include <QSocketNotifier>
#include <QTimer>
#include <memory>

namespace sim {

class SimPtyLine : public SimLine {
    Q_OBJECT
public:
    // Use SimServer::addPtyLine.
    SimPtyLine(QString name, QObject* parent);
    ~SimPtyLine() override;

    // Opens the pseudo-terminal and places <folder>/COM<n> pointing at its slave. An old
    // symlink of that name is replaced; any other file of that name is left alone (error).
    bool open(const QString& stationFolder, int comNumber, QString* error);
    // Closes the terminal and removes the symlink (when it still points at this line).
    void close();

    Kind kind() const override { return Kind::Pty; }
    QString where() const override;
    QString linkPath() const { return linkPath_; }    // <folder>/COM<n>
    QString slavePath() const { return slavePath_; }  // /dev/pts/<k>
    int comNumber() const { return comNumber_; }

    // A part request left unfinished this long on the line's clock is dropped (the station
    // has given up on it).
    void setStaleMs(int ms) { staleMs_ = ms; }

protected:
    void transmit(const QByteArray& bytes, const Peer& to, const SimFault* wrongSender) override;

private:
    void readMaster();
    void dropPartOnceStale();

    int master_ = -1;
    int slave_ = -1;
    int comNumber_ = 0;
    QString linkPath_;
    QString slavePath_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer staleTimer_;
    int staleMs_ = 500;
    qint64 lastBytesAt_ = 0;
};

}  // namespace sim

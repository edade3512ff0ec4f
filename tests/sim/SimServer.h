#pragma once
// The device simulator as tests use it in-process, on the test's own Qt event loop:
//
//   sim::SimServer server;
//   auto* udp = server.addUdpLine("127.0.0.2");            // port 0: a free one, see udp->port()
//   udp->addDevice(std::make_unique<sim::GenericDevice>(5, "GM v 1.7"));
//   udp->addFault(5, "C", sim::SimFault::late(300).oneShot());
//   auto* com = server.addPtyLine(station.dir.path(), 3, /*echo*/ true);  // <folder>/COM3
//   com->addDevice("scripted", 7)->script("D", {sim::SimAnswer::body("D" + ...)});
//   ... run the station's transaction (its wait loop runs the simulator) ...
//   server.requests();                                      // what arrived, on every line
//
// Everything lives on the thread that made the server; the station's waits must keep the
// event loop turning (they do: a transaction waits in a local QEventLoop).
#include "sim/SimLine.h"
#include "sim/SimPtyLine.h"
#include "sim/SimUdpLine.h"

#include <QObject>
#include <vector>

namespace sim {

class SimServer : public QObject {
    Q_OBJECT
public:
    explicit SimServer(QObject* parent = nullptr);
    // Every line's times on `time` (setTime).
    explicit SimServer(SimTime time, QObject* parent = nullptr);
    ~SimServer() override;

    // A UDP endpoint on a loopback address (127.0.0.0/8 only), port 0 for a free one.
    // nullptr on failure, with the reason in lastError(). Name empty: "udp1", "udp2", ...
    SimUdpLine* addUdpLine(const QString& address = QStringLiteral("127.0.0.2"), quint16 port = 0,
                           const QString& name = {});
    // A pseudo-terminal behind <stationFolder>/COM<comNumber>. Name empty: "COM<n>".
    SimPtyLine* addPtyLine(const QString& stationFolder, int comNumber, bool echo = false,
                           const QString& name = {});

    // The clock every line's times are on, of those there and those to come (SimLine::setTime).
    void setTime(SimTime time);

    SimLine* line(const QString& name) const;
    QList<SimLine*> lines() const;
    QString lastError() const { return lastError_; }

    // Closes every line: sockets, terminals, symlinks. The destructor does it too.
    void stop();

    // Every request on every line, in the order they arrived.
    const QList<SimRequest>& requests() const { return requests_; }
    void clearRequests();
    // Turns the event loop until `count` requests are in requests(), or the time is up.
    bool waitForRequests(int count, int timeoutMs = 5000);
    // Also appends every request to a file (see SimRequestLog); false with lastError().
    bool logRequestsTo(const QString& path);

signals:
    void requestArrived(const sim::SimRequest& request);

private:
    bool nameFree(const QString& name);
    void adopt(SimLine* line);

    std::vector<SimLine*> lines_;
    QList<SimRequest> requests_;
    QString lastError_;
    SimTime time_;
    int udpCount_ = 0;
};

}  // namespace sim

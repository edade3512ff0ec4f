#pragma once
// One simulated line to the station: a UDP endpoint or a serial line (pseudo-terminal), with
// one or more devices on it (a bus). The line splits what it receives into requests, hands
// each to the device it is for, frames the answer and sends it back, with the faults set on
// it. Subclasses only move bytes (SimUdpLine, SimPtyLine).
#include "sim/SimDevice.h"
#include "sim/SimFault.h"
#include "sim/SimRequest.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace sim {

class SimDeviceRegistry;
using SimParams = QMap<QString, QString>;
// Milliseconds on a monotonic clock.
using SimTime = std::function<qint64()>;

class SimLine : public QObject {
    Q_OBJECT
public:
    enum class Kind { Udp, Pty };
    ~SimLine() override;

    QString name() const { return name_; }
    virtual Kind kind() const = 0;
    // One line of text telling where the line is ("udp 127.0.0.2 40001", "pty /x/COM3 /dev/pts/4").
    virtual QString where() const = 0;

    // Devices on this line. A device at the address of one already there replaces it.
    SimDevice* addDevice(std::unique_ptr<SimDevice> device);
    // By model name from SimDeviceRegistry; nullptr (and *error) on an unknown model.
    SimDevice* addDevice(const QString& model, int address, const SimParams& params = {},
                         QString* error = nullptr);
    SimDevice* device(int address) const;
    template <class T>
    T* deviceAs(int address) const {
        return dynamic_cast<T*>(device(address));
    }
    bool removeDevice(int address);

    // address -1: every device on the line; code empty: every code.
    void addFault(int address, const QByteArray& code, const SimFault& fault);
    void clearFaults();
    int faultCount() const { return static_cast<int>(faults_.size()); }

    // The line repeats every received byte back before the answer (RS-485 converters do).
    void setEcho(bool on) { echo_ = on; }
    bool echo() const { return echo_; }

    // Requests in the order they came (also those no device took, and bytes no device
    // claimed, logged with address -1).
    const QList<SimRequest>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }

    // The clock the line's times are on (late and split answers, a part request's staleness,
    // a request's atMs): the real one unless set. A test gives the station's own, so that an
    // answer late by 100 ms against a 300 ms time-out is late by the station's measure, on a
    // busy machine as on an idle one.
    void setTime(SimTime time);

signals:
    void requestArrived(const sim::SimRequest& request);

protected:
    SimLine(QString name, QObject* parent);

    struct Peer {
        QHostAddress address;
        quint16 port = 0;
    };
    // Transports call this with what they received. A datagram is parsed on its own (a part
    // request left at its end is dropped); a stream keeps the part for the next bytes.
    void receiveDatagram(const QByteArray& bytes, const Peer& from);
    void receiveStream(const QByteArray& bytes);
    // Drops a part request that waited too long on a stream (the station gave up on it).
    void dropStalePart();
    bool hasPendingPart() const { return !pending_.isEmpty(); }
    qint64 now() const { return time_(); }

    // Moves bytes to the station. wrongSender is set for the WrongSender fault.
    virtual void transmit(const QByteArray& bytes, const Peer& to, const SimFault* wrongSender) = 0;
    // A serial line cannot send from another address; its WrongSender becomes WrongSource.
    virtual bool canSendFromElsewhere() const { return false; }

private:
    struct FaultEntry {
        int address;
        QByteArray code;
        SimFault fault;
    };
    void parse(QByteArray& pending, const Peer& from, bool whole);
    int claimUnframed(QByteArrayView pending, SimDevice** claimant) const;
    void takeFrame(const QByteArray& wire, const Peer& from);
    void takeUnframed(SimDevice* device, const QByteArray& wire, const Peer& from);
    void logNoise(const QByteArray& bytes, const Peer& from);
    void respond(SimDevice* device, SimRequest& request);
    void sendAnswer(const SimAnswer& answer, const QList<SimFault>& faults, int answering,
                    const SimRequest& request);
    QList<SimFault> takeFaults(int address, const QByteArray& code);
    void deliver(QByteArray bytes, const QList<SimFault>& faults, const Peer& to);
    SimRequest newRequest(const QByteArray& wire, const Peer& from) const;
    void record(const SimRequest& request);
    // Runs `job` once the line's clock has moved `ms` on, after every job due before it: a
    // real timer only wakes the line to look at its clock, which may run slower.
    void after(qint64 ms, std::function<void()> job);
    void runDueJobs();

    struct DueJob {
        qint64 at;
        std::function<void()> run;
    };

    QString name_;
    std::vector<std::unique_ptr<SimDevice>> devices_;
    std::vector<FaultEntry> faults_;
    QList<SimRequest> requests_;
    QByteArray pending_;
    bool echo_ = false;
    QElapsedTimer opened_;
    SimTime time_;
    std::deque<DueJob> dueJobs_;  // by time due; jobs due at one time in the order they came
    QTimer dueWake_;
};

}  // namespace sim

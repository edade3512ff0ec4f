#pragma once
#include "comm/CommMonitor.h"
#include "comm/CommandTable.h"
#include "comm/ServerFreshness.h"
#include "comm/ServerPeriodGuesses.h"
#include <QDateTime>
#include <QByteArray>
#include <QString>
#include <array>
#include <memory>
#include <typeindex>
#include <unordered_map>

class UdpLink;
class SerialPortModule;
class HostAddressCache;
namespace comm {
class OtherStationFiles;
}

// The request and reply variables of the device transaction, one instance per station.
//
// Device data (requests, answers, dumps, result lines) is held as QByteArray: one byte per
// character of the device's text. Texts with Czech letters in these variables are code
// page 1250 bytes, as the devices and the station's files have them; they are decoded
// with cp1250::Decode only where they are shown. Link texts and folders are QString.
struct TransactionState {
    TransactionState();
    ~TransactionState();
    TransactionState(const TransactionState&) = delete;
    TransactionState& operator=(const TransactionState&) = delete;

    // --- what callers prepare from a probe's connection text (see ConnectionText.h)
    int RequestPort = 0;  // 1..65535; 0 when the connection text gives none
    QString RequestLink;
    QString RequestFolder;

    // --- the exchange under way
    QByteArray AnswerBuffer;    // bytes received so far
    QByteArray ReceiveResult;   // the receive state: "" waiting, the complete answer, "ERR..."
    QByteArray CurrentCommand;  // selects framing, completion, time-out class and decoder
    qint16 ExpectedLength = 0;  // framed: LEN (the answer's LEN once it is in); unframed: answer length
    qint16 RequestAddress = 0;  // the source byte the receive path looks for
    static constexpr quint8 FrameSource = 0;  // the station's own bus address
    quint8 AnswerDestination = 0;
    bool QuietScan = false;     // set by the LAN scan: no time-out report, "ERR4"
    bool ScanRunning = false;   // a network scan runs; cleared to stop it
    float AnswerTimeout = 1000.0f;  // ms, the standard time-out from DIDU.CFG
    QByteArray TransactionText;
    QByteArray SerialChunk;     // bytes of the last serial read of this transaction
    QByteArray LastResultLine;  // the result line appended to the answers pane at the end
    qint32 SerialStatus = 0;
    QString SerialErrorText;
    std::array<double, 251> FrameValues{};  // request parameters (1..4) and stored body bytes

    // --- links kept between transactions
    QString LastRemoteLink;
    int OpenPortNumber = 0;
    QString LocalAddress;       // this station's own address and UDP port (IP_adresa_S.ini)
    int LocalPort = 10000;      // 0: any free port

    // --- values read from another station's DIDU.AKT
    float RemoteValue = 0.0f;
    QByteArray RemoteStatus;
    QDateTime RemoteStamp;       // the serving station's time of that value; invalid when none
    bool RemoteWithoutReading = false;  // the serving station's file gave no reading of the slot
    ServerFreshness servers;     // stamps of the folders read, to know a server publishes
    comm::ServerPeriodGuesses serverPeriods;  // the periods servers name, until their stamps tell

    // The communication log: off at every start (the monitor window's check box).
    quint8 CommLogEnabled = 0;
    bool CommLogFailureShown = false;  // an unwritable log is shown once, until it works again

    // True while a transaction runs; a nested call is refused (AnswerResultCodes::Busy).
    bool InProgress = false;

    comm::CommandTable commands;  // filled with every family's codes on construction
    CommMonitor monitor;          // the two panes and the log sink of the monitor

    UdpLink& Udp();                 // created on first use
    SerialPortModule& Serial();     // created on first use
    HostAddressCache& Hosts();      // addresses of the UDP devices named by host name
    comm::OtherStationFiles& OtherStations();  // reads of other stations' files under way
    bool HasUdp() const { return udp_ != nullptr; }

    // Reply variables of a device family live in the family's own struct, created on first
    // use: station.comm.Replies<GmReplies>().GmLimit1. No central list has to know them.
    template <class T>
    T& Replies() {
        const std::type_index key(typeid(T));
        auto it = replies_.find(key);
        if (it == replies_.end())
            it = replies_.emplace(key, Holder(new T(), [](void* p) { delete static_cast<T*>(p); }))
                     .first;
        return *static_cast<T*>(it->second.get());
    }

private:
    using Holder = std::unique_ptr<void, void (*)(void*)>;
    std::unordered_map<std::type_index, Holder> replies_;
    std::unique_ptr<UdpLink> udp_;
    std::unique_ptr<SerialPortModule> serial_;
    std::unique_ptr<HostAddressCache> hosts_;
    std::unique_ptr<comm::OtherStationFiles> otherStations_;
};

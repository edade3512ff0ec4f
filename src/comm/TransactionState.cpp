/*
 * Builds a station's transaction state with every command family registered, and creates its UDP
 * link, host cache, other-station reads and serial module only when each is first asked for.
 */
#include "comm/TransactionState.h"
#include "comm/AnswerAssembly.h"
#include "comm/CommandFamilies.h"
#include "comm/HostAddressCache.h"
#include "comm/OtherStationFiles.h"
#include "comm/SerialPortModule.h"
#include "comm/UdpLink.h"

TransactionState::TransactionState() { comm::RegisterAllCommandFamilies(commands); }

TransactionState::~TransactionState() = default;

UdpLink& TransactionState::Udp() {
    if (!udp_)
        udp_ = std::make_unique<UdpLink>(
            [this](const QByteArray& datagram) { comm::AccumulateAnswer(*this, datagram); });
    return *udp_;
}

HostAddressCache& TransactionState::Hosts() {
    if (!hosts_) hosts_ = std::make_unique<HostAddressCache>();
    return *hosts_;
}

comm::OtherStationFiles& TransactionState::OtherStations() {
    if (!otherStations_) otherStations_ = std::make_unique<comm::OtherStationFiles>();
    return *otherStations_;
}

SerialPortModule& TransactionState::Serial() {
    if (!serial_) serial_ = std::make_unique<SerialPortModule>();
    return *serial_;
}

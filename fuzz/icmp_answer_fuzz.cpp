// Whatever arrives on the ICMP socket during a network scan: a reply, an error quoting a
// request, or anything else the host receives.
#include "comm/LanEcho.h"
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool withIpHeader = data[0] & 1;
    const bool checkIdentifier = data[0] & 2;
    LAN::ReadEchoAnswer(data + 1, size - 1, withIpHeader, 0x0100007Fu, 0x0100007Fu, 0x1234, 7,
                        checkIdentifier);
    return 0;
}

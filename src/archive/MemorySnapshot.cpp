/*
 * Closes the snapshot's descriptor when the object ends or takes over another's, leaving the
 * moved-from one empty.
 */
#include "archive/MemorySnapshot.h"
#include <unistd.h>

MemorySnapshot::~MemorySnapshot() {
    if (fd_ >= 0) ::close(fd_);
}

MemorySnapshot& MemorySnapshot::operator=(MemorySnapshot&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

#pragma once
#include <utility>

// A file's bytes held in an anonymous memory file: a snapshot that lands in no folder and
// whose memory goes with the object, or with the process however it ends.
class MemorySnapshot {
public:
    MemorySnapshot() = default;
    // Takes over the descriptor; a negative one is no snapshot.
    explicit MemorySnapshot(int fd) : fd_(fd) {}
    ~MemorySnapshot();
    MemorySnapshot(MemorySnapshot&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    MemorySnapshot& operator=(MemorySnapshot&& other) noexcept;
    MemorySnapshot(const MemorySnapshot&) = delete;
    MemorySnapshot& operator=(const MemorySnapshot&) = delete;

    bool Taken() const { return fd_ >= 0; }
    // The bytes, read from the start by whoever writes them out.
    int Fd() const { return fd_; }

private:
    int fd_ = -1;
};

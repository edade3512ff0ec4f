#pragma once
#include <QByteArray>
#include <utility>

// A descriptor of an open file, folder or name of the C library, closed when it goes; errno
// survives that closing, so the failure that ended the work is the one told.
class OwnedDescriptor {
public:
    explicit OwnedDescriptor(int fd = -1) : fd_(fd) {}
    ~OwnedDescriptor() { Release(); }
    OwnedDescriptor(const OwnedDescriptor&) = delete;
    OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
    OwnedDescriptor& operator=(OwnedDescriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    // Closes it now; false when the closing reports a failure (a write the file system gave up).
    bool Close();

    // Every byte into the descriptor, a short write continued; false with errno set otherwise.
    static bool WriteAll(int fd, const QByteArray& bytes);

private:
    void Release();
    int fd_;
};

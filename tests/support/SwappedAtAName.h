#pragma once
// A name in another station's folder at which whoever has a hand in that folder swaps, as fast
// as renames go, a regular file and something that is none; and the openings of each, counted by
// the kernel (inotify), whatever name it stands at meanwhile.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

// Counts the openings of one file, by its inode: whatever name it stands at meanwhile.
class OpeningsOf {
public:
    explicit OpeningsOf(const QString& path) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        watching_ = fd_ >= 0 && ::inotify_add_watch(fd_, QFile::encodeName(path).constData(), IN_OPEN | IN_DONT_FOLLOW) >= 0;
    }
    ~OpeningsOf() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpeningsOf(const OpeningsOf&) = delete;
    OpeningsOf& operator=(const OpeningsOf&) = delete;

    bool Watching() const { return watching_; }
    // The openings told since the last look.
    int Count() {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < n; at += ssize_t(sizeof(inotify_event) + reinterpret_cast<inotify_event*>(buffer + at)->len))
                if (reinterpret_cast<inotify_event*>(buffer + at)->mask & IN_OPEN) ++count;
        return count;
    }

private:
    int fd_;
    bool watching_ = false;
};

// Whether this kernel tells an opening through a path descriptor, which opens nothing, as an
// opening (kernels before 6.5 did): then a look cannot be told from an opening here.
inline bool PathLooksCountAsOpenings(const QString& path) {
    OpeningsOf openings(path);
    const int fd = ::open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
    return openings.Count() > 0;
}

// Swaps what stands at the two names, over and over, until it ends.
class Swapper {
public:
    Swapper(const QString& one, const QString& other)
        : one_(QFile::encodeName(one)), other_(QFile::encodeName(other)), thread_([this] { Run(); }) {}
    ~Swapper() {
        stop_ = true;
        thread_.join();
    }
    Swapper(const Swapper&) = delete;
    Swapper& operator=(const Swapper&) = delete;
    bool Failed() const { return failed_; }

private:
    void Run() {
        while (!stop_)
            if (::renameat2(AT_FDCWD, one_.constData(), AT_FDCWD, other_.constData(), RENAME_EXCHANGE) != 0) {
                failed_ = true;
                return;
            }
    }
    const QByteArray one_, other_;
    std::atomic<bool> stop_{false}, failed_{false};
    std::thread thread_;
};

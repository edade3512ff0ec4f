#pragma once
// A named pipe standing where a copy into the shared folder writes beside its shared file
// ("<name>.part"): a copy opening it for writing blocks until somebody reads, as a write into
// a network mount whose server went away blocks. Reading it is the share answering again.
#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace e2e {

inline bool IsRegularFile(const QString& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(QFile::encodeName(path).toStdString(), error);
}

// The share answers again: a writer blocked on the pipe goes on, and what it writes is read
// to its end. Nobody there to write: nothing waits.
inline void ReadPipeToItsEnd(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path.toStdString();
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    char buffer[65536];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
    ::close(fd);
}

}  // namespace e2e

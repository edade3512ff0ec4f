#pragma once
// Work run in a child process of its own, for what only a child may do: take another user's
// rights, or mount a file system only it sees.
#include <QByteArray>
#include <QString>
#include <cstring>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace inchild {

// Exit code of a child that could not set up what it needed; its text says why.
constexpr int CannotSetUpCode = 77;

// The exit code and the text `work` returned, run in a forked child.
inline std::pair<int, QString> Run(const std::function<QString()>& work) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return {-1, QStringLiteral("no pipe")};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        const QByteArray text = work().toUtf8();
        const bool written = ::write(pipeEnds[1], text.constData(), size_t(text.size())) == text.size();
        ::_exit(written ? 0 : 3);
    }
    ::close(pipeEnds[1]);
    QByteArray text;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, QString::fromUtf8(text)};
}

// Ends the child: it could not set up what it needed.
[[noreturn]] inline void CannotSetUp(const char* why) {
    const ssize_t ignored = ::write(STDOUT_FILENO, why, std::strlen(why));
    (void)ignored;
    ::_exit(CannotSetUpCode);
}

}  // namespace inchild

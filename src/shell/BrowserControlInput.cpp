/*
 * Watches a descriptor with a QSocketNotifier and reads whatever is available into pending_. It
 * splits the buffer into newline-ended lines and emits showRequested for each trimmed line equal
 * to the show line, ignoring all others. End of input, or any read error other than a retryable
 * one, disables the notifier and emits ended.
 */
#include "shell/BrowserControlInput.h"
#include "shell/BrowserProcess.h"
#include <QSocketNotifier>
#include <cerrno>
#include <unistd.h>

BrowserControlInput::BrowserControlInput(int fd, QObject* parent) : QObject(parent), fd_(fd) {
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &BrowserControlInput::Read);
}

void BrowserControlInput::Read() {
    char buffer[256];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    // An interrupted read, or no data yet, is retried on the next notification.
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
        // The notifier is turned off so a closed descriptor does not keep firing and emitting
        // ended.
        notifier_->setEnabled(false);
        emit ended();
        return;
    }
    pending_.append(buffer, n);
    // An unfinished line stays in pending_ until its newline arrives.
    for (qsizetype end = pending_.indexOf('\n'); end >= 0; end = pending_.indexOf('\n')) {
        const QByteArray line = pending_.left(end).trimmed();
        pending_.remove(0, end + 1);
        if (line == BrowserProcess::ShowLine) emit showRequested();
    }
}

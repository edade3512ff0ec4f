/*
 * Writes one text line per request to a file from a thread of its own. write formats the line and
 * appends it to a pending buffer under the mutex, then wakes the thread that open started. That
 * thread swaps the whole buffer out, writes and flushes it with the lock released, and waits
 * again. The destructor sets the ending flag and joins, and the thread leaves only once the buffer
 * is empty, so every line queued before destruction reaches the file.
 */
#include "sim/SimRequestLog.h"
#include <utility>

namespace sim {

// Without a successful open no thread was started, so there is nothing to wake or join.
SimRequestLog::~SimRequestLog() {
    if (!writer_.joinable()) return;
    {
        const std::lock_guard<std::mutex> hold(lock_);
        ending_ = true;
    }
    taken_.notify_one();
    writer_.join();
}

bool SimRequestLog::open(const QString& path, QString* error) {
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error) *error = QStringLiteral("cannot write %1: %2").arg(path, file_.errorString());
        return false;
    }
    writer_ = std::thread([this] { writeTaken(); });
    return true;
}

void SimRequestLog::write(const SimRequest& request) {
    const QByteArray line = lineFor(request);
    {
        const std::lock_guard<std::mutex> hold(lock_);
        pending_ += line;
    }
    taken_.notify_one();
}

void SimRequestLog::writeTaken() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        // The predicate guards against spurious wake-ups and against a notify sent before the
        // thread began waiting.
        taken_.wait(hold, [this] { return ending_ || !pending_.isEmpty(); });
        if (pending_.isEmpty()) return;  // ending, and all written
        // Taking the whole buffer and unlocking before the disk write lets write keep queueing
        // lines, however slow the file is.
        const QByteArray lines = std::exchange(pending_, QByteArray());
        hold.unlock();
        file_.write(lines);
        // A reader polls the file while the simulator runs.
        file_.flush();
        hold.lock();
    }
}

// Printable ASCII stays as it is, quote and backslash get a backslash, and every other byte
// becomes \x with two lowercase hex digits: the bytes Z, 0, 0 give "Z\x00\x00".
QByteArray SimRequestLog::quoted(const QByteArray& bytes) {
    QByteArray out = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            out += '\\' + QByteArray(1, c);
        else if (byte >= 0x20 && byte < 0x7F)
            out += c;
        else
            out += "\\x" + QByteArray::number(byte, 16).rightJustified(2, '0');
    }
    return out + '"';
}

QByteArray SimRequestLog::lineFor(const SimRequest& request) {
    // A framed request logs only its body, without the frame bytes around it; an unframed one logs
    // its wire bytes.
    const QByteArray& bytes = request.framed ? request.body : request.wire;
    return request.line.toUtf8() + ' ' + QByteArray::number(request.address) + ' ' + quoted(request.code) + ' ' +
           (bytes.isEmpty() ? QByteArray("-") : bytes.toHex()) + '\n';
}

}  // namespace sim

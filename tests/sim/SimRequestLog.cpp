#include "sim/SimRequestLog.h"

namespace sim {

bool SimRequestLog::open(const QString& path, QString* error) {
    file_.setFileName(path);
    if (file_.open(QIODevice::WriteOnly | QIODevice::Append)) return true;
    if (error) *error = QStringLiteral("cannot write %1: %2").arg(path, file_.errorString());
    return false;
}

void SimRequestLog::write(const SimRequest& request) {
    file_.write(lineFor(request));
    // A reader polls the file while the simulator runs.
    file_.flush();
}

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
    const QByteArray& bytes = request.framed ? request.body : request.wire;
    return request.line.toUtf8() + ' ' + QByteArray::number(request.address) + ' ' + quoted(request.code) + ' ' +
           (bytes.isEmpty() ? QByteArray("-") : bytes.toHex()) + '\n';
}

}  // namespace sim

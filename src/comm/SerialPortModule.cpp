#include "comm/SerialPortModule.h"
#include "comm/ConnectionText.h"
#include "comm/TransactionState.h"
#include "shell/Station.h"
#include <QDir>
#include <QFileInfo>
#include <QSerialPort>
#include <cstdio>

namespace {

// The port's own text is the serial library's English: the operator gets the station's short
// text of its kind, the administrator the library's detail on standard error.
QString SerialFailureText(const QSerialPort& serial) {
    std::fprintf(stderr, "Serial port %s: %s\n", qPrintable(serial.portName()),
                 qPrintable(serial.errorString()));
    switch (serial.error()) {
    case QSerialPort::DeviceNotFoundError: return QStringLiteral("Zařízení nenalezeno");
    case QSerialPort::PermissionError: return QStringLiteral("Přístup k zařízení odepřen");
    case QSerialPort::OpenError: return QStringLiteral("Port je již otevřen");
    case QSerialPort::NotOpenError: return QStringLiteral("Port není otevřen");
    case QSerialPort::WriteError: return QStringLiteral("Chyba zápisu na port");
    case QSerialPort::ReadError: return QStringLiteral("Chyba čtení z portu");
    case QSerialPort::ResourceError: return QStringLiteral("Zařízení bylo odpojeno");
    case QSerialPort::TimeoutError: return QStringLiteral("Zápis nebyl dokončen včas");
    default: return QStringLiteral("Chyba sériového portu (%1)").arg(int(serial.error()));
    }
}

}  // namespace

SerialPortModule::SerialPortModule() = default;
SerialPortModule::~SerialPortModule() {
    for (auto& port : ports_)
        if (port) port->close();
}

QString SerialPortModule::DevicePath(const QString& stationFolder, int port) {
    const QFileInfo link(QDir(stationFolder).filePath(QStringLiteral("COM%1").arg(port)));
    if (link.isSymLink()) {
        // The link's target, resolved: the port lock file is then named after the real device,
        // so two stations with a COM1 each do not lock each other out.
        const QString target = link.canonicalFilePath();
        return target.isEmpty() ? link.symLinkTarget() : target;
    }
    return QStringLiteral("/dev/ttyS%1").arg(port - 1);
}

bool SerialPortModule::ValidPort(int port, const char* operation) {
    if (port >= 1 && port <= PortCount) return true;
    NoteError(QString::fromLatin1(operation), SubscriptError, QStringLiteral("Číslo portu mimo rozsah"));
    return false;
}

int SerialPortModule::NoteError(const QString& source, int number, const QString& description) {
    CommErrorNumber = number;
    CommErrorSource = source;
    CommErrorDescription = description;
    return number;
}

bool SerialPortModule::IsOpen(int port) const {
    return port >= 1 && port <= PortCount && ports_[port] && ports_[port]->isOpen();
}

QSerialPort* SerialPortModule::Device(int port) const {
    return IsOpen(port) ? ports_[port].get() : nullptr;
}

namespace {
// Reads the settings text the devices' ports are opened with ("baud=9600 parity=N data=8
// stop=1"); false for a part it does not know.
bool ApplySettings(QSerialPort& port, const QString& settings) {
    for (const QString& part : settings.split(u' ', Qt::SkipEmptyParts)) {
        const QString key = part.section(u'=', 0, 0).toLower();
        const QString value = part.section(u'=', 1).toUpper();
        bool ok = true;
        if (key == u"baud") {
            if (!port.setBaudRate(value.toInt(&ok)) || !ok) return false;
        } else if (key == u"parity") {
            const QSerialPort::Parity parity = value == u"N"   ? QSerialPort::NoParity
                                               : value == u"E" ? QSerialPort::EvenParity
                                               : value == u"O" ? QSerialPort::OddParity
                                               : value == u"M" ? QSerialPort::MarkParity
                                               : value == u"S" ? QSerialPort::SpaceParity
                                                               : QSerialPort::Parity(-1);
            if (parity == QSerialPort::Parity(-1) || !port.setParity(parity)) return false;
        } else if (key == u"data") {
            const int bits = value.toInt(&ok);
            if (!ok || bits < 5 || bits > 8 || !port.setDataBits(QSerialPort::DataBits(bits)))
                return false;
        } else if (key == u"stop") {
            const QSerialPort::StopBits stop = value == u"1"     ? QSerialPort::OneStop
                                               : value == u"1.5" ? QSerialPort::OneAndHalfStop
                                               : value == u"2"   ? QSerialPort::TwoStop
                                                                 : QSerialPort::StopBits(-1);
            if (stop == QSerialPort::StopBits(-1) || !port.setStopBits(stop)) return false;
        } else {
            return false;
        }
    }
    return port.setFlowControl(QSerialPort::NoFlowControl);
}
}  // namespace

int SerialPortModule::CommOpen(int port, QString& device, const QString& settings) {
    if (!ValidPort(port, "CommOpen")) return CommErrorNumber;
    if (IsOpen(port)) return NoteError(QStringLiteral("CommOpen"), -1, QStringLiteral("Port in use."));
    auto serial = std::make_unique<QSerialPort>();
    serial->setPortName(device);
    if (!serial->open(QIODevice::ReadWrite))
        return NoteError(QStringLiteral("CommOpen (open)"), int(serial->error()),
                         SerialFailureText(*serial) + QStringLiteral(" (%1)").arg(device));
    // The port is read between transactions too, while nobody waits for its bytes: a device
    // that keeps sending while the cycle is paused fills no more than one read, the line's own
    // queue holding the rest until the next request drops it. (Set once open: the opening
    // sets the bound back to none.)
    serial->setReadBufferSize(ReadBufferSize);
    ports_[port] = std::move(serial);
    if (!ApplySettings(*ports_[port], settings))
        return NoteError(QStringLiteral("CommOpen (SetCommState)"), int(ports_[port]->error()) ?: 87,
                         QStringLiteral("Chybné nastavení: %1").arg(settings));
    ports_[port]->clear(QSerialPort::AllDirections);
    return 0;
}

int SerialPortModule::CommClose(int port) {
    if (!ValidPort(port, "CommClose")) return CommErrorNumber;
    if (!ports_[port]) return 0;
    ports_[port]->close();
    ports_[port].reset();
    return 0;
}

int SerialPortModule::CommRead(int port, QByteArray& data, int size) {
    data.clear();
    if (!ValidPort(port, "CommRead")) return -1;
    QSerialPort* serial = Device(port);
    if (!serial) {
        NoteError(QStringLiteral("CommRead"), 6, QStringLiteral("Port není otevřen."));
        return -1;
    }
    if (serial->error() != QSerialPort::NoError && serial->error() != QSerialPort::TimeoutError) {
        NoteError(QStringLiteral("CommRead (read)"), int(serial->error()), SerialFailureText(*serial));
        serial->clearError();
        return -1;
    }
    const qint64 waiting = serial->bytesAvailable();
    if (waiting <= 0) return 0;
    // Take what has arrived: waiting for more than that would turn a complete answer into a
    // time-out.
    const qint64 wanted = std::min<qint64>(std::max<qint64>(waiting, size), ReadBufferSize);
    data = serial->read(std::min(wanted, waiting));
    return int(data.size());
}

int SerialPortModule::CommWrite(int port, const QByteArray& data) {
    if (!ValidPort(port, "CommWrite")) return 0;
    QSerialPort* serial = Device(port);
    if (!serial) {
        NoteError(QStringLiteral("CommWrite"), 6, QStringLiteral("Port není otevřen."));
        return -1;
    }
    const qint64 written = serial->write(data);
    // At 9600 baud a byte takes about 1 ms; 1000 ms per byte leaves room for a slow adapter.
    if (written != data.size() || !serial->waitForBytesWritten(int(std::min<qint64>(1000 * data.size(), 30000)) + 1000)) {
        if (written == data.size() && serial->bytesToWrite() == 0) return int(written);
        NoteError(QStringLiteral("CommWrite (write)"), int(serial->error()), SerialFailureText(*serial));
        return -1;
    }
    return int(written);
}

void SerialPortModule::DiscardInput(int port) {
    QSerialPort* serial = Device(port);
    if (!serial) return;
    serial->readAll();
    serial->clear(QSerialPort::Input);
}

int SerialPortModule::DescribeCommError(QString& text) const {
    text = QStringLiteral("Error (%1): %2 - %3").arg(CommErrorNumber).arg(CommErrorSource, CommErrorDescription);
    return CommErrorNumber;
}

void CloseSerialPorts(Station& station) {
    TransactionState& t = station.comm;
    for (int slot = 1; slot <= station.probes.ProbeSlotCount && slot <= ProbeTable::SlotCapacity; ++slot) {
        const QString& connection = station.probes[slot].Connection;
        if (!connection.contains(u"RS485") && !connection.contains(u"RS232")) continue;
        const qsizetype colon = connection.indexOf(u':');
        t.RequestPort = colon < 0 ? 0 : comm::PortNumber(QStringView(connection).mid(colon + 1));
        t.Serial().CommClose(t.RequestPort);
    }
    t.OpenPortNumber = 0;
}

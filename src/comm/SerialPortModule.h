#pragma once
#include <QByteArray>
#include <QString>
#include <array>
#include <memory>

class QSerialPort;
class Station;

// The station's serial-port layer: a table of 16 COM ports, each opened at the settings the
// devices speak, read without blocking, written, closed; the last failure is kept in the
// three error variables for the caller's messages.
//
// COM port n is the device that a symlink "COM<n>" in the station folder points to, else
// /dev/ttyS<n-1>.
class SerialPortModule {
public:
    static constexpr int PortCount = 16;
    static constexpr int ReadBufferSize = 1024;
    static constexpr int SubscriptError = 9;  // a port number outside 1..16
    static constexpr const char* DeviceSettings = "baud=9600 parity=N data=8 stop=1";

    SerialPortModule();
    ~SerialPortModule();

    // Opens the device (a path, see DevicePath) as COM port `port`. 0 on success, -1 when
    // the port is already open, else the error number.
    int CommOpen(int port, QString& device, const QString& settings);
    // 0 on success or when the port was not open, else the error number.
    int CommClose(int port);
    // What has arrived, at most max(size, waiting) and never more than 1024 bytes; 0 when
    // nothing is waiting (it never waits); -1 on failure.
    int CommRead(int port, QByteArray& data, int size);
    // Bytes written; -1 on a failed write.
    int CommWrite(int port, const QByteArray& data);
    // Drops whatever the port holds unread (a late answer to an earlier request).
    void DiscardInput(int port);
    // "Error (" number "): " source " - " description; returns the number.
    int DescribeCommError(QString& text) const;

    bool IsOpen(int port) const;
    // The device of COM port n: where the symlink "COM<n>" in the station folder points,
    // else /dev/ttyS<n-1>.
    static QString DevicePath(const QString& stationFolder, int port);
    // The open port's device, to wait on its arrivals; nullptr when not open.
    QSerialPort* Device(int port) const;

    qint32 CommErrorNumber = 0;
    QString CommErrorSource;
    QString CommErrorDescription;

private:
    bool ValidPort(int port, const char* operation);
    int NoteError(const QString& source, int number, const QString& description);

    std::array<std::unique_ptr<QSerialPort>, PortCount + 1> ports_;
};

// Closes the ports of every configured serial probe and makes the next serial transaction
// open its port again.
void CloseSerialPorts(Station& station);

#pragma once
#include "common/StationError.h"
#include <QByteArray>
#include <QString>
#include <QStringView>

class Station;
struct TransactionState;

namespace comm {

// A run-time failure inside a transaction, its builder or its decoder (a header value out of
// range, an answer shorter than the fields decoded, a socket that cannot be bound). The
// transaction catches it in its fault handler: Answer is emptied and the fault is shown.
class TransactionFault : public StationError {
public:
    using StationError::StationError;
};

// A builder's decision that the request is not to be sent at all, the operator having been
// told why: the transaction ends there, with nothing sent, shown or logged and Answer as the
// caller left it. No failure, so it is no TransactionFault.
class RequestWithdrawn {};

// Proof that a decoder left through one of the transaction's common ends. Only Exchange
// makes one, so a decoder cannot forget to end.
class Finished {
public:
    enum class End { Cleared, Logged, Shown };
    End end() const { return end_; }

private:
    friend class Exchange;
    explicit Finished(End end) : end_(end) {}
    End end_;
};

// "A:" & the address with a place for its sign & separator & text: how every line that
// begins "A:" names its device, whatever the family ("A: 5 ...", "A:-3 ...").
QByteArray AddressedText(qint16 address, const QByteArray& text, const QByteArray& separator = " ");

// What a builder and a decoder see of the transaction under way.
class Exchange {
public:
    Exchange(Station& station, QByteArray& command, QByteArray& answer, qint16 address,
             const QString& link, int port);

    Station& station;
    TransactionState& state;  // station.comm
    QByteArray& command;      // builder: in the code, out the body; later the request as sent
    QByteArray& answer;       // the caller's Answer: parameter in, decoded answer out
    const qint16 address;
    const QString& link;
    const int port;

    // --- the answer frame in ReceiveResult (body byte k is the byte at offset 4 + k)
    // The number of body bytes the answer really holds: LEN, but never more than arrived.
    int BodyLength() const;
    // Fails (TransactionFault) when the answer holds fewer than n body bytes. A decoder calls
    // it before it writes any reply variable, so a short answer leaves none behind.
    void RequireBody(int n) const;
    quint8 BodyByte(int k) const;                // checked
    QByteArray BodyBytes(int from, int count) const;  // checked
    QByteArray BodyFrom(int from) const;         // body bytes from..LEN-1 (empty when none)
    quint16 BodyWord(int k) const;               // big-endian, bytes k and k+1, checked
    double BodyDecimalFloat16(int k) const;      // bytes k and k+1, checked
    // BodyWord as a signed 16-bit value; a word above 32767 fails, `what` names the field.
    qint16 BodySignedWord(int k, const char* what) const;
    // An answer of the command byte's echo alone carries nothing to decode.
    bool CarriesNoData() const;
    // Every body byte into FrameValues, where the device's windows read them.
    void StoreBodyInFrameValues();

    // --- result texts
    // " 5" or "-5": the address with a place for its sign.
    QByteArray SignedAddress() const;
    // "5": the address alone, for the texts that do not begin "A:" ("VASK ADR:5", the
    // panel's clock in the status bar).
    QByteArray PlainAddress() const;
    // comm::AddressedText for this exchange's device.
    QByteArray AddressedText(const QByteArray& text, const QByteArray& separator = " ") const;
    // LastResultLine := AddressedText & CR LF.
    void SetResultLine(const QByteArray& text, const QByteArray& separator = " ");
    // Status panel 1 gets the text appended (after " - Odp Ok!").
    void AppendStatus(const QString& text);
    // One line to the communication log.
    void WriteLog(const QByteArray& text);

    // --- the three common ends
    Finished FinishCleared();  // ReceiveResult emptied, then FinishLogged
    Finished FinishLogged();   // LastResultLine to the log, then FinishShown
    Finished FinishShown();    // LastResultLine to the answers pane
    Finished FinishWithoutData();  // nothing decoded: LastResultLine emptied, then FinishLogged

    // Code page 1250 bytes of a text, for answers and result lines with Czech letters.
    static QByteArray Text(QStringView text);
    [[noreturn]] static void Fail(const QString& why);
    [[noreturn]] static void Withdraw();
};

}  // namespace comm

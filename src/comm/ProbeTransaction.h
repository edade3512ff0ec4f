#pragma once
#include <QByteArray>
#include <QString>

class Station;

// What Answer holds after a transaction that decoded nothing.
namespace AnswerResultCodes {
inline constexpr const char* PortNotOpened = "ERR2";  // the serial port cannot be opened
inline constexpr const char* NoAnswer = "ERR3";       // time-out, read error, bad checksum
inline constexpr const char* QuietFailure = "ERR4";   // the same while QuietScan is set
inline constexpr const char* Busy = "ERR5";           // another transaction is in progress
inline constexpr const char* UnknownCommand = "ERR6"; // the code is in no family's table
// "" (empty) after a run-time fault; any other text is a decoded answer.
}  // namespace AnswerResultCodes

// How a transaction ended, beside what Answer holds: an answer whose decoder writes no text
// and a run-time fault both leave Answer empty.
enum class TransactionEnd {
    Completed,    // sent, and the code's answer came and was decoded (a code that expects no
                  // answer: sent)
    Failed,       // no valid answer (time-out, checksum, read or write error, a port that
                  // cannot be opened), a refused request (busy, unknown code) or a fault
    NothingSent,  // the link sends nothing: a simulated probe, another station's file, or a
                  // request its builder withdrew
};

// One synchronous exchange with a device: builds the request of Command, sends it over the
// link Link names (RANDOM, FILE:<folder>, RS485/RS232 with COM port Port, else UDP to
// Link:Port), waits for the complete answer while events keep running (every wait returns at
// once when the program is ending), checks it and decodes it through the code's decoder.
//
// Command   in: the command code; out: the request as sent (framed or unframed).
// Answer    in: the code's parameter, if it takes one; emptied once the request is built, on
//           every link, as the receive buffer AnswerBuffer is; out: the decoded answer, a
//           result code of AnswerResultCodes, or empty when nothing wrote it (no-answer codes,
//           RANDOM, file link, serial write error, quiet "ERR2", a decoder that writes no
//           text). A file link leaves "Ok" or "ERR" in AnswerBuffer itself.
// Address   the device's bus address (destination of the request, source of the answer).
// StatusText shown in status panel 1 when the transaction starts.
// Port      COM port number of a serial link, remote UDP port; not used otherwise.
// Link      the link part of the probe's connection text.
// FileFolder out: for a file link, the other station's folder.
//
// Only one transaction runs at a time: a nested call (a timer firing during the wait) is
// refused with AnswerResultCodes::Busy in Answer and touches nothing of the running one.
// (A nested caller that passes the shared ReceiveResult or AnswerBuffer as Answer gets
// nothing written, as writing would disturb the running transaction.)
TransactionEnd ProbeTransaction(Station& station, QByteArray& Command, QByteArray& Answer, qint16 Address,
                      const QString& StatusText, int Port, const QString& Link,
                      QString& FileFolder);

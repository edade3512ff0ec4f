/*
 * Gives a transaction's builder and decoder checked reads of the answer frame in the shared
 * TransactionState, result-text helpers and the common ends. Every body read is bounded by
 * BodyLength, and a violation throws TransactionFault through Fail. The ends chain one way into
 * FinishShown, the only place a Finished is made.
 */
#include "comm/Exchange.h"
#include "comm/AnswerFrame.h"
#include "comm/DecimalFloat16.h"
#include "comm/TransactionState.h"
#include "common/Cp1250.h"
#include "common/CzechCount.h"
#include "shell/Station.h"

namespace comm {

Exchange::Exchange(Station& station, QByteArray& command, QByteArray& answer, qint16 address,
                   const QString& link, int port)
    : station(station), state(station.comm), command(command), answer(answer),
      address(address), link(link), port(port) {}

int Exchange::BodyLength() const {
    // LEN (header byte 3) is capped at the bytes that arrived beyond the frame overhead, so a
    // truncated frame reports only what is really there. A frame too short for its header gives 0.
    const qsizetype arrived = state.ReceiveResult.size() - answerframe::Overhead;
    if (arrived <= 0 || state.ReceiveResult.size() < answerframe::HeaderSize) return 0;
    const int len = quint8(state.ReceiveResult[3]);
    return int(std::min<qsizetype>(len, arrived));
}

void Exchange::RequireBody(int n) const {
    if (BodyLength() < n)
        Fail(QStringLiteral("odpověď je krátká: %1 dat, potřeba %2").arg(czech::Counted(BodyLength(), czech::Bytes)).arg(n));
}

quint8 Exchange::BodyByte(int k) const {
    // Checked first, because k = -1 would make RequireBody(0) pass and read a header byte.
    if (k < 0) Fail(QStringLiteral("neplatný bajt dat %1").arg(k));
    RequireBody(k + 1);
    return quint8(state.ReceiveResult[answerframe::HeaderSize + k]);
}

QByteArray Exchange::BodyBytes(int from, int count) const {
    if (from < 0 || count < 0) Fail(QStringLiteral("neplatné bajty dat %1+%2").arg(from).arg(count));
    RequireBody(from + count);
    return state.ReceiveResult.mid(answerframe::HeaderSize + from, count);
}

QByteArray Exchange::BodyFrom(int from) const {
    const int len = BodyLength();
    // Starting at or past the end gives an empty text instead of the failure BodyBytes would
    // raise.
    if (from >= len) return {};
    return BodyBytes(from, len - from);
}

quint16 Exchange::BodyWord(int k) const {
    const QByteArray b = BodyBytes(k, 2);
    return quint16(quint8(b[0]) << 8 | quint8(b[1]));
}

double Exchange::BodyDecimalFloat16(int k) const {
    return DecodeDecimalFloat16(BodyBytes(k, 2));
}

qint16 Exchange::BodySignedWord(int k, const char* what) const {
    const quint16 word = BodyWord(k);
    // A word above 32767 would turn negative in the cast, so it fails instead: 0x7FFF gives 32767,
    // and 0x8000 fails.
    if (word > 32767)
        Fail(QStringLiteral("%1 = %2 se nevejde do 16 bitů").arg(QString::fromUtf8(what)).arg(word));
    return qint16(word);
}

bool Exchange::CarriesNoData() const { return BodyLength() <= 1; }

void Exchange::StoreBodyInFrameValues() {
    const int len = BodyLength();
    // A body longer than FrameValues fails before any byte is copied, so the stored values are
    // never partly overwritten.
    if (len > int(state.FrameValues.size())) Fail(QStringLiteral("odpověď má %1 dat").arg(czech::Counted(len, czech::Bytes)));
    for (int k = 0; k < len; ++k) state.FrameValues[k] = BodyByte(k);
}

namespace {

QByteArray Signed(qint16 address) {
    return address < 0 ? QByteArray::number(address) : " " + QByteArray::number(address);
}

}  // namespace

QByteArray AddressedText(qint16 address, const QByteArray& text, const QByteArray& separator) {
    return "A:" + Signed(address) + separator + text;
}

QByteArray Exchange::SignedAddress() const { return Signed(address); }

QByteArray Exchange::PlainAddress() const { return QByteArray::number(address); }

QByteArray Exchange::AddressedText(const QByteArray& text, const QByteArray& separator) const {
    return comm::AddressedText(address, text, separator);
}

void Exchange::SetResultLine(const QByteArray& text, const QByteArray& separator) {
    state.LastResultLine = AddressedText(text, separator) + "\r\n";
}

void Exchange::AppendStatus(const QString& text) {
    station.status.SetPanelText(1, station.status.PanelText(1) + text);
}

void Exchange::WriteLog(const QByteArray& text) { state.monitor.Log(cp1250::Decode(text)); }

Finished Exchange::FinishCleared() {
    // With ReceiveResult empty, any later BodyLength call gives 0.
    state.ReceiveResult.clear();
    return FinishLogged();
}

Finished Exchange::FinishLogged() {
    // An empty line is neither logged nor shown, so FinishWithoutData leaves no trace in the log
    // or the answers pane.
    if (!state.LastResultLine.isEmpty()) WriteLog(state.LastResultLine);
    return FinishShown();
}

Finished Exchange::FinishWithoutData() {
    state.LastResultLine.clear();
    return FinishLogged();
}

Finished Exchange::FinishShown() {
    if (!state.LastResultLine.isEmpty())
        state.monitor.AppendAnswer(cp1250::Decode(state.LastResultLine));
    return Finished(Finished::End::Shown);
}

QByteArray Exchange::Text(QStringView text) { return cp1250::Encode(text); }

void Exchange::Fail(const QString& why) { throw TransactionFault(why); }

void Exchange::Withdraw() { throw RequestWithdrawn(); }

}  // namespace comm

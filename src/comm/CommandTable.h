#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>

class Station;

namespace comm {

class Exchange;
class Finished;

// How the receive path knows that an answer is complete. Anything but Frame also means the
// request goes out unframed, exactly as the builder wrote it.
enum class AnswerForm {
    Frame,           // an answer frame "@", 0, address, LEN, body, checksum
    CrLine,          // text ending in CR, at least 2 bytes (flow transducer)
    CrLineOfLength,  // text ending in CR, at least ExpectedLength bytes; on a serial line the
                     // echoed request comes first and is counted in (air sampler)
    FixedLength,     // exactly ExpectedLength bytes, beginning with the request's first byte,
                     // no terminator (ZI16 module)
};

// How long the transaction waits for the answer.
enum class TimeoutClass {
    Standard,   // AnswerTimeout ms
    Mechanics,  // 10 s: codes that move mechanics in the device
    Short,      // 1 s in the common wait (a serial line applies Standard in its read loop first)
    NoAnswer,   // return right after sending, nothing decoded, Answer not written (panel feeds)
    Unanswered, // the device never answers: the receive state becomes "T" and the decoder runs
                // (a serial line is first left quiet for the standard time-out)
};

// A request builder. It finds in ex.command the code as the caller passed it and replaces it
// with the request body (framed codes) or the whole request (unframed codes); it may read the
// parameter in ex.answer, FrameValues and reply variables. CurrentCommand has been set to the
// code before the call; a builder may set another (then that code's form, time-out and
// decoder apply). For framed codes ExpectedLength is set to the body length afterwards; an
// unframed builder sets ExpectedLength to the expected answer length itself (or leaves the
// spec's answerLength). A builder that cannot build throws TransactionFault: nothing is sent.
// One that must not send, having told the operator why, calls Exchange::Withdraw: nothing is
// sent, shown or logged.
using Builder = std::function<void(Exchange&)>;

// An answer decoder. It reads the complete answer (Exchange's body accessors check every
// length and throw TransactionFault rather than read past the answer), writes reply
// variables and ex.answer, sets the result line and ends through one of the three common
// ends: return ex.FinishCleared(), ex.FinishLogged() or ex.FinishShown().
using Decoder = std::function<Finished(Exchange&)>;

// What a code's answer leaves for the windows when another station's file serves the probe:
// the file's value (already the probe's RecordValue) taken into the code's reply variables
// and marked answered, as its decoder marks a device's answer. A reply the file does not hold
// is left unanswered, so a window shows it empty.
using ServedAnswer = std::function<void(Station&, float value)>;

struct CommandSpec {
    QByteArray code;                   // matched exactly, letter case and any byte included
    AnswerForm form = AnswerForm::Frame;
    TimeoutClass timeout = TimeoutClass::Standard;
    int answerLength = 0;              // unframed codes: ExpectedLength unless the builder sets it
    QByteArray answerLead;             // FixedLength: the bytes the answer begins with ("N")
    int destination = -1;              // a fixed destination byte instead of Address (0..255)
    Builder build;                     // empty: the code is only a CurrentCommand set by
                                       // another code's builder and cannot be sent by name
    Decoder decode;                    // empty: the default decoder (decimal dump, FinishCleared)
    ServedAnswer served;               // empty: a served value is the reading only

    bool Framed() const { return form == AnswerForm::Frame; }
};

// Every command code the transaction accepts. Each device family registers its own codes
// from its own file (see CommandFamilies.h); there is no central switch.
class CommandTable {
public:
    // Adds a code. A code already present keeps its first entry; the second is refused with
    // false (and a warning), so two families cannot silently take the same code.
    bool Add(CommandSpec spec);

    // Helpers for the common shapes of a framed code.
    // The body is the fixed text (e.g. "C" -> body "C").
    static Builder FixedBody(QByteArray body);
    // The body is the fixed text followed by the parameter the caller passed in Answer.
    static Builder BodyWithAnswer(QByteArray prefix);

    const CommandSpec* Find(QByteArrayView code) const;
    QList<QByteArray> Codes() const { return specs_.keys(); }
    int Size() const { return int(specs_.size()); }

private:
    QHash<QByteArray, CommandSpec> specs_;
};

}  // namespace comm

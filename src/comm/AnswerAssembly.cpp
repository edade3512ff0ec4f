#include "comm/AnswerAssembly.h"
#include "comm/AnswerFrame.h"
#include "comm/TransactionState.h"

namespace comm {

namespace {

const CommandSpec kFramed{};

void KeepNewest(QByteArray& buffer, qsizetype size) {
    if (buffer.size() > size) buffer.remove(0, buffer.size() - size);
}

void CompleteFrame(TransactionState& state) {
    QByteArray& buffer = state.AnswerBuffer;
    const qsizetype start =
        answerframe::FindStart(buffer, state.AnswerDestination, quint8(state.RequestAddress));
    if (start < 0) {
        // No frame begins here: only the last bytes stay, which the next piece may complete
        // into a frame start.
        KeepNewest(buffer, answerframe::StartSize - 1);
        return;
    }
    // Whatever came before the frame start (the request echoed by the line, a stray answer)
    // is dropped.
    if (start > 0) buffer.remove(0, start);
    if (buffer.size() < answerframe::HeaderSize) return;
    state.ExpectedLength = quint8(buffer[3]);
    if (buffer.size() < state.ExpectedLength + answerframe::Overhead) return;
    state.ReceiveResult = buffer;
    buffer.clear();
    if (!answerframe::ChecksumMatches(state.ReceiveResult)) state.ReceiveResult += "CSUM ERROR";
}

// Completes the answer by the rule of its form.
void ApplyCompletionRule(TransactionState& state) {
    const QByteArray& buffer = state.AnswerBuffer;
    const CommandSpec* found = state.commands.Find(state.CurrentCommand);
    const CommandSpec& spec = found ? *found : kFramed;
    switch (spec.form) {
    case AnswerForm::CrLine:
        if (buffer.size() > 1 && buffer.endsWith('\r')) state.ReceiveResult = buffer;
        return;
    case AnswerForm::CrLineOfLength:
        if (buffer.endsWith('\r') && buffer.size() >= state.ExpectedLength)
            state.ReceiveResult = buffer;
        return;
    case AnswerForm::FixedLength:
        // Only the codes that use this rule complete on a length, and only on an answer that
        // begins like their request.
        if (buffer.size() == state.ExpectedLength && buffer.startsWith(spec.answerLead))
            state.ReceiveResult = buffer;
        return;
    case AnswerForm::Frame:
        CompleteFrame(state);
        return;
    }
}

}  // namespace

void AccumulateAnswer(TransactionState& state, QByteArrayView chunk) {
    state.AnswerBuffer += chunk;
    ApplyCompletionRule(state);
    // Longer than any answer, the oldest bytes can be no part of one.
    KeepNewest(state.AnswerBuffer, answerframe::LargestSize);
}

}  // namespace comm

#pragma once
#include <QByteArrayView>

struct TransactionState;

namespace comm {

// Collects received bytes in AnswerBuffer and, by the completion rule of CurrentCommand's
// answer form, moves a complete answer into ReceiveResult (a frame with a bad checksum gets
// "CSUM ERROR" appended). Called for every datagram and for every non-empty serial chunk of
// a code whose answer the serial read loop does not complete itself. What it keeps between two
// pieces is never more than the largest answer: a device or a sender that keeps sending
// during a wait costs no more than that.
void AccumulateAnswer(TransactionState& state, QByteArrayView chunk);

}  // namespace comm

#pragma once
#include <QByteArray>

namespace comm {
class CommandTable;
// "GELMA": registered with the air sampler's codes (both speak ASCII lines).
void RegisterFlowTransducerCommands(CommandTable& table);
}  // namespace comm

// Reply variables of the stack's flow and pressure transducer (type "GELMA"), shared by the
// cycle, the transducer window and the filter-tape change: station.comm.Replies<
// FlowTransducerReplies>(). StackFlow is the value of a "GELMA" probe.
struct FlowTransducerReplies {
    // After "?IP": the stack flow in m3/h, from the pressure reading through the speed curve
    // of KOMIN.CFG and the pipe's cross-section.
    float StackFlow = 0;
    float TransducerScaleO = 0;   // "?ScalO": pressure scale maximum, Pa
    float TransducerScaleU = 0;   // "?ScalU": pressure scale minimum, Pa
    float TransducerScaleVS = 0;  // "?ScalVS" x 3600: volume flow scale maximum, m3/h
    float TransducerScaleMF = 0;  // "?ScalMF": mass flow scale maximum, kg/s
    float TransducerScaleSG = 0;  // "?ScalSG": speed scale maximum, m/s
    // The query of the last request. The answer is decoded by it; it is kept here because a
    // caller passing AnswerBuffer as Answer finds the query emptied before the answer comes.
    QByteArray GelmaQuery;
};

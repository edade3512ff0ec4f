#pragma once
#include <QtGlobal>
#include <array>

// The last data record of a DAX2 probe, for its result line: the status byte and the five
// counters "P(GM)", "P(IK)", "IMP(GM)", "IMP(IK)", "T(DAX2)" in the order of the answer.
// station.comm.Replies<DaxData>(); the probe's reading itself goes into RecordValue.
struct DaxData {
    quint8 Status = 0;
    std::array<qint32, 5> Counters{};
};

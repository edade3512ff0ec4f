#pragma once
#include <QtGlobal>
#include <array>

// Readings of the eight-input module interface QN_ELB8 from its last "D8" answer: element
// i - 1 for input i. station.comm.Replies<ModuleInterfaceReplies>(). An incomplete answer
// sets all eight to -1, the mark the cycle gives a failed read, so that no probe is given a
// reading of an earlier cycle.
struct ModuleInterfaceReplies {
    std::array<qint32, 8> InputChannelValues{};
};

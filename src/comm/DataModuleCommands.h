#pragma once
#include <QByteArray>
#include <QtGlobal>
#include <array>

// Reply variables of the VASK data-collection module, shared by the cycle, the module's
// service windows and the writing of parameters into modules:
// station.comm.Replies<DataModuleReplies>().
struct DataModuleReplies {
    // Channel flags from the "S_VASK" answer, 16 characters "0"/"1": character k is bit k - 1
    // of the big-endian word (the layout of the "A_VASK" word). ModuleState3 marks failed
    // channels; "2" everywhere means the state was not read from the module.
    static QByteArray Unread(char c) { return QByteArray(16, c); }
    QByteArray ModuleState1 = Unread('0');
    QByteArray ModuleState2 = Unread('0');
    QByteArray ModuleState3 = Unread('2');
    QByteArray ModuleStateText;  // work text of the state decoder

    // The module's clock ("T_VASK", all six fields, Year of two digits) or the time of a
    // stored record ("Zt_VASK": Day..Second, Year untouched).
    struct Clock {
        int Day = 0, Month = 0, Year = 0, Hour = 0, Minute = 0, Second = 0;
    } ModuleClock;

    qint16 ModuleRecordSeconds = 0;  // measuring time of the record read by "Zt_VASK"
    // Set when a "Zt_VASK" or "Zd_VASK" answer came whole but holds a measuring time or a
    // value that no record can have: that record is unusable, which is not the same as an
    // answer that did not come (cleared by whoever asks).
    bool RecordRefused = false;
    // Records stored in the module with bus address a (1..5), from "Zp_VASK", at most 460.
    std::array<qint16, 6> ModuleRecordCounts{};

    static constexpr int MaxRecords = 460;
    static constexpr int MaxModuleAddress = 5;
};

#pragma once
#include <QDateTime>
#include <QString>

class Station;
struct BarRow;
struct ProbeReading;
struct SlotRoute;

// Evaluation of a good answer: conversion into the probe's value, bar position, GM fault
// bit, alarm level and status code, the serving station's code, status colours and the
// painting of the row. False when the type has no conversion yet (module channels): the
// probe's value, status and row then stay as they were.
bool EvaluateGoodAnswer(Station& station, int slot, const SlotRoute& route,
                        const ProbeReading& reading, BarRow& row);

// The time a record of this reading carries: the serving station's for a served probe,
// else the cycle's.
QDateTime RecordStamp(const Station& station, const ProbeReading& reading);

// A probe without a reading: status `code`, value 0 (so the current-data file passes on
// none), the bar empty, and the row as for that code: "VYPNUTO" for "S", as before its first
// value for "0", else failed ("ERROR" in the failure colours). Its count of failed answers
// starts again. A served probe whose serving station gives no reading of it shows so at once,
// with the code the file link gives; the link answered, so the failure is not this station's
// and nothing goes to the communication log.
void ShowWithoutReading(Station& station, int slot, BarRow& row, QChar code);

// The failure state after the seventh failed answer in a row: without a reading as "P", and
// "PORUCHA" in the communication log.
void EnterFailureState(Station& station, int slot, BarRow& row);

// Probes whose bar floors at the lower range rather than at 1.
bool InBarGroup(const QString& type, const QString& configuration);

// Consecutive GM data answers with the fault bit after which the probe shows "P".
constexpr int GmFaultAnswersForFailure = 11;
// A failure count that fault bits push above this starts again from 0.
constexpr int GmFaultBitsBeforeRecount = 10;

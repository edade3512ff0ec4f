#pragma once
#include <QByteArray>
#include <QByteArrayView>

// Number and dump texts that the answer decoders of the device families write into Answer
// and the result lines. All of them are plain ASCII, so they can go into the code page 1250
// byte texts of the transaction unchanged.
namespace replytexts {

// The value with leading zeros to at least `width` digits ("000000300"); a negative value
// keeps its minus sign in front ("-000000005"), as the monitor's texts have always shown it.
QByteArray Padded(qint64 value, int width);

// The value with at least two digits ("05"), for the parts of dates and times.
QByteArray TwoDigits(int value);

// The whole number as it is ("5", "-12").
QByteArray Number(qint64 value);

// The value as a whole number without leading zeros ("#0"); halves go to the even number.
QByteArray Whole(double value);

// The value with one decimal ("#0.0"), a point as the decimal separator.
QByteArray OneDecimal(double value);

// Every byte's decimal code followed by one blank ("64 0 5 ").
QByteArray DecimalCodes(QByteArrayView bytes);

}  // namespace replytexts

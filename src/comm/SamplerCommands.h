#pragma once
#include <QByteArray>
#include <QtGlobal>

// Reply variables of the air sampler TEZA-10, shared by the cycle and the sampler window:
// station.comm.Replies<SamplerReplies>(). SamplerFlow is the value of a "TEZA_10" probe.
struct SamplerReplies {
    // The bus address the sampler last reported ("AR_TEZA", "AW_TEZA", "SA_TEZA", "TO_TEZA",
    // "DA_TEZA"); "AW_TEZA", "SA_TEZA" and "TO_TEZA" send to it, so "AR_TEZA" comes first.
    qint16 SamplerAddress = 0;
    QByteArray SamplerAddressHex;  // two hexadecimal digits of SamplerAddress made for "AW_TEZA"
    QByteArray SamplerNewHex;      // two hexadecimal digits of the address a request carries
    quint8 SamplerState = 0;       // status digit
    float SamplerVolume = 0;       // m3 drawn through the filter
    qint32 SamplerTime = 0;        // s of sampling
    float SamplerFlow = 0;         // m3/h
};

namespace comm {

// The two hexadecimal digits a sampler request carries for an address: upper case, a "0"
// before a single digit, the last two digits of a longer form (300 gives "2C").
QByteArray SamplerHex(int value);

}  // namespace comm

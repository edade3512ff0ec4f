#pragma once
#include <QByteArray>
#include <initializer_list>

namespace testbytes {

// Bytes written as their codes, the way frames and answers are given in the cases:
// Bytes({'Z', 5, 0x7B}).
inline QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) out += char(v);
    return out;
}

}  // namespace testbytes

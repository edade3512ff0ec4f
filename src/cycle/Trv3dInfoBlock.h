#pragma once
#include <QString>
#include <optional>

class InfoBlockTurn;

// "TRV3D" with the information window open, every turn: the four identification texts, the
// limits and the current reading into the information window, then the request that
// frm_TRV3D left: read its five parameters, or write the typed ones (range-checked) and read
// them back.
void RunTrv3dInfoBlock(InfoBlockTurn& turn);

// The probe's five working parameters, by the number the requests carry (2..6); the box of
// parameter n is Text1(n - 1) of frm_TRV3D.
struct Trv3dParameter {
    int number;
    int low, high;
    bool decimalFloat;  // the two-byte decimal number, else a word, high byte first
    const char* refusal;  // UTF-8
};
const Trv3dParameter& Trv3dParameterOf(int number);

// The whole number a box stands for: its leading number (a point only), halves to even;
// nothing when the text holds no number, or none in the parameter's range.
std::optional<int> ReadTrv3dBox(const QString& text, const Trv3dParameter& parameter);

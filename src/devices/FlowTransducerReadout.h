#pragma once
#include "devices/ServiceCommand.h"

#include <QString>
#include <functional>

class Station;

// "&Načti" of the flow transducer window without the window: the seven queries of the
// first "GELMA" slot with ":" in its connection, each box shown "?" while its query runs.
namespace transducerreadout {

enum class Box { Version, Value, ScaleO, ScaleU, ScaleVS, ScaleMF, ScaleSG };

using ShowBox = std::function<void(Box box, const QString& text)>;

ServiceResult Read(Station& station, const ShowBox& show);

// "#0.00000" and "#0": a point, at least one digit before it, no minus before a zero.
QString FixedText(double value, int decimals);

}  // namespace transducerreadout

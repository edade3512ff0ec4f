#pragma once
#include "archive/ui/ChartComponent.h"
#include <QColor>

// The colours the station's charts share.
namespace chartcolours {
inline const QColor White = ColorFromVb(0xFFFFFF);
inline const QColor Grid = ColorFromVb(0xD3D3D3);
}  // namespace chartcolours

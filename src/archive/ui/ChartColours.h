#pragma once
#include "archive/ui/ChartComponent.h"
#include <QColor>

// The colours the station's charts share.
namespace chartcolours {
inline const QColor White = ColorFromPacked(0xFFFFFF);
inline const QColor Grid = ColorFromPacked(0xD3D3D3);
}  // namespace chartcolours

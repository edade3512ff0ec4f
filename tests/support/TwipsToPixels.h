#pragma once

namespace testtwips {

// Form sizes in twips as pixels at 96 dpi, rounded to the nearest pixel.
inline int Px(int twips) { return int(twips / 15.0 + 0.5); }

}  // namespace testtwips

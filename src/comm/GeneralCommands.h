#pragma once
#include "comm/Exchange.h"

namespace comm {

// The text decoder of "C" (device code), shared with other families' text answers
// ("L_TRV3D", "C_BLY02"): the body after the echo becomes Answer and the result line, and
// status panel 1 gets " :" and the text.
Finished DecodeDeviceText(Exchange& ex);

}  // namespace comm

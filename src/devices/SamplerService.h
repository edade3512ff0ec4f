#pragma once
#include "devices/ServiceCommand.h"

class Station;

// The buttons of the air sampler window without the window, sent to the first slot whose
// type holds "TEZA" and whose connection holds ":".
namespace samplerservice {

enum class Button { ReadAddress, SetAddress, Start, Stop, Data, Cancel };

// Cancel looks the sampler up and sends nothing; the window then closes.
ServiceResult Run(Station& station, Button button);

}  // namespace samplerservice

#pragma once
#include "devices/ServiceCommand.h"

#include <QString>

class Station;

// "Test D_" of the module input window without the window: one test read "D_OJ" of the
// first slot whose type holds "QN_OJ1" and whose connection holds ":".
namespace moduleinputtest {

// The parameter the box stands for: its leading number rounded, 1 when below 1 or above 9.
int Parameter(const QString& box);

ServiceResult Run(Station& station, const QString& box);

}  // namespace moduleinputtest

#include "comm/CommandFamilies.h"
#include "comm/CommandTable.h"

namespace comm {

// D_QN_OJ1 and D_OJ are added here once the archive record (RecordValue) is in place.
void RegisterModuleInputCommands(CommandTable& /*table*/) {}

}  // namespace comm

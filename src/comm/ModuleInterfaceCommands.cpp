#include "comm/CommandFamilies.h"
#include "comm/CommandTable.h"

namespace comm {

// The family's codes are added here as they are built.
void RegisterModuleInterfaceCommands(CommandTable& /*table*/) {}

}  // namespace comm

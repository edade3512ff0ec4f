/*
 * Calls each family's registration once, in a fixed order; because CommandTable::Add keeps a
 * code's first entry, a code that two families register keeps the earlier family's spec.
 */
#include "comm/CommandFamilies.h"

namespace comm {

void RegisterAllCommandFamilies(CommandTable& table) {
    RegisterGeneralCommands(table);
    RegisterModuleInputCommands(table);
    RegisterGmProbeCommands(table);
    RegisterSingleValueProbeCommands(table);
    RegisterModuleInterfaceCommands(table);
    RegisterDataModuleCommands(table);
    RegisterSpectrometricProbeCommands(table);
    RegisterRadonProbeCommands(table);
    RegisterDisplayPanelCommands(table);
    RegisterSamplerFlowCommands(table);
    RegisterAerosolMonitorCommands(table);
}

}  // namespace comm

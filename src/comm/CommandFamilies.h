#pragma once

namespace comm {
class CommandTable;

// Fills the table with the codes of every device family. Each family lives in its own file
// (comm/<Family>Commands.cpp) and defines its function below; adding codes to a family never
// touches this list or any switch.
void RegisterAllCommandFamilies(CommandTable& table);

void RegisterGeneralCommands(CommandTable& table);          // C, AW, AR, R
void RegisterModuleInputCommands(CommandTable& table);      // D_QN_OJ1, D_OJ
void RegisterGmProbeCommands(CommandTable& table);          // TRV3D, TRV4T, ZI16
void RegisterSingleValueProbeCommands(CommandTable& table); // OMRA, D_DAX2, OV_1, D_XE14
void RegisterModuleInterfaceCommands(CommandTable& table);  // D8, D1, D2, D3
void RegisterDataModuleCommands(CommandTable& table);       // *_VASK
void RegisterSpectrometricProbeCommands(CommandTable& table);  // KOB2_*, KOB3_*
void RegisterRadonProbeCommands(CommandTable& table);       // RLRP, RLWP, SC1, RN, RZ, RR, SA, SB
void RegisterDisplayPanelCommands(CommandTable& table);     // D_PANEL, S_PANEL, *_HUR16
void RegisterSamplerFlowCommands(CommandTable& table);      // *_TEZA, GELMA
void RegisterAerosolMonitorCommands(CommandTable& table);   // *_BLY02
}  // namespace comm

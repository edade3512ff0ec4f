#pragma once

class InfoBlockTurn;

// "TRV4T" with the information window open, every turn: device code, serial number, limits
// and record periods by the command set of the probe's start-up device code, the text of the
// information window, and the PC's clock into the probe.
void RunTrv4tInfoBlock(InfoBlockTurn& turn);

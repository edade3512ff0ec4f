#pragma once

class InfoBlockTurn;

// "BLY_02" with the information window open, once per program run: the probe's name and
// link and the monitor's device code (the monitor's command 0) into the window; then nothing
// is pending any more. A turn in which the code could not be asked (no monitor slot with a
// port, the line busy) shows no code and leaves the read pending.
void RunAerosolInfoBlock(InfoBlockTurn& turn);

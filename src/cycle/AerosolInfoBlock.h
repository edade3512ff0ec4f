#pragma once

class InfoBlockTurn;

// "BLY_02" with the information window open, once per program run: the probe's name and
// link and the monitor's device code (the monitor's command 0) into the window; then nothing
// is pending any more.
void RunAerosolInfoBlock(InfoBlockTurn& turn);

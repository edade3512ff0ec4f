#pragma once

class Station;

// DrawRadonSpectrum of the radon probe window's chart. Mode 0 builds a new graph and sets
// every channel of RadonSpectrum to 0; mode 1 plots RadonSpectrum into the data set "AKT",
// mode 2 into "BUF", and makes the shared GraphYMax their largest value. Every mode puts the
// Y axis from 0 to GraphYMax, logarithmic as GraphLogScale says. Channel counts above 100 are
// taken as 100.
namespace radon {
void DrawRadonSpectrum(Station& station, int mode, int channelCount);
}

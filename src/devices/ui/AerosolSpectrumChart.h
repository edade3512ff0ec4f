#pragma once
#include <QString>

class ChartComponent;
struct AerosolReplies;

// Draws one side of the aerosol spectra (1 left, 2 right) into the chart, with the growing Y
// top of aerosolscale. `scale` is the remembered top, `graphYMax` the shared Y maximum; both
// are updated.
void DrawAerosolSpectrum(ChartComponent& chart, int side, const AerosolReplies& replies,
                         double& scale, double& graphYMax);

// "Spectrum L T = 600 [s]"
QString AerosolSpectrumLegend(int side, int spectrumTime);

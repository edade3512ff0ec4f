#pragma once
#include <array>
#include <QtGlobal>

// The Y top of the aerosol spectrum chart. The scale remembered between drawings lets the
// operator compare successive spectra of one measurement on the same axis; it is reset by
// START, grows to twice a spectrum that outgrows it, and that spectrum is drawn up to its own
// maximum so it fills the chart.
namespace aerosolscale {

// The largest count of channels 3 to 100: the first two channels carry the noise edge of the
// detector and would otherwise flatten the whole spectrum.
double SpectrumMaximum(const std::array<qint32, 100>& counts);

// The top for this drawing; raises `scale` when the maximum exceeds it.
double DrawingTop(double maximum, double& scale);

}  // namespace aerosolscale

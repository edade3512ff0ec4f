#pragma once

class ChartComponent;

// Prepares the spectrometric probe's scan chart: X channels 1..255, Y counts "[Imp]" chosen
// by the chart, one data set for the scan.
void SetUpSpectrometerGraph(ChartComponent& chart);

// One scan step: its sum at the channels level, level + 1 and level + 2, then a redraw.
void PlotSpectrometerStep(ChartComponent& chart, int level, double sum);

/*
 * Feeds three spectra of one measurement to DrawAerosolSpectrum, switching sides, and checks the
 * single data set each call leaves, with its name, pen colour, axes and labels. The scale and
 * graphYMax passed by reference carry the Y top from call to call, so the order of the calls
 * matters: the top follows a spectrum only when it outgrows the remembered scale.
 */
#include "archive/ui/ChartComponent.h"
#include "comm/AerosolMonitorCommands.h"
#include "devices/ui/AerosolSpectrumChart.h"
#include "support/ScreenContent.h"
#include <QDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// A peak around channel 40 over a low background, with the large noise edge in the first
// two channels that the Y top ignores.
AerosolReplies PeakSpectra(qint32 peak) {
    AerosolReplies r;
    for (int c = 0; c < 100; ++c) {
        // The bump equals peak at channel 40, so the left maximum is 20 + peak, for example 20 +
        // 980 = 1000.
        const double bump = peak * std::exp(-(c - 40) * (c - 40) / 50.0);
        r.AerosolSpectra[0][std::size_t(c)] = qint32(20 + bump);
        r.AerosolSpectra[1][std::size_t(c)] = qint32(10 + bump / 2);
    }
    // Channels 0 and 1 would dwarf the peak, but they are left out of the maximum.
    r.AerosolSpectra[0][0] = 50000;
    r.AerosolSpectra[0][1] = 40000;
    r.AerosolSpectrumExtra = 600;
    return r;
}

TEST(AerosolSpectrumChart, DrawsOneSideWithItsLegendAndGrowingTop) {
    ChartComponent chart;
    // Pixels are twips divided by 15: 11535 / 15 = 769.
    chart.resize(769, 433);  // the window's chart: 11535 x 6495 twips
    double scale = 0, graphYMax = -1;

    AerosolReplies replies = PeakSpectra(980);
    DrawAerosolSpectrum(chart, 1, replies, scale, graphYMax);
    ASSERT_EQ(chart.DataSetCount(), 1);
    QCPGraph* left = chart.DataSet(1);
    EXPECT_EQ(left->name(), "Spectrum L T = 600 [s]");
    EXPECT_EQ(left->dataCount(), 100);
    EXPECT_EQ(left->data()->at(0)->key, 1);
    EXPECT_EQ(left->data()->at(0)->value, 50000);  // drawn, though above the top
    // 1000 is above the starting scale of 0, so it becomes the top and the scale doubles to 2000.
    EXPECT_EQ(graphYMax, 1000);
    EXPECT_EQ(chart.yAxis->range(), QCPRange(0, 1000));
    EXPECT_EQ(chart.xAxis->range(), QCPRange(0, 100));
    EXPECT_EQ(scale, 2000);
    EXPECT_EQ(left->pen().color(), QColor(255, 0, 0));

    replies = PeakSpectra(1480);  // 1500: below the doubled scale
    DrawAerosolSpectrum(chart, 2, replies, scale, graphYMax);
    // Drawing a side replaces the data set drawn before, so there is still only one.
    ASSERT_EQ(chart.DataSetCount(), 1);
    EXPECT_EQ(chart.DataSet(1)->name(), "Spectrum P T = 600 [s]");
    EXPECT_EQ(chart.DataSet(1)->pen().color(), QColor(0, 0, 255));
    EXPECT_EQ(chart.yAxis->range(), QCPRange(0, 2000));
    EXPECT_EQ(chart.xAxis->label(), QString::fromUtf8("Kanál"));
    EXPECT_EQ(chart.yAxis->label(), "N [Imp]");

    replies = PeakSpectra(2480);  // 2500 on the left
    DrawAerosolSpectrum(chart, 1, replies, scale, graphYMax);
    // 2500 outgrows the scale of 2000, so the top becomes 2500 and the scale 5000.
    EXPECT_EQ(chart.yAxis->range(), QCPRange(0, 2500));
    EXPECT_EQ(scale, 5000);

    QDir().mkpath(ZOLT_SCREENS_DIR);
    EXPECT_TRUE(chart.grab().save(QStringLiteral(ZOLT_SCREENS_DIR "/AerosolSpectrum.png")));
    const QImage picture = chart.grab().toImage();
    EXPECT_GT(screen::PixelsOf(picture, picture.rect(), chart.DataSet(1)->pen().color(), 30), 5);
}

}  // namespace

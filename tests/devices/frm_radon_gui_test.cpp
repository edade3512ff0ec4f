/*
 * Tests the radon probe settings window, opened inside a QMdiArea over a FamilyStation whose
 * simulated probe sits at address 7 with twelve records and two computed spectra. Button clicks
 * only queue requests. Turn runs one pass of the radon info block for slot 2, which sends what is
 * queued and fills the window's boxes, grid and chart. So every click is followed by a Turn before
 * its results are checked. Closing with Esc or Zavřít also closes the info window opened
 * alongside.
 */
#include "comm/FamilyHarness.h"
#include "cycle/RadonInfoBlock.h"
#include "devices/RadonWindow.h"
#include "devices/ui/frm_radon.h"
#include "displays/InfoWindow.h"
#include "sim/RadonProbeSim.h"
#include "archive/ui/ChartComponent.h"
#include "support/Screens.h"
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <cmath>

using namespace familytest;

namespace {

constexpr int kAddress = 7;
constexpr int kSlot = 2;

class FrmRadon : public ::testing::Test {
protected:
    FrmRadon() {
        probe = static_cast<sim::RadonProbe*>(s.line->addDevice(std::make_unique<sim::RadonProbe>(kAddress)));
        // Record r gets hour 8 + r / 6, minute r * 5 % 60 and first word 40 + r. For example, r =
        // 12 gives 10:00 and 52.
        for (int r = 1; r <= 12; ++r)
            probe->records.append({.hour = quint8(8 + r / 6), .minute = quint8(r * 5 % 60), .bytes = {19, 58},
                                   .words = {quint16(40 + r), quint16(12 + r % 3), quint16(3), 0},
                                   .impVN = quint8(r % 4)});
        // Current counts peak at channel 38 with 8 + 180 = 188, and buffered counts peak at
        // channel 60 with 4 + 90 = 94.
        for (int c = 0; c < sim::RadonProbe::Channels; ++c) {
            const double x = (c - 38) / 9.0;
            probe->current[size_t(c)] = quint8(std::lround(8 + 180 * std::exp(-x * x / 2)));
            probe->buffered[size_t(c)] = quint8(std::lround(4 + 90 * std::exp(-(c - 60) * (c - 60) / 50.0)));
        }
        ProbeRecord& p = st().probes[kSlot];
        p.Type = QStringLiteral("KORVIN");
        p.Address = kAddress;
        p.Name = QStringLiteral("Radon - sklep");
        // The probe's connection and the station's request link both point at the simulator's line
        // on 127.0.0.2.
        p.Connection = QStringLiteral("127.0.0.2:%1").arg(s.line->port());
        st().comm.RequestLink = QStringLiteral("127.0.0.2");
        st().comm.RequestPort = int(s.line->port());
        st().displays.SelectedProbe = kSlot;
        // The info window is opened first, and the settings window then opens into the area.
        info::OpenInfoWindow(st(), info::Command::ShowState);
        area.resize(1100, 700);
        area.show();
        window = frm_radon::Open(st(), &area);
    }
    Station& st() { return *s.station; }
    template <class T>
    T* Control(const char* name) { return window->findChild<T*>(QString::fromLatin1(name)); }
    void Click(const char* name) { QTest::mouseClick(Control<QPushButton>(name), Qt::LeftButton); }
    // One pass for slot 2 sends what the window queued and delivers the replies to it.
    void Turn() { RunRadonInfoBlock(st(), kSlot); }
    QString Cell(int row, int col) {
        // Rows are 1-based here and columns 0-based.
        return Grid()->model()->index(row - 1, col).data().toString();
    }
    QTableView* Grid() { return Control<QTableView>("Grid1"); }

    FamilyStation s;
    sim::RadonProbe* probe = nullptr;
    QMdiArea area;
    frm_radon* window = nullptr;
};

TEST_F(FrmRadon, OpensAtItsSizeTopLeftWithItsTexts) {
    QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->pos(), QPoint(0, 0));
    // Design sizes are in twips, divided by 15 per pixel.
    EXPECT_EQ(window->size(), QSize(frm_radon::FormWidth / 15, frm_radon::FormHeight / 15));
    EXPECT_EQ(window->windowTitle(), "Nastavení KORVIN");
    const struct {
        const char* name;
        const char* caption;
    } buttons[] = {
        {"CmdPredvolba", "Načti parametry"}, {"Command8", "Zápis parametrů"}, {"CmdPar", "Čtení záznamů"},
        {"Command3", "Nulování záznamů a AKT"}, {"Command4", "Čtení spektra AKT"},
        {"Command5", "Čtení spektra BUF"}, {"Command6", "Nový graf"}, {"Command1", "Zavřít"},
        {"Command2", "Zápis parametrů"},
    };
    for (const auto& b : buttons) {
        ASSERT_NE(Control<QPushButton>(b.name), nullptr) << b.name;
        EXPECT_EQ(Control<QPushButton>(b.name)->text(), QString::fromUtf8(b.caption));
    }
    EXPECT_TRUE(Control<QPushButton>("Command2")->isHidden());
    EXPECT_EQ(Control<QGroupBox>("Frame1")->title(), "Parametry");
    EXPECT_EQ(Control<QGroupBox>("Frame2")->title(), "Stav");
    // Only the parameters written by "Zápis parametrů" take typing.
    for (const char* name : {"txt_pz", "txt_tmer(0)", "txt_tspek", "Text1", "Text2", "Text3"})
        EXPECT_TRUE(Control<QLineEdit>(name)->isReadOnly()) << name;
    for (const char* name : {"txt_roiL", "txt_roiP", "txt_roiP2", "txt_kalko", "txt_Zes", "txt_tmer(1)"})
        EXPECT_FALSE(Control<QLineEdit>(name)->isReadOnly()) << name;
    EXPECT_EQ(Control<QLabel>("Label12")->text(), "Tmer :              Tzaz :  ");
    EXPECT_EQ(Control<QLabel>("t_real")->text(), "0.0.000 00:00:00");
    EXPECT_EQ(Control<QLineEdit>("txt_kalko")->text(), "?");
    // The load asked for the parameters: the requests wait for the cycle.
    EXPECT_FALSE(Control<QPushButton>("CmdPar")->isEnabled());
    EXPECT_TRUE(Control<QPushButton>("Command6")->isEnabled());
    EXPECT_TRUE(st().forms.IsFormLoaded("frm_radon"));
}

// The operator's round: parameters shown, a typed value written, records and a spectrum read.
TEST_F(FrmRadon, OperatorReadsWritesAndSeesTheResults) {
    Turn();
    EXPECT_EQ(Control<QLineEdit>("txt_roiP")->text(), "60");
    EXPECT_EQ(Control<QLineEdit>("txt_tmer(1)")->text(), "2");
    EXPECT_EQ(Control<QLineEdit>("Text2")->text(), "21 °C");
    EXPECT_EQ(Control<QLabel>("t_real")->text(), "14:30:05 11.12.2026");
    EXPECT_TRUE(Control<QPushButton>("CmdPar")->isEnabled());

    QLineEdit* gain = Control<QLineEdit>("txt_Zes");
    gain->selectAll();
    QTest::keyClicks(gain, "12");
    Click("Command8");
    Turn();
    // The typed gain reaches the probe only after Turn runs the queued write.
    EXPECT_EQ(probe->gain, 12);

    Click("CmdPar");
    EXPECT_FALSE(Control<QPushButton>("Command4")->isEnabled());
    Turn();
    EXPECT_EQ(Grid()->model()->rowCount(), 12);
    EXPECT_EQ(Grid()->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Záznam");
    EXPECT_EQ(Cell(12, 0), "12");
    // 52 = 40 + 12, the first word of record 12.
    EXPECT_EQ(Cell(12, 5), "52");

    Click("Command4");
    EXPECT_EQ(Cell(1, 0), "1");  // the records stay shown until the whole spectrum has come
    Turn();
    EXPECT_EQ(Grid()->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Nakt[imp]");
    // Row 39 is channel 38, the current spectrum's peak of 188.
    EXPECT_EQ(Cell(39, 1), "188");
    EXPECT_EQ(window->ecGraph1->DataSetCount(), 2);
    EXPECT_EQ(window->ecGraph1->DataSet(1)->data()->size(), 100);
    Click("Command5");
    Turn();
    EXPECT_TRUE(SaveScreen(window->parentWidget(), "frm_radon"));
    screen::ExpectControlsShown(window->parentWidget());
    {
        // Each data set's pen colour must appear in more than 5 pixels of the chart's area, with a
        // colour tolerance of 30.
        const QImage picture = window->parentWidget()->grab().toImage();
        const QRect chart = screen::AreaOf(window->parentWidget(), window->ecGraph1);
        for (int n = 1; n <= window->ecGraph1->DataSetCount(); ++n)
            EXPECT_GT(screen::PixelsOf(picture, chart, window->ecGraph1->DataSet(n)->pen().color(), 30), 5) << n;
    }
}

// "Nový graf" empties both data sets: the Y axis of an all-zero spectrum starts at 0.
TEST_F(FrmRadon, AnEmptyChartsYAxisStartsAtZero) {
    Click("Command6");
    EXPECT_EQ(window->ecGraph1->DataSet(1)->data()->size(), 100);
    // Nothing is loaded, so YMax stays 0, yet the axis still gets a positive upper bound.
    EXPECT_EQ(st().devices.Radon.Chart.YMax, 0);
    const QCPRange y = window->ecGraph1->yAxis->range();
    EXPECT_EQ(y.lower, 0);
    EXPECT_GT(y.upper, 0);
}

// The chart and the grid follow the window's inner size, 100 twips from its edges; the grid's
// ten columns share its width.
TEST_F(FrmRadon, ResizingStretchesTheChartAndTheGrid) {
    window->parentWidget()->resize(1200, 760);
    QApplication::processEvents();
    const int inner = window->height();
    // bottom() is inclusive, hence the + 1. The margin is 100 / 15 = 6 pixels.
    EXPECT_EQ(window->ecGraph1->geometry().bottom() + 1, inner - 100 / 15);
    EXPECT_EQ(Grid()->geometry().bottom() + 1, inner - 100 / 15);
    EXPECT_EQ(Grid()->geometry().right() + 1, window->width() - 100 / 15);
    const int column = Grid()->columnWidth(0);
    // Ten equal columns add up to the viewport width within 10 pixels.
    EXPECT_NEAR(column * 10, Grid()->viewport()->width(), 10);
    EXPECT_EQ(Grid()->columnWidth(9), column);
}

// Copy from the grid works as in the archive window.
TEST_F(FrmRadon, GridCopiesItsSelection) {
    Turn();
    Click("Command4");
    Turn();
    Grid()->setCurrentIndex(Grid()->model()->index(0, 0));
    // Ctrl+C copies the current cell, followed by CRLF.
    QTest::keyClick(Grid(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "1\r\n");
}

TEST_F(FrmRadon, ZavritClosesBothWindowsAndEscResumesTheCycle) {
    // Esc clears the paused cycle, closes both subwindows, marks the info window closed and resets
    // ServiceRequest.
    st().cycle.CyclePaused = true;
    QTest::keyClick(window, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(st().cycle.CyclePaused);
    EXPECT_TRUE(area.subWindowList().isEmpty());
    EXPECT_FALSE(st().displays.Info.Open);
    EXPECT_EQ(st().devices.ServiceRequest, 0);

    // Reopened, the window closes the same way through Zavřít, and the form is unloaded.
    window = frm_radon::Open(st(), &area);
    Click("Command1");
    QApplication::processEvents();
    EXPECT_TRUE(area.subWindowList().isEmpty());
    EXPECT_FALSE(st().forms.IsFormLoaded("frm_radon"));
}

}  // namespace

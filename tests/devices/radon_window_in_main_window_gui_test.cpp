#include "devices/ServiceWindowStation.h"
#include "devices/ui/frm_radon.h"
#include "sim/RadonProbeSim.h"
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

// The radon probe window as the operator reaches it: "Servisní okno" of the main window's
// menu over the probe's row, then filled and served by the running cycle.
namespace {

using namespace infotest;

constexpr int Slot = 3;
constexpr int Address = 7;

class RadonWindowInMainWindow : public ServiceWindowStation {
protected:
    void SetUp() override {
        ServiceWindowStation::SetUp();
        probe = static_cast<sim::RadonProbe*>(line->addDevice(std::make_unique<sim::RadonProbe>(Address)));
        Probe(Slot, "KORVIN", Address, "Bq/m3").Name = QStringLiteral("Radon sklep");
        ShowMainWindow();
    }
    frm_radon* Window() const { return ServiceWindow<frm_radon>(); }
    template <class T>
    T* Control(const char* name) {
        return ServiceControl<frm_radon, T>(QString::fromLatin1(name));
    }
    QList<QByteArray> CodesOfATurn() {
        CycleWithRequestsCleared();
        QList<QByteArray> codes;
        for (const sim::SimRequest& r : RequestsTo(Address)) codes << r.code;
        return codes;
    }

    sim::RadonProbe* probe = nullptr;
};

TEST_F(RadonWindowInMainWindow, OpenedFromTheMenuAndServedByTheCycle) {
    OpenServiceWindow(Slot);
    ASSERT_NE(Window(), nullptr);
    EXPECT_TRUE(st.displays.Info.Open);
    EXPECT_EQ(Window()->parentWidget()->pos(), QPoint(0, 0));

    EXPECT_EQ(CodesOfATurn(), QList<QByteArray>({"N", "C", "LRV", "LRP", "N"}));
    EXPECT_EQ(Control<QLineEdit>("txt_roiP2")->text(), "120");
    EXPECT_TRUE(Control<QPushButton>("CmdPar")->isEnabled());

    probe->records.resize(2);
    QTest::mouseClick(Control<QPushButton>("CmdPar"), Qt::LeftButton);
    EXPECT_EQ(CodesOfATurn(), QList<QByteArray>({"N", "C", "LRV", "LRP", "N", "Z", "Z"}));
    EXPECT_EQ(Control<QTableView>("Grid1")->model()->rowCount(), 2);

    // "Zavřít" closes both windows; the probe's turns are the cycle's own again.
    QTest::mouseClick(Control<QPushButton>("Command1"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(Window(), nullptr);
    EXPECT_FALSE(st.displays.Info.Open);
    EXPECT_EQ(CodesOfATurn(), QList<QByteArray>({"N"}));
}

}  // namespace

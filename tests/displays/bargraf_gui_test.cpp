#include "cycle/DataCycle.h"
#include "displays/ui/frm_Bargraf.h"
#include "support/ScreenContent.h"
#include "support/TempStation.h"
#include "support/WidgetColours.h"
#include <gtest/gtest.h>
#include <cmath>
#include <QLabel>
#include <QPainter>
#include <climits>
#include <algorithm>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

using widgetcolours::Back;
using widgetcolours::Fore;

class BargrafTest : public ::testing::Test {
protected:
    Station& st() { return *temp.station; }
    ProbeRecord& Probe(int slot, const char* type, bool active) {
        ProbeRecord& p = st().probes[slot];
        p.Type = QString::fromLatin1(type);
        p.Connection = QStringLiteral("RANDOM");
        p.Active = active;
        p.Name = QStringLiteral("Sonda %1").arg(slot);
        p.Unit = QStringLiteral("uSv/h");
        p.RangeMin = 1;
        p.RangeMax = 1000;
        p.Alarm1 = 0.5f;  // every demonstration value is at level 1
        p.Alarm2 = 5000;
        p.Alarm3 = 6000;
        p.EmailSignal = QStringLiteral("Adr1 / Ano");
        return p;
    }
    template <class T = QLabel>
    T* Find(frm_Bargraf& w, const QString& name) {
        T* found = w.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    void Cycle() {
        int first = 1;
        RunDataCycle(st(), first);
    }
    TempStation temp;
};

TEST_F(BargrafTest, RowsShowCaptionsValuesAndStatusColours) {
    Probe(1, "TRV3D", true);
    Probe(2, "TRV3D", false);
    Probe(3, "HUR16", true).Connection = QStringLiteral("127.0.0.1:-1");  // panel, never asked
    Probe(4, "TRV3D", true);  // after a panel: must still have its row
    st().probes.ProbeCount = 3;
    Cycle();
    frm_Bargraf window(st());
    window.resize(707, 545);
    window.show();
    EXPECT_EQ(window.windowTitle(), "Data sond");

    QLabel* value = Find(window, "hodnota(1)");
    EXPECT_EQ(value->text(), st().displays.BarGraph.Row(1).ValueText);
    EXPECT_EQ(Back(value), QColor(255, 255, 0));
    EXPECT_EQ(Fore(value), QColor(0, 0, 0));
    EXPECT_EQ(Find(window, "POPIS(1)")->text(), "1 - Sonda 1");
    EXPECT_EQ(Back(Find(window, "POPIS(1)")), QColor(100, 150, 100));
    EXPECT_EQ(Find(window, "jednotka(1)")->text(), "Sv/h");
    EXPECT_TRUE(Find(window, "RAD(1)")->isVisible());
    EXPECT_TRUE(Find(window, "SIG(1)")->isVisible());

    QLabel* off = Find(window, "hodnota(2)");
    EXPECT_EQ(off->text(), "VYPNUTO");
    EXPECT_EQ(Back(off), QColor(220, 220, 220));
    EXPECT_EQ(Back(Find(window, "POPIS(2)")), QColor(128, 128, 128));

    EXPECT_TRUE(Find(window, "POPIS(4)")->isVisible());
    EXPECT_EQ(Find(window, "POPIS(4)")->text(), "4 - Sonda 4");
    EXPECT_GT(Find(window, "POPIS(4)")->y(), Find(window, "POPIS(3)")->y());

    // A later cycle repaints the row through the model.
    st().probes[1].Alarm1 = 5000;
    Cycle();
    EXPECT_EQ(Back(value), QColor(0, 255, 0));
    EXPECT_EQ(value->text(), st().displays.BarGraph.Row(1).ValueText);
}

// A row's caption shows the marks above the capitals of a probe's name whole: "Čerpací
// stanice" differs from "Cerpací stanice" by all the rows the caron adds where the font draws
// it with room around it.
TEST_F(BargrafTest, RowCaptionShowsTheMarksOfItsCapitalsWhole) {
    Probe(1, "TRV3D", true);
    st().probes.ProbeCount = 1;
    Cycle();
    frm_Bargraf window(st());
    window.resize(707, 545);
    window.show();
    QLabel* caption = Find(window, "POPIS(1)");
    ASSERT_NE(caption, nullptr);
    const auto picture = [&](const QString& text) {
        caption->setText(text);
        return caption->grab().toImage();
    };
    const QString marked = QStringLiteral("1 - Čerpací stanice"), plain = QStringLiteral("1 - Cerpací stanice");
    const QImage withMarks = picture(marked), without = picture(plain);
    const int marks = screen::MarkRows(caption->font(), marked, plain);
    ASSERT_GT(marks, 0);
    EXPECT_EQ(screen::DifferingRows(withMarks, without), marks);
    // The caption still begins where the row begins, and the bar below it keeps its place.
    EXPECT_EQ(caption->y(), 0);
    EXPECT_EQ(Find<QWidget>(window, "bar(1)")->y(), 16);
}

TEST_F(BargrafTest, LimitMarksCrossTheBarWhereTheLimitsLie) {
    ProbeRecord& p = Probe(1, "TRV3D", true);
    p.RangeMax = 10000;
    p.Alarm1 = 100;
    p.Alarm2 = 1000;
    p.Alarm3 = 20000;
    Cycle();
    frm_Bargraf window(st());
    window.show();
    QWidget* bar = Find<QWidget>(window, "bar(1)");
    auto centre = [&](const char* name) {
        QWidget* line = Find<QWidget>(window, QString::fromLatin1(name));
        return (line->x() + line->width() / 2.0 - bar->x()) / bar->width();
    };
    EXPECT_NEAR(centre("Line1(1)"), 0.5, 0.02);
    EXPECT_NEAR(centre("Line2(1)"), 0.75, 0.02);
    EXPECT_NEAR(centre("Line3(1)"), 1.0, 0.02);
}

TEST_F(BargrafTest, BarIsFilledToTheLogarithmOfTheValueInTheStatusColour) {
    // Range 1..10000 on a logarithmic bar: a value of 100 fills half of it.
    BarRow row;
    row.BarMin = 0;
    row.BarMax = std::log(10000.0);
    row.BarValue = std::log(100.0);
    row.BarColour = Rgb(255, 0, 0);
    row.BarBack = Rgb(128, 128, 128);
    row.ValueText = QStringLiteral("ERROR");
    row.ValueBack = Rgb(250, 120, 250);
    st().displays.BarGraph.SetShownSlots({7});
    st().displays.BarGraph.SetRow(7, row);
    frm_Bargraf window(st());
    window.show();
    QWidget* bar = Find<QWidget>(window, "bar(7)");
    const QImage picture = bar->grab().toImage();
    const int middle = picture.height() / 2;
    EXPECT_EQ(QColor(picture.pixel(picture.width() / 4, middle)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(picture.pixel(picture.width() * 3 / 4, middle)), QColor(128, 128, 128));
    EXPECT_EQ(Find(window, "hodnota(7)")->text(), "ERROR");
    EXPECT_EQ(Back(Find(window, "hodnota(7)")), QColor(250, 120, 250));

    // An empty bar (a switched-off or failed probe) shows only its background.
    row.BarValue = row.BarMin;
    st().displays.BarGraph.SetRow(7, row);
    const QImage empty = bar->grab().toImage();
    EXPECT_EQ(QColor(empty.pixel(1, middle)), QColor(128, 128, 128));
}

// Leftmost and rightmost column of the pixels that `is` picks, and how many it picks.
struct InkSpan {
    int left = INT_MAX, right = -1, count = 0;
};
template <class Pick>
InkSpan SpanOf(const QImage& picture, const QRect& area, Pick is) {
    InkSpan span;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (is(picture.pixelColor(x, y))) {
                span.left = std::min(span.left, x);
                span.right = std::max(span.right, x);
                ++span.count;
            }
    return span;
}

// The ink of the micro sign alone, drawn unclipped in the font the window draws it in.
int InkOfSignAlone(const QFont& font) {
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(QColor(255, 0, 0));
    p.drawText(60, 120, QString(QChar(0x00B5)));
    p.end();
    return SpanOf(image, image.rect(), [](const QColor& c) { return c.green() < 150; }).count;
}

// The micro sign in red, the unit text in blue on white: the sign must stand whole, inside
// the unit box, left of the text and clear of it, whatever font the system substitutes.
TEST_F(BargrafTest, MicroSignStandsBeforeTheUnitWithoutTouchingIt) {
    for (const char* unit : {"Sv/h", "Gy/h"}) {
        BarRow row;
        row.UnitText = QString::fromLatin1(unit);
        row.MicroVisible = true;
        row.UnitBack = Rgb(255, 255, 255);
        row.UnitFore = Rgb(0, 0, 255);
        row.MicroFore = Rgb(255, 0, 0);
        st().displays.BarGraph.SetShownSlots({1});
        st().displays.BarGraph.SetRow(1, row);
        frm_Bargraf window(st());
        window.show();
        QLabel* box = Find(window, "jednotka(1)");
        QLabel* sign = Find(window, "RAD(1)");
        ASSERT_TRUE(sign->isVisible());
        const QImage picture = window.grab().toImage();
        const QRect area = QRect(box->mapTo(&window, QPoint(0, 0)), box->size())
                               .united(QRect(sign->mapTo(&window, QPoint(0, 0)), sign->size()))
                               .intersected(picture.rect());
        const InkSpan red = SpanOf(picture, area, [](const QColor& c) {
            return c.red() > 200 && c.green() < 150 && c.blue() < 150;
        });
        // The box's frame is drawn in the text colour too: the text lies inside it.
        const int frame = box->frameWidth();
        const QRect boxArea(box->mapTo(&window, QPoint(0, 0)), box->size());
        const InkSpan blue = SpanOf(picture, boxArea.adjusted(frame, frame, -frame, -frame), [](const QColor& c) {
            return c.blue() > 200 && c.red() < 150 && c.green() < 150;
        });
        ASSERT_GT(red.count, 10) << unit;
        ASSERT_GT(blue.count, 10) << unit;
        EXPECT_LT(red.right, blue.left) << unit << ": the sign runs into the text";
        EXPECT_GE(red.left, boxArea.left() + frame) << unit;
        EXPECT_LE(blue.right, boxArea.right() - frame) << unit;
        // Whole: about as much ink as the sign drawn alone in its font.
        EXPECT_GT(red.count, InkOfSignAlone(sign->font()) * 7 / 10) << unit;
    }
}

TEST_F(BargrafTest, RowsGoIntoColumnsAndTheScrollBarAppears) {
    for (int slot = 1; slot <= 6; ++slot) Probe(slot, "TRV3D", true);
    Cycle();
    frm_Bargraf window(st());
    window.show();
    window.resize(1210, 94);  // 18150 x 1410 twips: two columns of two rows
    EXPECT_NEAR(Find(window, "POPIS(3)")->x() - Find(window, "POPIS(1)")->x(), 9065 / 15.0, 1);
    EXPECT_EQ(Find(window, "POPIS(3)")->y(), Find(window, "POPIS(1)")->y());
    EXPECT_EQ(Find(window, "POPIS(5)")->x(), Find(window, "POPIS(1)")->x());
    EXPECT_TRUE(window.ScrollBar()->isVisible());  // rows 5 and 6 fit in no column
    EXPECT_EQ(window.ScrollBar()->maximum(), 6 * 700 - 1410);
    window.resize(1815, 94);  // three columns
    EXPECT_NEAR(Find(window, "POPIS(5)")->x() - Find(window, "POPIS(1)")->x(), 2 * 9065 / 15.0, 1);
    EXPECT_EQ(Find(window, "POPIS(6)")->y(), Find(window, "POPIS(2)")->y());
    EXPECT_FALSE(window.ScrollBar()->isVisible());
}

TEST_F(BargrafTest, ClicksPickTheProbeAndRightClickAsksForTheMenu) {
    Probe(1, "TRV3D", true);
    Probe(2, "TRV3D", true);
    Cycle();
    frm_Bargraf window(st());
    window.show();
    QSignalSpy menu(&window, &frm_Bargraf::probeMenuRequested);
    QTest::mouseClick(Find(window, "hodnota(2)"), Qt::LeftButton);
    EXPECT_EQ(st().displays.SelectedProbe, 2);
    EXPECT_EQ(menu.count(), 0);
    QTest::mouseClick(Find(window, "jednotka(1)"), Qt::RightButton);
    EXPECT_EQ(st().displays.SelectedProbe, 1);
    ASSERT_EQ(menu.count(), 1);
    EXPECT_EQ(menu.at(0).at(0).toInt(), 1);
}

TEST_F(BargrafTest, ClosingOrEscapeOnlyPutsTheWindowAway) {
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    frm_Bargraf::OpenOnFirstCycle(st(), &area);
    EXPECT_TRUE(area.subWindowList().isEmpty());
    Cycle();  // the first cycle brings the window up, even without probes
    ASSERT_EQ(area.subWindowList().size(), 1);
    QMdiSubWindow* sub = area.subWindowList().first();
    EXPECT_EQ(frm_Bargraf::Open(st(), &area), sub);
    sub->close();
    EXPECT_EQ(area.subWindowList().size(), 1);
    EXPECT_TRUE(sub->isMinimized());
    sub->showNormal();
    QTest::keyClick(sub->widget(), Qt::Key_Escape);
    EXPECT_TRUE(sub->isMinimized());
    EXPECT_EQ(area.subWindowList().size(), 1);
}

}  // namespace

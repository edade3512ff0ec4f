/*
 * Drives the setup window frm_SETUP of a TempStation under Qt Test. Each fixture test loads the
 * form through MDI_hlavni and opens it with the frm_SETUP command. It then clicks, double-clicks
 * and types into the probe grid, its editors and the panel buttons, and checks the station's
 * setupGrid, the files written and the texts the recording prompt kept. FillRealisticGrid supplies
 * eight probe rows, used for the grid itself, for DIDU.CFG files written through
 * probeconfig::Lines, and for a second station's folder. Tests set st.AccessLevel before each
 * action, because editors and buttons check it when they act. The last test swaps in DialogPrompt
 * and answers Qt's real file dialog from a timer.
 */
#include "app/ui/WindowCommands.h"
#include "comm/StationAddressFile.h"
#include "common/LineFile.h"
#include "displays/ui/frm_Bargraf.h"
#include "setup/ProbeConfigFile.h"
#include "setup/ProbeGrid.h"
#include "setup/ui/SetupWindowCommands.h"
#include "setup/ui/frm_SETUP.h"
#include <QAbstractButton>
#include "shell/Station.h"
#include "shell/ui/DialogPrompt.h"
#include "shell/ui/MDI_hlavni.h"
#include "shell/ui/MyButton.h"
#include "sim/GmProbeSim.h"
#include "sim/SimServer.h"
#include "support/TempStation.h"
#include "support/ScreenContent.h"
#include "support/TwipsToPixels.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

namespace {

using testtwips::Px;

// Screenshots go to a screens folder one level above the test binary's folder, made on demand. For
// example, "frm_stav" gives .../screens/frm_stav.png.
QString ScreenFile(const QString& window) {
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../screens");
    QDir().mkpath(folder);
    return folder + u'/' + window + QStringLiteral(".png");
}

// A realistic station: a dozen probes of several kinds over UDP, serial lines and another
// station's folder.
void FillRealisticGrid(ProbeGrid& g) {
    // Each row fills the grid's columns 1 to 17 except column 11, the hidden column, which the
    // loop below gives an empty string. The two VASK rows share one connection as two channels.
    const struct {
        const char *type, *address, *normal, *alarm, *unit, *min, *max, *a1, *a2, *a3, *name,
            *config, *connection, *active, *signal, *background;
    } rows[] = {
        {"TRV4T", "1", "600", "60", "uSv/h", "0.01", "10000", "0.3", "1", "10", "Brána sever",
         "", "127.0.0.21:10001", "ANO", "Adr1 / Ano", "0"},
        {"TRV3D", "2", "600", "60", "uSv/h", "0.01", "10000", "0.3", "1", "10", "Sklad B",
         "", "RS485:3", "ANO", "Adr1 / Ne", "12"},
        {"VASK", "1", "300", "30", "uSv/h", "0.01", "1000", "0.25", "1", "5", "Komín - kanál 1",
         "TRV3T  01  05  1", "127.0.0.30:10001", "ANO", "Adr2 / Ano", "0"},
        {"VASK", "1", "300", "30", "cps", "1", "100000", "500", "1000", "5000", "Komín - kanál 2",
         "DAX2_  02  00  1", "127.0.0.30:10001", "NE", "Ne / Ne", "0"},
        {"KOB2_A", "5", "900", "90", "Bq/m3", "1", "100000", "100", "1000", "10000",
         "Aerosoly hala", "", "RS485:4", "ANO", "Adr1 / Ano", "0"},
        {"TRV4T", "7", "600", "60", "uSv/h", "0.01", "10000", "0.3", "1", "10", "Vrátnice",
         "S07 - FILE:K07", "FILE:/mnt/stanice2", "ANO", "Ne / Ano", "0"},
        {"QN_OMRA", "9", "600", "60", "uGy/h", "0.01", "1000", "0.5", "2", "20", "Meteo stožár",
         "", "127.0.0.40:10002", "ANO", "Adr1 / Ne", "0"},
        {"BLY_02", "3", "600", "60", "Bq/m3", "0.1", "100000", "50", "500", "5000", "Odběr vzduchu",
         "K1", "RS232:1", "ANO", "Adr2 / Ne", "0"},
    };
    // Rows start at 1 because row 0 holds the captions. The eight rows fill slots 1 to 8 and leave
    // the rest of the grid as it was.
    int r = 1;
    for (const auto& row : rows) {
        // The cells are laid out in grid column order, so column c takes cells[c - 1]. The empty
        // string at index 10 lands in column 11, the one the view shows zero-wide.
        const char* cells[] = {row.type, row.address, row.normal, row.alarm, row.unit, row.min,
                               row.max, row.a1, row.a2, row.a3, "", row.name, row.config,
                               row.connection, row.active, row.signal, row.background};
        // Column 0, the slot number, is never written here.
        for (int c = 1; c <= 17; ++c) g.SetCell(r, c, QString::fromUtf8(cells[c - 1]));
        ++r;
    }
}

// Members are built in declaration order, and that order matters: st reads ts.station, and main
// takes st. The main window's cycle callback only counts calls, so a test can tell whether a timer
// tick ran a measuring cycle.
struct SetupFixture : ::testing::Test {
    TempStation ts;
    Station& st = *ts.station;
    int cycles = 0;
    MDI_hlavni main{st, [this](int) { ++cycles; }};

    SetupFixture() {
        // The station clock is fixed, so time-stamped results are the same on each run. The
        // measuring test moves it on by one second to let the next tick run a cycle.
        ts.clock.Set(QDateTime(QDate(2026, 12, 11), QTime(14, 3, 27)));
        // RunCommand("frm_SETUP") and the menu actions only reach their windows once the commands
        // are registered.
        RegisterWindowCommands(main, st);
        main.resize(1280, 800);
    }
    // LoadSetupForm returns an error text, and an empty text means the form loaded.
    void Load() { ASSERT_EQ(main.LoadSetupForm(), ""); }
    // This is null before Load, so Sub, Find, Grid and the helpers built on them all need Load
    // first.
    frm_SETUP* Window() { return main.MdiArea()->findChild<frm_SETUP*>(); }
    QMdiSubWindow* Sub() { return qobject_cast<QMdiSubWindow*>(Window()->parentWidget()); }
    template <class T = QWidget>
    T* Find(const char* name) {
        // A missing control is recorded as a non-fatal failure naming it, and the helper then
        // returns null.
        T* found = Window()->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QTableView* Grid() { return Find<QTableView>("Grid1"); }
    void ShowSetup() {
        main.show();
        main.RunCommand(QStringLiteral("frm_SETUP"));
        QCoreApplication::processEvents();
    }
    void Current(int row, int column) {
        Grid()->setCurrentIndex(Grid()->model()->index(row, column));
    }
    // Cells in column 0 are hidden, and the view shows the slot numbers in its vertical header
    // instead. So a double click on column 0 goes to the centre of that header section. Any other
    // cell is first scrolled into view and clicked once, then double-clicked, as a mouse would do
    // it.
    void DoubleClick(int row, int column) {
        const QModelIndex at = Grid()->model()->index(row, column);
        if (column == 0) {  // the slot numbers are the vertical header
            QHeaderView* numbers = Grid()->verticalHeader();
            const QPoint centre(numbers->width() / 2,
                                numbers->sectionViewportPosition(row) + numbers->sectionSize(row) / 2);
            QTest::mouseDClick(numbers->viewport(), Qt::LeftButton, {}, centre);
            return;
        }
        Grid()->scrollTo(at);
        const QPoint centre = Grid()->visualRect(at).center();
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, centre);
    }
    // This reads the station's grid model, not the view, so it shows what the window actually
    // stored.
    QString Cell(int row, int column) { return st.setupGrid.Cell(row, column); }
    // Each asked text is the title and the message joined by '|'. The result is empty when nothing
    // was asked.
    QString LastMessage() { return ts.prompt.asked.isEmpty() ? QString() : ts.prompt.asked.back(); }
    // The icon comes from the separate told list; the result is nullopt when nothing was told.
    std::optional<Prompt::Icon> LastIcon() {
        if (ts.prompt.told.empty()) return std::nullopt;
        return ts.prompt.told.back().icon;
    }
    // Writes a 66-row grid of realistic rows to the named file in config form, with the given
    // timeout and period.
    void WriteCfg(const QString& name, double timeout, double period, bool active = true) {
        ProbeGrid g;
        g.SetRowCount(66);
        FillRealisticGrid(g);
        // Rows 1 to 8 are exactly the rows FillRealisticGrid fills. With active false, every one
        // of them is marked "NE".
        if (!active)
            for (int r = 1; r <= 8; ++r) g.SetCell(r, ProbeGrid::ColActive, "NE");
        ASSERT_TRUE(linefile::Write(ts.File(name), probeconfig::Lines(g, timeout, period)));
    }
};

// With no DIDU.CFG, the boxes show their defaults: timeout 1000 and period 1. Each panel button
// has a fixed position and one shared size; the expected values below are passed through Px.
TEST_F(SetupFixture, PanelGridAndBoxesAsLoadedWithoutAFile) {
    Load();
    ShowSetup();
    EXPECT_EQ(Window()->windowTitle(), "SETUP");
    EXPECT_TRUE(Sub()->isMaximized());
    const struct {
        const char* name;
        const char* text;
        int left, top;
    } panel[] = {{"Command1(5)", "&Uložit CFG", 75, 120}, {"Command1(7)", "U&ložit CFG jako", 75, 600},
                 {"Command1(2)", "&Načti CFG", 75, 1080}, {"Command1(1)", "&Zápis do sond", 75, 1560},
                 {"Command1(3)", "QN-HU16", 75, 4200},    {"Command1(4)", "QN-YK4T", 75, 4680},
                 {"Command1(6)", "E-mail", 75, 5160},     {"Command1(8)", "Xport", 75, 5640}};
    for (const auto& p : panel) {
        auto* button = Find<MyButton>(p.name);
        EXPECT_EQ(button->text(), QString::fromUtf8(p.text)) << p.name;
        EXPECT_EQ(button->pos(), QPoint(Px(p.left), Px(p.top))) << p.name;
        EXPECT_EQ(button->size(), QSize(Px(1575), Px(375))) << p.name;
    }
    EXPECT_EQ(Find<QLabel>("Label2")->text(), " DATA ");
    EXPECT_EQ(Find<QLabel>("Label1")->text(), "TIMEOUT");
    EXPECT_EQ(Find<QLabel>("Label3(0)")->text(), "[ms]");
    EXPECT_EQ(Find<QLabel>("Label3(1)")->text(), "[s]");
    EXPECT_EQ(Find<QCheckBox>("Check1")->text(), QString::fromUtf8("mód BREN"));
    // Check2 exists but stays hidden in this state.
    EXPECT_FALSE(Find<QCheckBox>("Check2")->isVisible());
    EXPECT_EQ(Find<QLineEdit>("Text2")->text(), "1000");
    EXPECT_EQ(Find<QLineEdit>("Text3")->text(), "1");
    // "&Měření" stays at the bottom of the panel.
    auto* measure = Find<MyButton>("Command1(0)");
    EXPECT_EQ(measure->text(), QString::fromUtf8("&Měření"));
    // The measuring button's y is the window height less the button height and the 75 gap, so it
    // follows the window's height rather than a fixed top.
    EXPECT_EQ(measure->y(), std::abs(Window()->height() - Px(375) - Px(75)));

    QAbstractItemModel* m = Grid()->model();
    // The grid has 66 rows: row 0 holds captions, rows 1 to 64 are slots, and row 65 has no
    // number. It has 18 columns: 0 holds the slot numbers, 1 to 17 the probe fields.
    ASSERT_EQ(m->rowCount(), 66);
    ASSERT_EQ(m->columnCount(), 18);
    // Row 0 and column 0 are the headers: they stay in sight however far the cells scroll.
    for (int c = 0; c < 18; ++c) {
        // The model keeps the captions in row 0 and also returns them as header data. So the view
        // shows them in its header while row 0 itself is hidden.
        EXPECT_EQ(m->index(0, c).data().toString(), ProbeGrid::Caption(c)) << c;
        EXPECT_EQ(m->headerData(c, Qt::Horizontal).toString(), ProbeGrid::Caption(c)) << c;
        // Column 0 is skipped because it is hidden. Its width goes to the vertical header instead,
        // as the next check shows.
        if (c > 0) EXPECT_EQ(Grid()->columnWidth(c), Px(ProbeGrid::WidthTwips(c))) << c;
    }
    EXPECT_EQ(Grid()->verticalHeader()->width(), Px(ProbeGrid::WidthTwips(0)));
    EXPECT_TRUE(Grid()->isRowHidden(0));
    EXPECT_TRUE(Grid()->isColumnHidden(0));
    EXPECT_EQ(Grid()->columnWidth(11), 0);
    // Slot numbers carry a leading blank, so slot 1 is " 1" and slot 64 is " 64".
    EXPECT_EQ(m->index(1, 0).data().toString(), " 1");
    EXPECT_EQ(m->index(64, 0).data().toString(), " 64");
    EXPECT_EQ(m->index(65, 0).data().toString(), "");
    EXPECT_EQ(m->headerData(64, Qt::Vertical).toString(), " 64");
    // Scrolling to the far corner shows that both headers stay in sight.
    Grid()->scrollTo(m->index(65, 17));
    EXPECT_TRUE(Grid()->horizontalHeader()->isVisible());
    EXPECT_TRUE(Grid()->verticalHeader()->isVisible());
    EXPECT_EQ(Grid()->currentIndex(), m->index(1, 1));
    // Cells are not edited in place; changes go through the separate editors such as Text1 and the
    // combos.
    EXPECT_FALSE(m->flags(m->index(1, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(Grid()->dragEnabled());
}

// The corner cell over the slot numbers shows the grid's cell (0, 0), " č." as loaded, and
// follows it.
TEST_F(SetupFixture, CornerCellShowsItsCaption) {
    Load();
    ShowSetup();
    ASSERT_EQ(Cell(0, 0), QStringLiteral(" č."));
    // The view's corner: its only button of its own.
    auto* corner = Grid()->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(corner, nullptr);
    ASSERT_TRUE(corner->isVisible());
    // The corner only repaints after events are processed, so the picture is grabbed after that.
    const auto picture = [&](const QString& text) {
        st.setupGrid.SetCell(0, 0, text);
        QCoreApplication::processEvents();
        return corner->grab().toImage();
    };
    const QImage captioned = picture(QStringLiteral(" č.")), other = picture(QStringLiteral(" x")),
                 empty = picture(QString());
    // Comparing the caption against an empty cell and against another text shows the corner draws
    // the cell's text, not a fixed image.
    EXPECT_NE(captioned, empty);
    EXPECT_NE(captioned, other);
    // Puts back the caption so the grid matches the loaded state.
    st.setupGrid.SetCell(0, 0, ProbeGrid::Caption(0));
}

// The grid's captions and cells show the marks above their capitals whole: the header with
// "Čas1 [s]" and a cell with "Čerpací stanice" differ from the same with "C" by all the rows
// the caron adds where the font draws it with room around it.
TEST_F(SetupFixture, CaptionsAndCellsShowTheMarksOfTheirCapitalsWhole) {
    Load();
    ShowSetup();
    const struct {
        const char* what;
        int row, column;
        const char *marked, *plain;
    } cases[] = {
        {"caption", 0, 3, "Čas1 [s]", "Cas1 [s]"},
        {"cell", 1, 12, "Čerpací stanice", "Cerpací stanice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The header draws captions, and the viewport draws cells. So the caption case grabs the
        // header, and the cell case grabs the viewport.
        QWidget* drawn = c.row == 0 ? static_cast<QWidget*>(Grid()->horizontalHeader()) : Grid()->viewport();
        const auto picture = [&](const char* text) {
            st.setupGrid.SetCell(c.row, c.column, QString::fromUtf8(text));
            QCoreApplication::processEvents();
            return drawn->grab().toImage();
        };
        const QImage marked = picture(c.marked), plain = picture(c.plain);
        // MarkRows works out from the font how many pixel rows the caron adds. The two pictures
        // must differ in exactly that many rows, no fewer.
        const int marks = screen::MarkRows(drawn->font(), QString::fromUtf8(c.marked), QString::fromUtf8(c.plain));
        ASSERT_GT(marks, 0);
        EXPECT_EQ(screen::DifferingRows(marked, plain), marks);
    }
    st.setupGrid.SetCell(0, 3, ProbeGrid::Caption(3));
}

TEST_F(SetupFixture, LongPeriodIsShownWholeAndTheBoxesOnlyLimitTyping) {
    // The file holds timeout 0 and period 300.
    WriteCfg("DIDU.CFG", 0, 300);
    Load();
    auto* period = Find<QLineEdit>("Text3");
    EXPECT_EQ(period->text(), "300");
    EXPECT_EQ(Find<QLineEdit>("Text2")->text(), "1000");  // not above 0: the floor
    period->clear();
    // Typed text is capped at two characters in the period box and four in the timeout box. The
    // loaded 300 is still shown whole.
    QTest::keyClicks(period, "12345");
    EXPECT_EQ(period->text(), "12");
    auto* timeout = Find<QLineEdit>("Text2");
    timeout->clear();
    QTest::keyClicks(timeout, "123456");
    EXPECT_EQ(timeout->text(), "1234");
}

TEST_F(SetupFixture, CloseIsRefusedAndMinimisingHides) {
    Load();
    ShowSetup();
    // Closing the sub-window is refused with an information prompt. Minimising hides it instead,
    // and the frm_SETUP command shows it again.
    Sub()->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Sub()->isVisible());
    EXPECT_EQ(LastMessage(), QString::fromUtf8("Varování|Toto okno lze zavřít pouze pomocí tlačítka 'MĚŘENÍ' !"));
    EXPECT_EQ(LastIcon(), Prompt::Icon::Information);
    EXPECT_EQ(st.status.PanelText(1), "Komunikace je vypnuta.");
    Sub()->showMinimized();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Sub()->isVisible());
    ShowSetup();
    EXPECT_TRUE(Sub()->isVisible());
}

TEST_F(SetupFixture, EditorsOpenByDoubleClickAndEnterWithinTheRights) {
    Load();
    ShowSetup();
    // Rows 3 and 4 differ only in their connection, because the rights for columns 7 and 17 depend
    // on it. At level 2 those columns open only on the FILE: row.
    st.setupGrid.SetCell(3, ProbeGrid::ColConnection, "RS485:3");
    st.setupGrid.SetCell(4, ProbeGrid::ColConnection, "FILE:/mnt/stanice2");
    const struct {
        int row, column, level;
        const char* editor;  // "" for the refusal
    } cases[] = {
        {3, 7, 2, ""},          {4, 7, 2, "Text1"},   {3, 7, 1, "Text1"},  {3, 2, 2, ""},
        {3, 2, 1, "Text1"},     {3, 1, 2, "Combo3"},  {3, 15, 2, "Combo2"}, {3, 16, 2, "Combo4"},
        {3, 12, 2, "Text1"},    {3, 14, 2, ""},       {4, 14, 2, ""},      {3, 0, 1, ""},
        {3, 17, 2, ""},         {4, 17, 2, "Text1"},
    };
    // Every case is tried twice: once by double click and once by Enter on the current cell.
    for (bool byEnter : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1,%2 level %3 %4").arg(c.row).arg(c.column).arg(c.level)
                             .arg(byEnter ? "Enter" : "double-click").toStdString());
            st.AccessLevel = c.level;
            // Clearing the list first means a refusal can only come from this case.
            ts.prompt.asked.clear();
            if (byEnter) {
                Current(c.row, c.column);
                Grid()->setFocus();
                QTest::keyClick(Grid(), Qt::Key_Return);
            } else {
                DoubleClick(c.row, c.column);
            }
            if (*c.editor) {
                EXPECT_TRUE(Find(c.editor)->isVisible());
                EXPECT_TRUE(ts.prompt.asked.isEmpty());
                QTest::keyClick(Find(c.editor), Qt::Key_Escape);
                EXPECT_FALSE(Find(c.editor)->isVisible());
                // Escape closes the editor and gives the grid back its input.
                EXPECT_TRUE(Grid()->isEnabled());
            } else {
                EXPECT_EQ(LastMessage(), QString::fromUtf8("Nastavení|Ke změně tohoto parametru nemáte oprávnění"));
                EXPECT_EQ(LastIcon(), Prompt::Icon::Information);
                // A refusal shows the message and opens no editor.
                EXPECT_FALSE(Find("Text1")->isVisible());
            }
        }
    }
}

// Worked examples: column 3 takes -5 as 9 and 14 as 12, column 4 takes 301 as 300, and column 12
// takes text as typed.
TEST_F(SetupFixture, TypedValuesGoThroughTheirRules) {
    Load();
    ShowSetup();
    st.AccessLevel = 1;
    const struct {
        int column;
        const char* typed;
        const char* cell;
    } cases[] = {{3, "-5", "9"}, {3, "14", "12"}, {4, "301", "300"}, {12, "Brana 2", "Brana 2"}};
    for (const auto& c : cases) {
        DoubleClick(2, c.column);
        auto* text1 = Find<QLineEdit>("Text1");
        ASSERT_TRUE(text1->isVisible());
        text1->clear();
        QTest::keyClicks(text1, QString::fromUtf8(c.typed));
        QTest::keyClick(text1, Qt::Key_Return);
        EXPECT_EQ(Cell(2, c.column), QString::fromUtf8(c.cell)) << c.typed;
        EXPECT_FALSE(text1->isVisible());
    }
    // Beyond 16 bits: the editor stays open and the cell keeps its text.
    DoubleClick(2, 3);
    auto* text1 = Find<QLineEdit>("Text1");
    text1->clear();
    QTest::keyClicks(text1, "40000");
    QTest::keyClick(text1, Qt::Key_Return);
    // Enter on 40000 in column 3 is not taken.
    EXPECT_TRUE(text1->isVisible());
    EXPECT_EQ(Cell(2, 3), "12");

    // A list takes its item by Enter only.
    DoubleClick(2, 16);
    auto* combo4 = Find<QComboBox>("Combo4");
    EXPECT_EQ(combo4->currentText(), "Ne / Ne");
    // Index 3 of Combo4 is "Adr1 / Ano", which Enter then writes into the cell.
    combo4->setCurrentIndex(3);
    QTest::keyClick(combo4, Qt::Key_Return);
    EXPECT_EQ(Cell(2, 16), "Adr1 / Ano");
    DoubleClick(2, 15);
    // The list opens on the cell's current value. Enter without a change writes that same value
    // back.
    EXPECT_EQ(Find<QComboBox>("Combo2")->currentText(), "NE");
    QTest::keyClick(Find<QComboBox>("Combo2"), Qt::Key_Return);
    EXPECT_EQ(Cell(2, 15), "NE");
}

// Row 5 is given a FILE: connection to a folder holding another station's DIDU.CFG.
TEST_F(SetupFixture, AddressTypedIntoAServedRowImportsFromThatStation) {
    ASSERT_TRUE(QDir(ts.dir.path()).mkpath("stanice2"));
    ProbeGrid other;
    other.SetRowCount(66);
    FillRealisticGrid(other);
    // The other station's file is written with timeout 1000 and period 5.
    ASSERT_TRUE(linefile::Write(ts.File("stanice2/DIDU.CFG"), probeconfig::Lines(other, 1000, 5)));
    Load();
    ShowSetup();
    st.AccessLevel = 1;
    st.setupGrid.SetCell(5, ProbeGrid::ColConnection, "FILE:" + ts.File("stanice2"));
    DoubleClick(5, ProbeGrid::ColAddress);
    auto* text1 = Find<QLineEdit>("Text1");
    text1->clear();
    QTest::keyClicks(text1, "3");
    QTest::keyClick(text1, Qt::Key_Return);
    // The typed 3 picks the other station's slot 3, whose own address is 1. Its type, name and
    // configuration are copied, and the configuration gets " - FILE:K03" added. The address and
    // connection stay as typed.
    EXPECT_EQ(Cell(5, ProbeGrid::ColType), "VASK");
    EXPECT_EQ(Cell(5, ProbeGrid::ColName), QString::fromUtf8("Komín - kanál 1"));
    EXPECT_EQ(Cell(5, ProbeGrid::ColConfiguration), "TRV3T  01  05  1 - FILE:K03");
    EXPECT_EQ(Cell(5, ProbeGrid::ColAddress), "3");
    EXPECT_EQ(Cell(5, ProbeGrid::ColConnection), "FILE:" + ts.File("stanice2"));
}

TEST_F(SetupFixture, DoubleClickInTheConnectionEditorAppendsTheChosenFolder) {
    Load();
    ShowSetup();
    st.AccessLevel = 1;
    DoubleClick(5, ProbeGrid::ColConnection);
    auto* text1 = Find<QLineEdit>("Text1");
    ASSERT_TRUE(text1->isVisible());
    text1->setText("FILE:");
    const QString folder = ts.File("stanice2");
    // Queued answers are used in order, one per folder dialog. The nullopt answers the second
    // double click.
    ts.prompt.files.push_back(folder);
    ts.prompt.files.push_back(std::nullopt);  // the second choice is cancelled
    for (int i = 0; i < 2; ++i) {
        QTest::mouseDClick(text1, Qt::LeftButton);
        // The cancelled second choice leaves the text as the first choice made it.
        EXPECT_EQ(text1->text(), "FILE:" + folder) << i;
    }
    QTest::keyClick(text1, Qt::Key_Return);
    EXPECT_EQ(Cell(5, ProbeGrid::ColConnection), "FILE:" + folder);
}

// A served station's folder whose name "DIDU.CFG" cannot hold ("ñ" and "漢" are not in code
// page 1250): Enter shows why in the grid's box, the editor stays open with the text, the cell
// keeps its own, and "&Uložit CFG" writes the file it wrote before.
TEST_F(SetupFixture, ConnectionToAFolderTheConfigFileCannotNameIsRefused) {
    Load();
    ShowSetup();
    st.AccessLevel = 1;
    st.setupGrid.SetCell(5, ProbeGrid::ColConnection, "RS485:3");
    // A first save gives the bytes that the refused edit must leave unchanged.
    QTest::mouseClick(Find("Command1(5)"), Qt::LeftButton);
    const QByteArray saved = ts.ReadFile("DIDU.CFG");
    ASSERT_FALSE(saved.isEmpty());

    DoubleClick(5, ProbeGrid::ColConnection);
    auto* text1 = Find<QLineEdit>("Text1");
    ASSERT_TRUE(text1->isVisible());
    text1->setText("FILE:");
    const QString folder = QString::fromUtf8("/mnt/stanice-řñ漢");
    ts.prompt.files.push_back(folder);
    QTest::mouseDClick(text1, Qt::LeftButton);
    QTest::keyClick(text1, Qt::Key_Return);
    // The message lists only ñ and 漢. ř passes because code page 1250 holds it.
    EXPECT_EQ(LastMessage(), QString::fromUtf8("Nastavení|Adresář /mnt/stanice-řñ漢 má v názvu znaky "
                                               "ñ漢, které soubor DIDU.CFG nemůže uložit. "
                                               "Zvolte jiný adresář."));
    EXPECT_TRUE(text1->isVisible());
    EXPECT_EQ(text1->text(), "FILE:" + folder);
    EXPECT_EQ(Cell(5, ProbeGrid::ColConnection), "RS485:3");
    QTest::keyClick(text1, Qt::Key_Escape);
    // Saving again after Escape writes the same bytes. This shows the refused text never reached
    // the grid.
    QTest::mouseClick(Find("Command1(5)"), Qt::LeftButton);
    EXPECT_EQ(ts.ReadFile("DIDU.CFG"), saved);
}

// The copied block spans rows 1 to 2 and columns 10 to 12, with the hidden column 11 inside it.
TEST_F(SetupFixture, BlockKeysCopyPasteAndDeleteWithTheHiddenColumnInside) {
    Load();
    ShowSetup();
    st.AccessLevel = 1;
    FillRealisticGrid(st.setupGrid);
    st.setupGrid.SetCell(1, ProbeGrid::ColHidden, "skryto");
    QAbstractItemModel* m = Grid()->model();
    Grid()->setFocus();
    Current(1, 10);
    Grid()->selectionModel()->select(QItemSelection(m->index(1, 10), m->index(2, 12)),
                                     QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(Grid(), Qt::Key_C, Qt::ControlModifier);
    // Cells are joined by tabs and rows by a newline, with no newline at the end. Row 2's hidden
    // cell copies as empty.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QString::fromUtf8("10\tskryto\tBrána sever\n10\t\tSklad B"));
    DoubleClick(20, 8);  // an editor in between does not change the copied size
    QTest::keyClick(Find("Text1"), Qt::Key_Escape);
    Current(20, 8);
    Grid()->selectionModel()->select(m->index(20, 8), QItemSelectionModel::ClearAndSelect);
    // The copied 2-by-3 block is pasted with its top-left at (20, 8), so it fills rows 20 to 21
    // and columns 8 to 10. Row 22 stays empty.
    QTest::keyClick(Grid(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Cell(20, 8), "10");
    EXPECT_EQ(Cell(20, 9), "skryto");
    EXPECT_EQ(Cell(21, 10), "Sklad B");
    EXPECT_EQ(Cell(22, 8), "");

    // Delete at level 2 on a block touching "Adresa" is refused whole.
    st.AccessLevel = 2;
    Current(1, 2);
    // The selection is given from (2, 3) back to (1, 2) and covers columns 2 and 3. Column 2 is
    // refused at level 2, so neither cell changes.
    Grid()->selectionModel()->select(QItemSelection(m->index(2, 3), m->index(1, 2)),
                                     QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(Grid(), Qt::Key_Delete);
    EXPECT_EQ(LastMessage(), QString::fromUtf8("Nastavení|Ke změně tohoto parametru nemáte oprávnění"));
    EXPECT_EQ(LastIcon(), Prompt::Icon::Information);
    EXPECT_EQ(Cell(1, 2), "1");
    st.AccessLevel = 1;
    // At level 1, the same selection is cleared in full, both corners included.
    QTest::keyClick(Grid(), Qt::Key_Delete);
    EXPECT_EQ(Cell(1, 2), "");
    EXPECT_EQ(Cell(2, 3), "");
}

TEST_F(SetupFixture, ButtonsObeyTheLevelAndReachTheirWindows) {
    Load();
    ShowSetup();
    st.AccessLevel = 3;
    QTest::mouseClick(Find("Command1(5)"), Qt::LeftButton);
    EXPECT_EQ(LastMessage(), QString::fromUtf8("Nastavení|K zápisu do CFG souboru nemáte oprávnění"));
    EXPECT_EQ(LastIcon(), Prompt::Icon::Information);
    // The queued file answers the "save as" dialog, which opens before the level is checked.
    ts.prompt.files.push_back(ts.File("KOPIE.CFG"));
    ts.prompt.asked.clear();
    QTest::mouseClick(Find("Command1(7)"), Qt::LeftButton);
    ASSERT_EQ(ts.prompt.asked.size(), 2);  // the dialog first, then the refusal
    EXPECT_EQ(ts.prompt.asked[0], QString::fromUtf8("Uložení konfigurace do souboru typu DIDU.CFG|DIDU"));
    EXPECT_FALSE(QFile::exists(ts.File("KOPIE.CFG")));
    QTest::mouseClick(Find("Command1(1)"), Qt::LeftButton);
    EXPECT_EQ(LastMessage(), QString::fromUtf8("Nastavení|Ke změně parametrů sond nemáte oprávnění"));
    EXPECT_FALSE(QFile::exists(ts.File("DIDU.CFG")));

    st.AccessLevel = 2;
    FillRealisticGrid(st.setupGrid);
    // A period of 0 is raised to 1 when saving.
    Find<QLineEdit>("Text3")->setText("0");
    QTest::mouseClick(Find("Command1(5)"), Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(ts.File("DIDU.CFG")));
    EXPECT_EQ(Find<QLineEdit>("Text3")->text(), "1");
    // Saving also hands the grid to the station's probes, as probes[1] shows.
    EXPECT_EQ(st.probes[1].Name, QString::fromUtf8("Brána sever"));
    ts.prompt.files.push_back(std::nullopt);  // "U&ložit CFG jako" cancelled: nothing written
    QTest::mouseClick(Find("Command1(7)"), Qt::LeftButton);
    // Only DIDU.CFG matches, so the cancelled "save as" wrote no file.
    EXPECT_EQ(QDir(ts.dir.path()).entryList({"*.CFG", "DIDU*"}, QDir::Files).size(), 1);
    // A save that fails is the handler's run-time error: the critical message.
    ts.prompt.files.push_back(ts.File("chybi/KOPIE.CFG"));  // a folder that is not there
    QTest::mouseClick(Find("Command1(7)"), Qt::LeftButton);
    EXPECT_TRUE(LastMessage().startsWith(QString::fromUtf8("ZOLT|Zápis do CFG souboru - ")))
        << LastMessage().toStdString();
    EXPECT_EQ(LastIcon(), Prompt::Icon::Critical);

    // The panel windows are modal: each is noted and closed while it waits.
    QStringList opened;
    for (int i : {3, 4}) {
        // A zero-delay timer fires inside the modal window's own event loop. It records the
        // window's name and closes it, so the click can return.
        QTimer::singleShot(0, [&opened] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened << modal->objectName();
                modal->close();
            }
        });
        QTest::mouseClick(Find(QStringLiteral("Command1(%1)").arg(i).toLatin1()), Qt::LeftButton);
    }
    // frm_mail is not modal, so it is looked for among the visible top-level windows after the
    // click.
    QTest::mouseClick(Find("Command1(6)"), Qt::LeftButton);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frm_mail") && w->isVisible()) opened << w->objectName();
    EXPECT_EQ(opened, (QStringList{"frm_panel", "frm_panelS", "frm_mail"}));
    EXPECT_FALSE(st.status.WarningVisible()) << st.status.WarningText().toStdString();
}

// A file picked by mistake (an archive, an image) is refused unread; the operator is told
// why, not left with a grid read from whatever the file held.
TEST_F(SetupFixture, LoadButtonTellsWhyAFileAboveOneMiBIsNotLoaded) {
    Load();
    ShowSetup();
    WriteCfg("VELKY.CFG", 700, 6);
    {
        QFile f(ts.File("VELKY.CFG"));
        ASSERT_TRUE(f.open(QIODevice::Append));
        ASSERT_TRUE(f.write(QByteArray(probeconfig::LargestStationFile, 'x')));
    }
    ts.prompt.files.push_back(ts.File("VELKY.CFG"));
    QTest::mouseClick(Find("Command1(2)"), Qt::LeftButton);
    EXPECT_EQ(LastMessage(), QString::fromUtf8("ZOLT|Zápis do CFG souboru - Soubor ") + ts.File("VELKY.CFG") +
                                 QString::fromUtf8(" je větší než 1 MiB, takový soubor stanice nepíše"));
    EXPECT_EQ(LastIcon(), Prompt::Icon::Critical);
    EXPECT_NE(Cell(1, ProbeGrid::ColName), QString::fromUtf8("Brána sever"));
}

TEST_F(SetupFixture, MeasuringPutsTheWindowAwayAndTheNextTickMeasures) {
    WriteCfg("DIDU.CFG", 1000, 1, false);  // nobody is asked for a code
    Load();
    main.show();
    main.RunCommand(QStringLiteral("frm_Bargraf"));
    // The setup command as the menu runs it: paused, menus locked.
    st.AccessLevel = 1;
    main.ApplyAccessRights();
    main.findChild<QAction*>("m111")->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(st.cycle.CyclePaused);
    EXPECT_TRUE(Sub()->isVisible());
    // Checking and enabling these menu entries, and setting the device code and BarRowLoaded by
    // hand, gives "&Měření" state to reset. The checks after the click look for those resets.
    main.findChild<QAction*>("m2(0)")->setChecked(true);
    main.findChild<QAction*>("m2(3)")->setEnabled(true);
    st.probes[1].DeviceCode = "TRV4T v 2.1";
    st.cycle.BarRowLoaded.fill(false);
    // A tick while paused runs no cycle.
    main.LongTimer1().FireTimer();
    EXPECT_EQ(cycles, 0);  // paused

    QTest::mouseClick(Find("Command1(0)"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Sub()->isVisible());
    EXPECT_FALSE(st.cycle.CyclePaused);
    EXPECT_EQ(st.probes[1].DeviceCode, "?");  // not on a reachable link: keeps "?"
    EXPECT_FALSE(main.findChild<QAction*>("m2(0)")->isChecked());
    EXPECT_FALSE(main.findChild<QAction*>("m2(3)")->isEnabled());
    EXPECT_TRUE(main.findChild<QAction*>("m111")->isEnabled());  // menus unlocked
    QMdiSubWindow* bar = nullptr;
    for (QMdiSubWindow* w : main.MdiArea()->subWindowList())
        if (w->widget()->objectName() == "frm_Bargraf") bar = w;
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(bar->isMinimized());
    EXPECT_TRUE(st.cycle.BarRowLoaded[1]);  // its rows laid out again
    EXPECT_TRUE(st.cycle.BarRowLoaded[8]);
    // One second later on the station's clock, the next tick runs exactly one cycle.
    ts.clock.Set(QDateTime(QDate(2026, 12, 11), QTime(14, 3, 28)));
    main.LongTimer1().FireTimer();
    EXPECT_EQ(cycles, 1);
}

TEST_F(SetupFixture, WriteButtonRunsWithTheWindowLockedAndShowsTheStatusWindow) {
    sim::SimServer server;
    auto* udp = server.addUdpLine(QStringLiteral("127.0.0.5"));
    ASSERT_NE(udp, nullptr);
    auto* probe = static_cast<sim::Trv3dProbe*>(udp->addDevice(std::make_unique<sim::Trv3dProbe>(2)));
    ts.WriteFile("IP_adresa_S.ini", "127.0.0.1\r\n0\r\n");  // the station's own loopback address
    stationaddress::LoadOrCreate(st);
    Load();
    ShowSetup();
    st.AccessLevel = 2;
    // The answer timeout is 300, which keeps each exchange with the simulated probe short.
    st.comm.AnswerTimeout = 300;
    FillRealisticGrid(st.setupGrid);
    for (int r = 1; r <= 8; ++r) st.setupGrid.SetCell(r, ProbeGrid::ColActive, r == 2 ? "ANO" : "NE");
    st.setupGrid.SetCell(3, ProbeGrid::ColType, "");
    st.setupGrid.SetCell(4, ProbeGrid::ColType, "");
    // Row 2's connection is pointed at the simulated line's port.
    st.setupGrid.SetCell(2, ProbeGrid::ColConnection, QStringLiteral("127.0.0.5:%1").arg(udp->port()));
    bool lockedDuringRun = false;
    bool statusShown = false;
    // Queued: the status window renders the mark first; the check runs in the half-second wait.
    QObject::connect(&Window()->WriteStatus(), &ProbeWriteStatus::markChanged, Window(), [&] {
        // This runs while the write is still in progress, so it sees the grid and the measuring
        // button locked.
        lockedDuringRun = !Grid()->isEnabled() && !Find("Command1(0)")->isEnabled();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frm_stav" && w->isVisible()) {
                statusShown = true;
                EXPECT_EQ(w->size(), QSize(Px(4920), Px(3090)));
                EXPECT_TRUE(w->findChild<QWidget*>("Image1(5)")->isVisible());
                EXPECT_FALSE(w->findChild<QWidget*>("Image1(0)")->isVisible());
                EXPECT_TRUE(w->findChild<QWidget*>("Image1(1)")->isVisible());
                EXPECT_TRUE(w->findChild<QWidget*>("Image1(6)")->isVisible());
                w->grab().save(ScreenFile("frm_stav"));
                screen::ExpectControlsShown(w);  // the marks and the labels beside them
            }
    }, Qt::QueuedConnection);
    // The station's waits run on its clock: it follows the real one here.
    QTimer clockDriver;
    // Each real 10 ms moves the station's clock by 10, so the station's waits end in about real
    // time.
    QObject::connect(&clockDriver, &QTimer::timeout, [this] { ts.clock.Advance(10); });
    clockDriver.start(10);
    // The click returns only when the write run has ended. The timer and the queued handler still
    // run inside it, because the run's waits process events.
    QTest::mouseClick(Find("Command1(1)"), Qt::LeftButton);
    clockDriver.stop();
    EXPECT_TRUE(lockedDuringRun);
    EXPECT_TRUE(statusShown);
    EXPECT_TRUE(Grid()->isEnabled());
    EXPECT_EQ(probe->limit, 0);  // 0.3 rounds to 0
    // The offset 12 comes from row 2's last column in the realistic grid.
    EXPECT_EQ(probe->offset, 12);
    EXPECT_EQ(LastMessage(), QString::fromUtf8("ZOLT|Parametry jsou zapsány do sond."));
    EXPECT_EQ(LastIcon(), Prompt::Icon::Information);
}

TEST_F(SetupFixture, RendersFilledWithRealisticData) {
    WriteCfg("DIDU.CFG", 1500, 10);
    Load();
    ShowSetup();
    // The window is given a fixed size, so the saved picture is the same on each run.
    main.resize(Px(18195) + 40, Px(9435) + 120);
    Sub()->showNormal();
    Sub()->resize(Px(18195), Px(9435));
    QCoreApplication::processEvents();
    const QImage image = Window()->grab().toImage();
    EXPECT_EQ(image.size(), Window()->size());
    EXPECT_TRUE(image.save(ScreenFile("frm_SETUP")));
    screen::ExpectControlsShown(Window());
    EXPECT_TRUE(screen::ShowsText(image, Window(), Grid()));
}

// Answers the next file dialog from inside its own loop: it waits until the dialog is the
// modal window, then types the name and presses Enter, or cancels. Whatever is still modal
// after that (a dialog that did not take the name, a message in its place) is closed and
// counted as a failure, so that no road leaves the test waiting for a hand that never comes.
class FileDialogAnswer {
public:
    // Polling starts at once, every 20 ms, so the object must exist before the click that opens
    // the dialog.
    explicit FileDialogAnswer(QString typed) : typed_(std::move(typed)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start(20);
    }
    // Anything still modal when the answer goes out of scope is closed. This keeps a stray dialog
    // from blocking the tests that follow.
    ~FileDialogAnswer() {
        timer_.stop();
        CloseModals();
    }
    FileDialogAnswer(const FileDialogAnswer&) = delete;
    FileDialogAnswer& operator=(const FileDialogAnswer&) = delete;

    QString title;    // the dialog's title, empty when none came
    QString failure;  // empty when the dialog was answered as asked

private:
    // The first modal seen must be a QFileDialog and is answered once. Any modal that appears
    // after that counts as a failure.
    void Look() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (answered_) return Fail(QStringLiteral("still open after the answer: ") + modal->windowTitle());
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog) return Fail(QStringLiteral("another window instead: ") + modal->windowTitle());
        answered_ = true;
        title = dialog->windowTitle();
        // An empty typed name means the dialog is cancelled.
        if (typed_.isEmpty()) return dialog->reject();
        // Type and Enter need the dialog's name box; if it is not found, the answer fails.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) return Fail(QStringLiteral("no file name box"));
        name->setText(typed_);
        // Pressed outside this slot: a message the dialog opens on Enter runs its own loop,
        // and a timer does not fire again while its slot still runs.
        QTimer::singleShot(0, name, [name] { QTest::keyClick(name, Qt::Key_Return); });
    }
    void Fail(const QString& why) {
        if (failure.isEmpty()) failure = why;
        CloseModals();
    }
    // At most ten passes, so a window that does not close cannot keep this looping. Dialogs are
    // rejected; other windows are closed.
    static void CloseModals() {
        for (int i = 0; i < 10; ++i) {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
            else modal->close();
        }
    }

    QString typed_;
    // This is set at the first dialog, so any later modal counts as a failure.
    bool answered_ = false;
    QTimer timer_;
};

// The real prompt with Qt's own file dialog, driven as an operator would.
TEST(SetupFileDialog, LoadButtonTakesTheFileChosenInTheDialog) {
    QTemporaryDir dir;
    ManualClock clock(QDateTime(QDate(2026, 12, 11), QTime(14, 3, 27)));
    DialogPrompt prompt;
    Station st(dir.path(), clock, prompt);
    MDI_hlavni main(st, [](int) {});
    // The prompt's dialogs are opened over the main window as their parent.
    prompt.SetParent(&main);
    RegisterWindowCommands(main, st);
    ASSERT_EQ(main.LoadSetupForm(), "");
    ProbeGrid g;
    g.SetRowCount(66);
    FillRealisticGrid(g);
    const QString file = QDir(dir.path()).filePath("JINA.CFG");
    ASSERT_TRUE(linefile::Write(file, probeconfig::Lines(g, 700, 6)));
    auto* window = main.MdiArea()->findChild<frm_SETUP*>();

    {
        // An empty name cancels the dialog. The grid keeps its cells, as the check after this
        // block shows.
        FileDialogAnswer cancel{QString()};
        window->ClickButton(2);
        EXPECT_TRUE(cancel.failure.isEmpty()) << cancel.failure.toStdString();
        EXPECT_EQ(cancel.title, QString::fromUtf8("Načtení souboru DIDU.CFG"));
    }
    EXPECT_NE(st.setupGrid.Cell(1, ProbeGrid::ColName), QString::fromUtf8("Brána sever"));

    {
        FileDialogAnswer choose{file};
        window->ClickButton(2);
        EXPECT_TRUE(choose.failure.isEmpty()) << choose.failure.toStdString();
        EXPECT_EQ(choose.title, QString::fromUtf8("Načtení souboru DIDU.CFG"));
    }
    EXPECT_EQ(st.setupGrid.Cell(1, ProbeGrid::ColName), QString::fromUtf8("Brána sever"));
    // The file's timeout 700 and period 6 reach the boxes along with the grid.
    EXPECT_EQ(window->findChild<QLineEdit*>("Text2")->text(), "700");
    EXPECT_EQ(window->findChild<QLineEdit*>("Text3")->text(), "6");
}

}  // namespace

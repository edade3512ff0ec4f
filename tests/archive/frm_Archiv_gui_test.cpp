/*
 * Drives the archive windows through their widgets, the way an operator would. The fixture shows
 * an MDI area at 1280 x 800 and places ArchiveWindows in it. Save questions go to a queue of
 * scripted answers, and printing goes to a PDF file. The tests write records into per-probe,
 * per-year database files and run the query dialog, frm_Main, which opens frm_Archiv with a data
 * grid and a graph. They then check frame positions and sizes converted from twips, grid text,
 * captions, toolbar actions, clipboard keys, export, the real save dialog and the generator
 * window. Windows that close are deleted later, so tests flush deferred deletes and watch them
 * through QPointer. Screenshots go as PNG files under ZOLT_SCREENS_DIR.
 */
#include "archive/ArchiveDbFiles.h"
#include "archive/ArchiveTestSupport.h"
#include "archive/ScriptedPrinters.h"
#include "archive/TestArchiveGenerator.h"
#include "archive/ui/ArchiveWindows.h"
#include "archive/ui/ChartComponent.h"
#include "archive/ui/frm_Archiv.h"
#include "archive/ui/frm_Main.h"
#include "archive/ui/frm_TAMBO.h"
#include "shell/ui/MDI_hlavni.h"
#include "shell/ui/MyButton.h"
#include "support/ScreenContent.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>
#include <functional>
#include <map>

using namespace archivetest;

namespace {
// Converts twips to pixels at 15 twips per pixel with truncating division: 8550 gives 570, 2265
// gives 151.
int Px(int twips) { return twips / 15; }

// Makes the screenshot folder if needed and saves the widget's grab; whether the save succeeds is
// not checked.
void SaveScreen(QWidget* w, const QString& name) {
    QDir().mkpath(QStringLiteral(ZOLT_SCREENS_DIR));
    w->grab().save(QStringLiteral(ZOLT_SCREENS_DIR "/") + name + QStringLiteral(".png"));
}

class ArchiveWindowTest : public ::testing::Test {
protected:
    // The area is shown first so that sub-windows opened in it get real geometry and visibility.
    void SetUp() override {
        area.resize(1280, 800);
        area.show();
        // The area is the parent of the windows and so owns them.
        windows = new ArchiveWindows(st(), &area);
        // Records every save request and answers with the next queued reply; an empty queue
        // answers with no file, the same as a cancelled dialog.
        windows->AskSave = [this](const SaveFileRequest& request) {
            asked.push_back(request);
            if (saveAnswers.empty()) return std::optional<QString>();
            const std::optional<QString> answer = saveAnswers.front();
            saveAnswers.pop_front();
            return answer;
        };
        windows->Printers = &printers;
    }
    Station& st() { return *ts.station; }
    void Probe(int slot, const char* type, const char* name, const char* unit) {
        ProbeRecord& p = st().probes[slot];
        p.Type = type;
        // Name and unit are decoded as UTF-8 because callers pass Czech letters in narrow
        // literals.
        p.Name = QString::fromUtf8(name);
        p.Unit = QString::fromUtf8(unit);
    }
    // Three probes of three block kinds, recorded over the turn of the year.
    void FillThreeProbes() {
        Probe(1, "TRV3D", "Gama Brána", "uSv/h");
        Probe(2, "KORVIN", "Radon Sklep", "Bq/m3");
        Probe(3, "GELMA", "Průtok Komín", "m3/h");
        // Alarm levels of probe 1, drawn as the three limit lines when a query asks for limits.
        st().probes[1].Alarm1 = 300;
        st().probes[1].Alarm2 = 500;
        st().probes[1].Alarm3 = 1000;
        const QString root = ts.dir.path();
        // Probe 1 and probe 2 each have records on both sides of New Year, in separate 2025 and
        // 2026 files, so one query must read both files per probe.
        StoreRecords(archivefiles::DbFile(root, 1, 2025),
                     {{At(2025, 12, 31, 12, 0), 12000}, {At(2025, 12, 31, 18, 0), 18000}});
        StoreRecords(archivefiles::DbFile(root, 1, 2026),
                     {{At(2026, 1, 1, 0, 0), 30000}, {At(2026, 1, 1, 6, 0), 12000}});
        StoreRecords(archivefiles::DbFile(root, 2, 2025),
                     {{At(2025, 12, 31, 12, 0), 3000, 600, 10, 12.5, 81}});
        StoreRecords(archivefiles::DbFile(root, 2, 2026),
                     {{At(2026, 1, 1, 0, 0), 4200, 600, 10, 11.0, 85}, {At(2026, 1, 1, 6, 0), 3600, 600, 10, 10.5, 86}});
        // The third probe-3 record carries an extra 0, the record whose value the grid later
        // leaves blank.
        StoreRecords(archivefiles::DbFile(root, 3, 2026), {{At(2026, 1, 1, 1, 0), 6000}, {At(2026, 1, 1, 2, 0), 6600},
                                                           {At(2026, 1, 1, 3, 0), 7200, 0}});
    }
    // Opens the query dialog, sets its range and the two check boxes, ticks exactly the rows whose
    // slot (row + 1) is listed, and runs the query. The default range, 31 Dec 2025 00:00 to 1 Jan
    // 2026 12:00, covers every record FillThreeProbes stores. The dialog stays open and is
    // returned.
    frm_Main* Query(std::vector<int> ticked, bool limits = false, bool byUnit = false,
                    QDateTime from = At(2025, 12, 31, 0, 0), QDateTime to = At(2026, 1, 1, 12, 0)) {
        frm_Main* dialog = windows->OpenQuery();
        dialog->DTPicker1[0]->setDateTime(from);
        dialog->DTPicker1[1]->setDateTime(to);
        dialog->Check1->setChecked(limits);
        dialog->Check2->setChecked(byUnit);
        for (int row = 0; row < dialog->seznam->count(); ++row)
            dialog->seznam->item(row)->setCheckState(
                std::find(ticked.begin(), ticked.end(), row + 1) != ticked.end() ? Qt::Checked : Qt::Unchecked);
        QTest::mouseClick(dialog->Command1, Qt::LeftButton);
        return dialog;
    }
    // Counts only frames whose widget is named "frm_Archiv"; a closed window still counts until
    // Settle deletes it.
    int ArchiveWindowCount() {
        int n = 0;
        for (QMdiSubWindow* w : area.subWindowList())
            if (w->widget() && w->widget()->objectName() == "frm_Archiv") ++n;
        return n;
    }
    QAction* Tool(frm_Archiv* a, const char* key) { return a->Toolbar1->findChild<QAction*>(key); }
    // Delivers pending deleteLater calls so closed windows are really destroyed and the QPointers
    // watching them become null.
    void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // ts comes first because printers is built from ts.File in declaration order.
    TempStation ts;
    QMdiArea area;
    ArchiveWindows* windows = nullptr;
    std::vector<SaveFileRequest> asked;
    std::deque<std::optional<QString>> saveAnswers;
    ScriptedPrinters printers{ts.File("print.pdf")};
};

TEST_F(ArchiveWindowTest, AQueryOverTheTurnOfTheYearShowsItsGridCaptionsAndGraph) {
    FillThreeProbes();
    frm_Main* dialog = Query({1, 2, 3});
    QMdiSubWindow* dialogFrame = qobject_cast<QMdiSubWindow*>(dialog->parentWidget());
    ASSERT_TRUE(dialogFrame);
    // Each form at its place, with its design size inside the window's frame.
    EXPECT_EQ(dialogFrame->pos(), QPoint(0, 0));
    // 8550 x 6150 twips is 570 x 410 pixels.
    EXPECT_EQ(dialog->size(), QSize(Px(8550), Px(6150)));
    // The operator changes only the height: the form keeps its design width.
    dialogFrame->resize(dialogFrame->width() + 50, dialogFrame->height() + 40);
    EXPECT_EQ(dialog->size(), QSize(Px(8550), Px(6150) + 40));

    QPointer<frm_Archiv> archive = windows->Archive();
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->windowTitle(), "Výpis záznamů z archivu dat");
    // 60 and 450 twips place the frame at (4, 30).
    EXPECT_EQ(archive->parentWidget()->pos(), QPoint(Px(60), Px(450)));
    EXPECT_EQ(archive->size(), QSize(Px(12690), Px(5130)));
    ASSERT_EQ(archive->TabStrip1->count(), 2);
    EXPECT_EQ(archive->TabStrip1->tabText(0), "Data ");
    EXPECT_EQ(archive->TabStrip1->tabText(1), "Graf");
    EXPECT_TRUE(archive->Picture1->isVisible());
    EXPECT_FALSE(archive->Picture2->isVisible());

    // The grid shows exactly what the query wrote: 4 + 6 + 4 columns, 4 record rows.
    const ArchiveGrid& grid = st().archive.Grid;
    // The model mirrors st().archive.Grid minus its header row: grid row r is model row r - 1, and
    // grid row 0 supplies the header texts.
    QAbstractItemModel* model = archive->Grid1->model();
    ASSERT_EQ(model->columnCount(), 14);
    ASSERT_EQ(model->rowCount(), 4);  // the longest block: 4 rows, and no empty one below
    for (int c = 0; c < 14; ++c) {
        EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString(), grid.Text(0, c));
        for (int r = 1; r < grid.Rows(); ++r) EXPECT_EQ(model->index(r - 1, c).data().toString(), grid.Text(r, c));
    }
    const QStringList headers{"č.", "Datum a čas", " EDP [uSv/h]", "t [s]", "č.", "Datum a čas", " av [Bq/m3]",
                              "T [°C]", "H [%]", "t [s]", "č.", "Datum a čas", "Průtok [m3/h]", "t [s]"};
    for (int c = 0; c < 14; ++c) EXPECT_EQ(grid.Text(0, c), headers[c]) << c;
    EXPECT_EQ(grid.Text(1, 1), "31.12.2025 12:00:00");
    EXPECT_EQ(grid.Text(3, 1), "01.01.2026 00:00:00");
    // Stored values turn into shown ones in the same proportion: 30000 shows "0.500" here, as
    // 12000 and 18000 show "0.200" and "0.300" in the clipboard test.
    EXPECT_EQ(grid.Text(3, 2), "0.500");
    EXPECT_EQ(grid.Text(2, 7), "11");
    EXPECT_EQ(grid.Text(2, 8), "85");
    EXPECT_EQ(grid.Text(3, 12), "");  // a flow record without measuring time shows no value

    // One caption over each block, following the columns as drawn.
    ASSERT_EQ(archive->Label1.size(), 4u);
    const QStringList names{"Gama Brána", "Radon Sklep", "Průtok Komín"};
    const int firstCols[] = {0, 4, 10};
    QHeaderView* header = archive->Grid1->horizontalHeader();
    for (int k = 1; k <= 3; ++k) {
        QLabel* label = archive->Label1[std::size_t(k)];
        EXPECT_EQ(label->objectName(), QStringLiteral("Label1(%1)").arg(k));
        EXPECT_EQ(label->text(), names[k - 1]);
        // Each caption sits over its block's first column, whose left edge is the section position
        // in the viewport plus the grid frame.
        EXPECT_EQ(label->x(), header->sectionViewportPosition(firstCols[k - 1]) + archive->Grid1->frameWidth());
    }
    SaveScreen(archive->parentWidget(), "frm_Archiv");
    screen::ExpectControlsShown(archive->parentWidget());
    EXPECT_TRUE(screen::ShowsText(archive->parentWidget()->grab().toImage(), archive->parentWidget(), archive->Grid1));
    // Scrolled fully right, caption 3 must still follow column 10, so the captions move with the
    // scroll bar.
    archive->Grid1->horizontalScrollBar()->setValue(archive->Grid1->horizontalScrollBar()->maximum());
    EXPECT_EQ(archive->Label1[3]->x(), header->sectionViewportPosition(10) + archive->Grid1->frameWidth());
    archive->Grid1->horizontalScrollBar()->setValue(0);

    QTest::mouseClick(archive->TabStrip1, Qt::LeftButton, {}, archive->TabStrip1->tabRect(1).center());
    EXPECT_FALSE(archive->Picture1->isVisible());
    EXPECT_TRUE(archive->Picture2->isVisible());
    EXPECT_EQ(archive->ecGraph1->DataSetCount(), 3);
    SaveScreen(archive->parentWidget(), "frm_Archiv_Graf");
    {
        const QImage picture = archive->parentWidget()->grab().toImage();
        const QRect chart = screen::AreaOf(archive->parentWidget(), archive->ecGraph1);
        // Each data set's pen colour must show up in more than five pixels of the chart area, so
        // every series is really drawn.
        for (int n = 1; n <= archive->ecGraph1->DataSetCount(); ++n)
            EXPECT_GT(screen::PixelsOf(picture, chart, archive->ecGraph1->DataSet(n)->pen().color(), 30), 5) << n;
    }
    SaveScreen(dialogFrame, "frm_Main");
    screen::ExpectControlsShown(dialogFrame);

    // The next query replaces the window; Esc closes it.
    Query({1});
    // The replaced window is only deleted after deferred deletes run, so Settle comes before the
    // QPointer is checked.
    Settle();
    EXPECT_TRUE(archive.isNull());
    EXPECT_EQ(ArchiveWindowCount(), 1);
    archive = windows->Archive();
    archive->Grid1->setFocus();
    QTest::keyClick(archive->Grid1, Qt::Key_Escape);
    Settle();
    EXPECT_TRUE(archive.isNull());
    EXPECT_EQ(ArchiveWindowCount(), 0);
}

// The new window is there as soon as the query starts, its grid hidden and unread while the
// rows come in; the result then fills that very window.
TEST_F(ArchiveWindowTest, TheWindowAppearsAsTheQueryStartsWithItsGridHidden) {
    FillThreeProbes();
    Query({1});
    QPointer<frm_Archiv> earlier = windows->Archive();
    frm_Main* dialog = windows->OpenQuery();
    QPointer<frm_Archiv> filling;
    int shown = 0;
    bool gridHidden = false;
    // Looks at the screen the moment the query starts: exactly one archive window may be visible,
    // and it must be a new one with its grid hidden and no model set yet.
    QObject::connect(dialog, &frm_Main::queryStarting, [&] {
        for (QMdiSubWindow* w : area.subWindowList())
            if (auto* a = qobject_cast<frm_Archiv*>(w->widget()); a && w->isVisible()) {
                ++shown;
                filling = a;
            }
        gridHidden = filling && filling->isVisible() && filling->Grid1->isHidden() && !filling->Grid1->model();
    });
    QTest::mouseClick(dialog->Command1, Qt::LeftButton);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(gridHidden);
    ASSERT_TRUE(filling);
    EXPECT_NE(filling, earlier);
    // Only after deferred deletes is the earlier window gone; the window that was shown while
    // filling is the one the query's result lands in.
    Settle();
    EXPECT_TRUE(earlier.isNull());
    EXPECT_EQ(windows->Archive(), filling.data());
    EXPECT_TRUE(filling->Grid1->isVisible());
    EXPECT_EQ(filling->Grid1->model()->rowCount(), 4);
}

// The frames the forms have: none offers a minimise box; the import and the generator
// keep their size.
TEST_F(ArchiveWindowTest, WindowsHaveTheirFormsFrames) {
    FillThreeProbes();
    Query({1});
    // fixed means the frame's minimum and maximum sizes are equal, so it cannot be resized.
    struct Case {
        const char* name;
        QMdiSubWindow* frame;
        bool maximise, fixed;
    } cases[] = {
        {"frm_Main", qobject_cast<QMdiSubWindow*>(windows->Query()->parentWidget()), false, false},
        {"frm_Archiv", qobject_cast<QMdiSubWindow*>(windows->Archive()->parentWidget()), true, false},
        {"frm_QN2000", windows->OpenImport(), false, true},
        {"frm_TAMBO", windows->OpenGenerator(), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.frame);
        EXPECT_FALSE(c.frame->windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_EQ(bool(c.frame->windowFlags() & Qt::WindowMaximizeButtonHint), c.maximise);
        EXPECT_TRUE(c.frame->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_EQ(c.frame->minimumSize() == c.frame->maximumSize(), c.fixed);
    }
}

// Chosen again while another window covers it, each window comes to the front with the
// keyboard, also from minimised.
TEST_F(ArchiveWindowTest, AWindowChosenAgainComesToTheFront) {
    const std::function<QMdiSubWindow*()> choose[] = {
        [this] { return qobject_cast<QMdiSubWindow*>(windows->OpenQuery()->parentWidget()); },
        [this] { return windows->OpenImport(); },
        [this] { return windows->OpenGenerator(); },
    };
    // A large window covering almost the whole area hides each chosen window, and is raised and
    // activated before every second call.
    QMdiSubWindow* other = area.addSubWindow(new QWidget);
    other->setGeometry(0, 0, 1200, 780);
    for (const auto& open : choose) {
        for (bool minimised : {false, true}) {
            QMdiSubWindow* window = open();
            ASSERT_TRUE(window);
            SCOPED_TRACE(window->widget()->objectName().toStdString() + (minimised ? " minimised" : ""));
            if (minimised) window->showMinimized();
            other->show();
            area.setActiveSubWindow(other);
            other->raise();
            QApplication::processEvents();
            ASSERT_NE(area.activeSubWindow(), window);
            // Choosing again must return the same frame, not a new one.
            EXPECT_EQ(open(), window);
            // Activation and restoring are settled by the event loop before the checks run.
            QApplication::processEvents();
            EXPECT_EQ(area.activeSubWindow(), window);
            EXPECT_FALSE(window->isMinimized());
            EXPECT_EQ(area.subWindowList(QMdiArea::StackingOrder).constLast(), window);
        }
    }
}

TEST_F(ArchiveWindowTest, GridKeysWorkInTheGridItself) {
    FillThreeProbes();
    Query({1});
    frm_Archiv* archive = windows->Archive();
    QTableView* grid = archive->Grid1;
    QAbstractItemModel* model = grid->model();
    grid->setFocus();
    grid->setCurrentIndex(model->index(0, 1));
    // Selects rows 0 to 1, columns 1 to 2, with (0, 1) as the current cell.
    grid->selectionModel()->select(QItemSelection(model->index(0, 1), model->index(1, 2)),
                                   QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    // Each row is copied as tab-separated cells with CRLF after every row, including the last.
    EXPECT_EQ(QApplication::clipboard()->text(), "31.12.2025 12:00:00\t0.200\r\n31.12.2025 18:00:00\t0.300\r\n");

    // Shift+Delete empties only the selected cells; (2, 2), outside the selection, keeps "0.500".
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(model->index(0, 1).data().toString(), "");
    EXPECT_EQ(model->index(1, 2).data().toString(), "");
    EXPECT_EQ(model->index(2, 2).data().toString(), "0.500");

    // Pasting starts at the current cell: "x" and "y" fill row 0, "z" goes below "x", and the
    // current cell ends on the last pasted cell, (1, 1).
    QApplication::clipboard()->setText("x\ty\r\nz");
    grid->setCurrentIndex(model->index(0, 1));
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(model->index(0, 1).data().toString(), "x");
    EXPECT_EQ(model->index(0, 2).data().toString(), "y");
    EXPECT_EQ(model->index(1, 1).data().toString(), "z");
    EXPECT_EQ(grid->currentIndex(), model->index(1, 1));
}

// The user drags a selection with the mouse from one cell to another.
void DragSelect(QTableView* grid, const QModelIndex& from, const QModelIndex& to) {
    QWidget* port = grid->viewport();
    const QPoint begin = grid->visualRect(from).center();
    const QPoint end = grid->visualRect(to).center();
    QTest::mousePress(port, Qt::LeftButton, {}, begin);
    // The move is sent by hand so that it carries the held left button, which is what makes the
    // view extend the selection.
    QMouseEvent move(QEvent::MouseMove, QPointF(end), port->mapToGlobal(QPointF(end)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &move);
    QTest::mouseRelease(port, Qt::LeftButton, {}, end);
}

// Ctrl+V pastes from the cell where the selection began, not from the end the mouse or the
// Shift keys moved to (which the view makes its current cell).
TEST_F(ArchiveWindowTest, PasteStartsWhereTheSelectionBegan) {
    FillThreeProbes();
    Query({1});
    QTableView* grid = windows->Archive()->Grid1;
    QAbstractItemModel* model = grid->model();
    ASSERT_EQ(model->rowCount(), 4);
    ASSERT_EQ(model->columnCount(), 4);
    grid->setFocus();
    struct Case {
        const char* how;
        std::function<void()> select;
        QPoint began;  // column, row of the view
    } cases[] = {
        {"mouse, down and right", [&] { DragSelect(grid, model->index(0, 1), model->index(1, 2)); }, {1, 0}},
        {"mouse, up and left", [&] { DragSelect(grid, model->index(2, 2), model->index(1, 1)); }, {2, 2}},
        {"Shift, down and right",
         [&] {
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(model->index(0, 1)).center());
             QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
             QTest::keyClick(grid, Qt::Key_Right, Qt::ShiftModifier);
         },
         {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Each case starts from an empty grid (select all, Delete), so afterwards only pasted
        // cells hold text.
        grid->setCurrentIndex(model->index(0, 0));
        grid->selectAll();
        QTest::keyClick(grid, Qt::Key_Delete);
        c.select();
        ASSERT_EQ(grid->selectionModel()->selectedIndexes().size(), 4);  // a 2 x 2 block
        // The view's current cell is the moved end, so pasting from it would land elsewhere; this
        // is what the test guards against.
        ASSERT_NE(grid->currentIndex(), model->index(c.began.y(), c.began.x()));  // the moved end

        QApplication::clipboard()->setText("x\ty\r\nz\tw");
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        const QPoint b = c.began;
        const std::map<std::pair<int, int>, QString> pasted{
            {{b.y(), b.x()}, "x"}, {{b.y(), b.x() + 1}, "y"}, {{b.y() + 1, b.x()}, "z"}, {{b.y() + 1, b.x() + 1}, "w"}};
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col) {
                const auto it = pasted.find({r, col});
                EXPECT_EQ(model->index(r, col).data().toString(), it == pasted.end() ? QString() : it->second)
                    << "row " << r << ", column " << col;
            }
        EXPECT_EQ(grid->currentIndex(), model->index(b.y() + 1, b.x() + 1));  // where the text ended
    }
}

TEST_F(ArchiveWindowTest, ToolbarScalesRedrawsCopiesSavesAndPrints) {
    FillThreeProbes();
    // Limits are on, so the alarm lines are drawn as well.
    frm_Main* dialog = Query({1}, true);
    frm_Archiv* archive = windows->Archive();
    ArchiveState& a = st().archive;
    EXPECT_EQ(archive->ecGraph1->DataSetCount(), 4);  // the series and three limit lines
    EXPECT_EQ(a.GraphYMax, 1000);

    // The scale doubles and halves: 1000 with UP gives 2000, then DOWN twice gives 1000 and 500.
    Tool(archive, "UP")->trigger();
    EXPECT_EQ(a.GraphYMax, 2000);
    EXPECT_EQ(archive->ecGraph1->yAxis->range(), QCPRange(0, 2000));
    Tool(archive, "DOWN")->trigger();
    Tool(archive, "DOWN")->trigger();
    EXPECT_EQ(a.GraphYMax, 500);

    // Switching to log draws the graph anew, which puts the maximum back at 1000 and the axis at 1
    // to 1500.
    Tool(archive, "LOG")->trigger();
    EXPECT_TRUE(a.GraphLogScale);
    EXPECT_EQ(a.GraphYMax, 1000);
    EXPECT_EQ(archive->ecGraph1->yAxis->scaleType(), QCPAxis::stLogarithmic);
    EXPECT_EQ(archive->ecGraph1->yAxis->range(), QCPRange(1, 1500));
    Tool(archive, "UP")->trigger();  // linear, twice the last drawing's maximum
    EXPECT_FALSE(a.GraphLogScale);
    EXPECT_EQ(archive->ecGraph1->yAxis->scaleType(), QCPAxis::stLinear);
    EXPECT_EQ(archive->ecGraph1->yAxis->range(), QCPRange(0, 2000));
    Tool(archive, "LOG")->trigger();  // draws anew: the doubling is gone
    EXPECT_EQ(a.GraphYMax, 1000);
    EXPECT_EQ(archive->ecGraph1->yAxis->range(), QCPRange(1, 1500));

    // "LOG" reads the dialog's check boxes while it exists, the query's once it is gone.
    dialog->Check1->setChecked(false);
    // With limits unticked in the still open dialog, only the series is drawn and the maximum
    // falls to 500.
    Tool(archive, "LOG")->trigger();
    EXPECT_EQ(archive->ecGraph1->DataSetCount(), 1);
    EXPECT_EQ(a.GraphYMax, 500);
    QTest::keyClick(dialog->seznam, Qt::Key_Escape);
    Settle();
    ASSERT_EQ(windows->Query(), nullptr);
    // Once the dialog is closed, the query's own settings, with limits on, bring back all four
    // data sets.
    Tool(archive, "LOG")->trigger();
    EXPECT_EQ(archive->ecGraph1->DataSetCount(), 4);

    QApplication::clipboard()->clear();
    Tool(archive, "CLIP")->trigger();
    EXPECT_FALSE(QApplication::clipboard()->image().isNull());

    QDir().mkpath(ts.File("EXPORT"));
    const QString picture = ts.File("EXPORT/OBR_Graph.bmp");
    // The PIC action asks for a name through AskSave, with the EXPORT folder, the default name and
    // a filter in "text|pattern" pairs.
    saveAnswers = {picture};
    Tool(archive, "PIC")->trigger();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Folder, ts.File("EXPORT"));
    EXPECT_EQ(asked[0].FileName, "OBR_Graph.bmp");
    EXPECT_EQ(asked[0].Filter, "Obrázky (*.bmp)|*.bmp|Všechny soubory (*.*)|*.*");
    QImage image;
    ASSERT_TRUE(image.load(picture, "BMP"));
    EXPECT_GT(image.width(), 100);
    ts.WriteFile("EXPORT/OBR_Graph.bmp", "keep me");
    saveAnswers = {picture};
    // An existing file leads to a question; answering No leaves the file untouched.
    ts.prompt.answers = {false};
    Tool(archive, "PIC")->trigger();
    EXPECT_EQ(ts.ReadFile("EXPORT/OBR_Graph.bmp"), "keep me");
    EXPECT_EQ(ts.prompt.asked.last(), "Pozor ...|Soubor s tímto jménem již existuje. Chcete jej přepsat ?");
    saveAnswers = {std::nullopt};
    Tool(archive, "PIC")->trigger();  // cancelled: nothing asked, nothing written
    EXPECT_EQ(ts.ReadFile("EXPORT/OBR_Graph.bmp"), "keep me");

    Tool(archive, "PRINT")->trigger();
    // The fixture's scripted printers write the graph to print.pdf.
    EXPECT_TRUE(ts.ReadFile("print.pdf").startsWith("%PDF"));

    for (const auto& [key, tip] : std::vector<std::pair<const char*, const char*>>{
             {"UP", "zmena Y-ove osy NAHORU"}, {"DOWN", "zmena Y-ove osy DOLU"}, {"LOG", "LOG nebo LIN y-ova osa"},
             {"CLIP", "ulozeni do schranky"}, {"PIC", "ulozeni do BMP"}, {"PRINT", "tisk grafu "}}) {
        EXPECT_EQ(Tool(archive, key)->toolTip(), tip);
        EXPECT_FALSE(Tool(archive, key)->icon().isNull()) << key;  // a picture, not a text
    }
    EXPECT_EQ(archive->Toolbar1->toolButtonStyle(), Qt::ToolButtonIconOnly);
}

// Export asks for a file, writes the grid, then closes the archive window and hides the query
// dialog, keeping its ticks for the next opening.
TEST_F(ArchiveWindowTest, ExportWritesTheGridThenClosesTheWindows) {
    Probe(4, "OV_1", "Vstup", "nA");
    StoreRecords(archivefiles::DbFile(ts.dir.path(), 4, 2026), {{At(2026, 1, 1, 1, 0), 600}, {At(2026, 1, 1, 2, 0), 1200}});
    QDir().mkpath(ts.File("EXPORT"));
    const QString file = ts.File("EXPORT/DATA_");
    frm_Main* dialog = Query({4});
    QMdiSubWindow* frame = qobject_cast<QMdiSubWindow*>(dialog->parentWidget());

    saveAnswers = {file};
    QTest::mouseClick(dialog->Command2, Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Folder, ts.File("EXPORT"));
    EXPECT_EQ(asked[0].FileName, "DATA_");
    EXPECT_EQ(asked[0].Title, "Export dat");
    const QByteArray written = ts.ReadFile("EXPORT/DATA_");
    // Every written line ends with a tab and CRLF: three lines here, the header and two records.
    EXPECT_EQ(written.count("\t\r\n"), 3);
    EXPECT_TRUE(written.startsWith("\xE8.\tDatum a \xE8" "as\t"));
    Settle();
    EXPECT_EQ(windows->Archive(), nullptr);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(dialog->TickedSlots(), std::vector<int>{4});

    // An existing file answered No: the file and both windows stay.
    windows->OpenQuery();
    ts.WriteFile("EXPORT/DATA_", "old");
    saveAnswers = {file};
    // Answering No to overwriting keeps the old file and leaves both windows open.
    ts.prompt.answers = {false};
    QTest::mouseClick(dialog->Command2, Qt::LeftButton);
    EXPECT_EQ(ts.ReadFile("EXPORT/DATA_"), "old");
    EXPECT_NE(windows->Archive(), nullptr);
    EXPECT_TRUE(frame->isVisible());
    // Yes replaces it.
    saveAnswers = {file};
    ts.prompt.answers = {true};
    QTest::mouseClick(dialog->Command2, Qt::LeftButton);
    // Answering Yes writes the same bytes as the first export.
    EXPECT_EQ(ts.ReadFile("EXPORT/DATA_"), written);

    // A cancelled dialog writes nothing; nothing ticked asks for no file.
    windows->OpenQuery();
    QFile::remove(file);
    // A cancelled save writes no file but still hides the dialog.
    saveAnswers = {std::nullopt};
    QTest::mouseClick(dialog->Command2, Qt::LeftButton);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(frame->isVisible());
    windows->OpenQuery();
    // With the only tick removed, Export asks for no file at all.
    dialog->seznam->item(3)->setCheckState(Qt::Unchecked);
    const std::size_t askedBefore = asked.size();
    QTest::mouseClick(dialog->Command2, Qt::LeftButton);
    EXPECT_EQ(asked.size(), askedBefore);
}

TEST_F(ArchiveWindowTest, TheSaveDialogTakesATypedNameAndCanBeCancelled) {
    Probe(4, "OV_1", "Vstup", "nA");
    StoreRecords(archivefiles::DbFile(ts.dir.path(), 4, 2026), {{At(2026, 1, 1, 1, 0), 600}});
    QDir().mkpath(ts.File("EXPORT"));
    // Uses the real file dialog instead of the scripted answers.
    windows->AskSave = [this](const SaveFileRequest& r) { return AskSaveFileName(&area, r); };
    frm_Main* dialog = Query({4});

    // Answers the dialog once it is the modal window, however late a busy machine shows it.
    auto answerDialog = [](bool accept) {
        // The timer must start before the click because the click blocks inside the modal dialog.
        // It polls every 20 ms until the file dialog is modal, then stops and deletes itself so
        // that it answers only once.
        auto* look = new QTimer;
        look->start(20);
        QObject::connect(look, &QTimer::timeout, [accept, look] {
            auto* fileDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!fileDialog) return;
            look->stop();
            look->deleteLater();
            EXPECT_EQ(fileDialog->objectName(), "CommonDialog1");
            if (!accept) return fileDialog->reject();
            auto* name = fileDialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_TRUE(name);
            name->setText("mereni");
            QTest::keyClick(name, Qt::Key_Return);
        });
    };
    answerDialog(true);
    QTest::mouseClick(dialog->Command2, Qt::LeftButton);
    // Two tab-CRLF lines: the header and the single stored record.
    EXPECT_EQ(ts.ReadFile("EXPORT/mereni").count("\t\r\n"), 2);

    windows->OpenQuery();
    answerDialog(false);
    QTest::mouseClick(dialog->Command2, Qt::LeftButton);
    // The cancelled dialog leaves "mereni" as the only file in EXPORT.
    EXPECT_EQ(QDir(ts.File("EXPORT")).entryList(QDir::Files), QStringList{"mereni"});
}

TEST_F(ArchiveWindowTest, ProbeMenuTicksItsProbeAndTheGeneratorWindowRuns) {
    // Ticks slot 2 first, to show that opening the dialog for probe 5 adds to the ticks instead of
    // replacing them.
    windows->OpenQuery()->seznam->item(1)->setCheckState(Qt::Checked);
    frm_Main* dialog = windows->OpenQueryForProbe(5);
    EXPECT_EQ(dialog->TickedSlots(), (std::vector<int>{2, 5}));
    // The probe's row is made current: slot 5 is row 4.
    EXPECT_EQ(dialog->seznam->currentRow(), 4);

    QMdiSubWindow* tamboFrame = windows->OpenGenerator();
    // 100 twips down, 4050 x 2265 twips is 270 x 151 pixels.
    EXPECT_EQ(tamboFrame->pos(), QPoint(0, Px(100)));
    EXPECT_EQ(tamboFrame->widget()->size(), QSize(Px(4050), Px(2265)));
    auto* tambo = qobject_cast<frm_TAMBO*>(tamboFrame->widget());
    ASSERT_TRUE(tambo);
    EXPECT_EQ(tambo->Command1->text(), "ZAZNAMY");
    SaveScreen(tamboFrame, "frm_TAMBO");
    screen::ExpectControlsShown(tamboFrame);
    QDir().mkpath(ts.File("DATABASE"));
    // Two records stored at the temporary station's root; the second carries 0 where the first
    // carries 3.
    StoreRecords(ts.File("S02.MDB"), {{At(2020, 1, 1, 0, 0), 100, 600, 3}, {At(2020, 1, 1, 0, 1), 100, 600, 0}});
    st().cycle.DataPeriod = 5;
    QTest::mouseClick(tambo->Command1, Qt::LeftButton);
    // Running the generator ends with this status text and shows panel 6, while DataPeriod keeps
    // its value of 5 and the year's archive file for slot 1 holds one row.
    EXPECT_EQ(st().status.PanelText(1), "Dělení nulou.");
    EXPECT_TRUE(st().status.PanelVisible(6));
    EXPECT_EQ(st().cycle.DataPeriod, 5);
    EXPECT_EQ(ReadRows(TestArchiveFile(ts.dir.path(), 1, ts.clock.Now().date().year())).size(), 1u);

    QMdiSubWindow* importFrame = windows->OpenImport();
    // (100, 100) twips is (6, 6); 8040 x 6435 twips is 536 x 429 pixels.
    EXPECT_EQ(importFrame->pos(), QPoint(Px(100), Px(100)));
    EXPECT_EQ(importFrame->widget()->size(), QSize(Px(8040), Px(6435)));
}

TEST(MainWindowArchiveMenu, TheGeneratorItemIsNeverShownNorEnabled) {
    // The generator item stays hidden and disabled before any level is set and after each access
    // level from 1 to 3 is applied.
    TempStation ts;
    MDI_hlavni window{*ts.station, [](int) {}};
    QAction* item = window.Item("mTAMBO");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), "TAMBO");
    EXPECT_FALSE(item->isVisible());
    EXPECT_FALSE(item->isEnabled());
    for (int level : {1, 2, 3}) {
        ts.station->AccessLevel = level;
        window.ApplyAccessRights();
        EXPECT_FALSE(item->isVisible());
        EXPECT_FALSE(item->isEnabled());
    }
}
}  // namespace

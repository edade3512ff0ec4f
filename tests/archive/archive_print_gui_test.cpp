// "PRINT" on the archive graph, the operator's way: the archive opened from the main window's
// menu with every registration the program makes, a query, the page "Graf", the tool button.
#include "app/ui/WindowCommands.h"
#include "archive/ArchiveDbFiles.h"
#include "archive/ArchiveTestSupport.h"
#include "archive/ScriptedPrinters.h"
#include "archive/ui/ArchiveWindows.h"
#include "archive/ui/SystemPrinterChoice.h"
#include "archive/ui/frm_Archiv.h"
#include "archive/ui/frm_Main.h"
#include "cycle/DataCycle.h"
#include "shell/ui/MDI_hlavni.h"
#include "shell/ui/MyButton.h"
#include <QAction>
#include <QApplication>
#include <QDateTimeEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPrintDialog>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace archivetest;

namespace {

// Fixture for the print tests: probe 1 gets three records in its 2026 database, the main window
// gets every window command and access level 1, and the archive windows print through
// ScriptedPrinters into graf.pdf instead of a real printer.
class ArchivePrint : public ::testing::Test {
protected:
    void SetUp() override {
        ProbeRecord& p = st.probes[1];
        p.Type = QStringLiteral("TRV3D");
        p.Name = QStringLiteral("Gama Brána");
        p.Unit = QStringLiteral("uSv/h");
        // Records at 00:00, 06:00 and 12:00 of 1 January 2026, all inside the range ShowGraph
        // later queries.
        StoreRecords(archivefiles::DbFile(ts.dir.path(), 1, 2026),
                     {{At(2026, 1, 1, 0, 0), 30000}, {At(2026, 1, 1, 6, 0), 12000}, {At(2026, 1, 1, 12, 0), 18000}});
        RegisterWindowCommands(main, st);
        // The level is set before ApplyAccessRights so that the menu items are enabled or hidden
        // for level 1 when the test triggers them.
        st.AccessLevel = 1;
        main.ApplyAccessRights();
        main.resize(1400, 900);
        main.show();
        // ArchiveWindows is looked up as a child of the MDI area once the window commands are
        // registered; the test stops here if there is none.
        archives = main.MdiArea()->findChild<ArchiveWindows*>();
        ASSERT_NE(archives, nullptr);
        // Replaced before any print so that no real printer or system dialog is reached.
        archives->Printers = &printers;
    }

    // The query of probe 1 over New Year's Day, and its graph in front.
    frm_Archiv* ShowGraph() {
        // The "march" menu item opens the query dialog, as the operator does it.
        main.Item(QStringLiteral("march"))->trigger();
        frm_Main* query = archives->Query();
        // EXPECT and a null return stand in for ASSERT, which gtest allows only in functions
        // returning void; callers check the null.
        EXPECT_NE(query, nullptr);
        if (!query) return nullptr;
        query->DTPicker1[0]->setDateTime(At(2026, 1, 1, 0, 0));
        query->DTPicker1[1]->setDateTime(At(2026, 1, 2, 0, 0));
        // Row 0 of the list is probe 1, the only probe with records.
        query->seznam->item(0)->setCheckState(Qt::Checked);
        QTest::mouseClick(query->Command1, Qt::LeftButton);
        frm_Archiv* archive = archives->Archive();
        EXPECT_NE(archive, nullptr);
        if (!archive) return nullptr;
        // Clicks the middle of tab 1, "Graf", so the graph page and its toolbar are in front.
        QTest::mouseClick(archive->TabStrip1, Qt::LeftButton, {}, archive->TabStrip1->tabRect(1).center());
        return archive;
    }

    void ClickPrint(frm_Archiv* archive) {
        // Clicking the toolbar's own widget for the "PRINT" action, rather than triggering the
        // action, also checks that the button is there and visible.
        QWidget* button = archive->Toolbar1->widgetForAction(archive->Toolbar1->findChild<QAction*>("PRINT"));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Declared first because members are built in declaration order: st, main and printers all
    // reach into ts.
    TempStation ts;
    Station& st = *ts.station;
    MDI_hlavni main{st, [this](int first) { RunDataCycle(st, first); }};
    ArchiveWindows* archives = nullptr;
    ScriptedPrinters printers{ts.File("graf.pdf")};
};

// Each case sets what the scripted printers answer, clicks "PRINT" once, then checks dialogs
// shown, the file written, any message box and the status panel.
TEST_F(ArchivePrint, PrintOffersTheDialogAndPrintsOnlyWhatTheOperatorConfirms) {
    const QString noPrinter = QStringLiteral("Na této stanici není nastavena žádná tiskárna, graf nelze vytisknout.");
    const struct {
        const char* name;
        bool hasPrinter;
        bool print;         // the operator's answer
        QString output;     // where the chosen printer writes
        int dialogs;        // shown
        bool printed;
        QString told;       // the message box, "" for none
        QString status;     // the start of status-bar panel 1, "" for untouched
    } cases[] = {
        {"printed", true, true, ts.File("graf.pdf"), 1, true, "", ""},
        {"cancelled", true, false, ts.File("graf.pdf"), 1, false, "", ""},
        {"no printer", false, true, ts.File("graf.pdf"), 0, false, noPrinter, ""},
        {"printer fails", true, true, ts.File("chybi/graf.pdf"), 1, false, "", "Graf nelze vytisknout"},
    };
    frm_Archiv* archive = ShowGraph();
    ASSERT_NE(archive, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same archive window serves every case, so the output file, recorded prompts and
        // status panel are reset to keep one case's traces out of the next.
        QFile::remove(ts.File("graf.pdf"));
        ts.prompt.told.clear();
        ts.prompt.asked.clear();
        st.status.SetPanelText(1, QString());
        printers.hasPrinter = c.hasPrinter;
        printers.print = c.print;
        printers.output = c.output;
        printers.dialogs = 0;
        ClickPrint(archive);
        EXPECT_EQ(printers.dialogs, c.dialogs);
        // Printing counts only when graf.pdf starts with a PDF header; in the failing case the
        // output went elsewhere, so graf.pdf stays absent.
        EXPECT_EQ(ts.ReadFile("graf.pdf").startsWith("%PDF"), c.printed);
        if (c.told.isEmpty()) {
            EXPECT_TRUE(ts.prompt.told.empty());
        } else {
            EXPECT_EQ(ts.prompt.told.size(), 1u);
            // The prompt records each message as "title|text".
            EXPECT_EQ(ts.prompt.asked, QStringList{"Varování|" + c.told});
            EXPECT_EQ(ts.prompt.IconOf(c.told), Prompt::Icon::Exclamation);
        }
        if (c.status.isEmpty())
            EXPECT_EQ(st.status.PanelText(1), QString());
        else
            EXPECT_TRUE(st.status.PanelText(1).startsWith(c.status)) << st.status.PanelText(1).toStdString();
    }
}

// The program's own choice shows Qt's print dialog for the printer, modal over the window, and
// prints only when it is confirmed.
TEST(SystemPrinterChoiceTest, ShowsThePrintDialogAndTellsItsAnswer) {
    QWidget parent;
    parent.show();
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "accepted" : "rejected");
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        bool seen = false;
        // Choose blocks in the dialog's own event loop, so the answer is queued to run inside that
        // loop; if no modal print dialog is found there, seen stays false and the test fails.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            seen = true;
            EXPECT_EQ(dialog->objectName(), "PrintDialog");
            EXPECT_EQ(dialog->printer(), &printer);
            EXPECT_EQ(dialog->parentWidget(), &parent);
            accept ? dialog->accept() : dialog->reject();
        });
        SystemPrinterChoice choice;
        EXPECT_EQ(choice.Choose(printer, &parent), accept);
        EXPECT_TRUE(seen);
    }
}

}  // namespace

/*
 * Checks that frm_Dialog shows a RecordDownloadQuestion and forwards each of its controls to it.
 * The first test ends the question four ways and checks the answer, the countdown label, the
 * hidden window and the stopped timer. The second checks the form's size, texts and default
 * button.
 */
#include "devices/PanelScreens.h"
#include "devices/RecordDownloadQuestion.h"
#include "devices/ui/frm_Dialog.h"
#include "support/ScreenContent.h"
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The window forwards each control to the question and closes when the question ends.
TEST(frm_Dialog, ButtonsCloseBoxAndCountdown) {
    // Each row pairs one way of ending the question with the answer and the Label2 text expected
    // afterwards.
    struct Case {
        const char* name;
        void (*act)(frm_Dialog&);
        bool answer;
        QString label2;
    } cases[] = {
        {"Ano", [](frm_Dialog& d) { d.findChild<QPushButton*>("OKButton")->click(); }, true, "10"},
        {"Ne", [](frm_Dialog& d) { d.findChild<QPushButton*>("CancelButton")->click(); }, false, "10"},
        {"close box", [](frm_Dialog& d) { d.close(); }, false, "10"},
        {"countdown",
         [](frm_Dialog& d) {
             auto* timer = d.findChild<QTimer*>("Timer1");
             // A direct connection runs each slot at once without an event loop, so ten timeouts
             // take the countdown from 10 to 0 and end the question with a false answer.
             for (int i = 0; i < 10; ++i) QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
         },
         false, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh question and dialog per row, so one row's ended question cannot carry into the
        // next.
        RecordDownloadQuestion question(4, 3);
        frm_Dialog dialog(question);
        dialog.show();
        EXPECT_EQ(dialog.findChild<QLabel*>("Label2")->text(), "10");
        EXPECT_TRUE(dialog.findChild<QTimer*>("Timer1")->isActive());
        c.act(dialog);
        EXPECT_TRUE(question.Ended());
        EXPECT_EQ(question.Answer(), c.answer);
        EXPECT_EQ(dialog.findChild<QLabel*>("Label2")->text(), c.label2);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_FALSE(dialog.findChild<QTimer*>("Timer1")->isActive());
    }
}

TEST(frm_Dialog, OpensAtItsFormSizeWithTheQuestion) {
    RecordDownloadQuestion question(4, 3);
    frm_Dialog dialog(question);
    dialog.show();
    EXPECT_EQ(dialog.size(), QSize(497, 120));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Uložení záznamů z panelu HUR16"));
    EXPECT_EQ(dialog.findChild<QLabel*>("Label1")->text(),
              QStringLiteral("Počet záznamů v HUR16 (Adresa=4) je : 3\r\nChcete je načíst ?"));
    EXPECT_TRUE(dialog.findChild<QPushButton*>("CancelButton")->isDefault());
    EXPECT_EQ(dialog.findChild<QPushButton*>("OKButton")->text(), "&Ano");
    EXPECT_EQ(dialog.findChild<QPushButton*>("CancelButton")->text(), "&Ne");
    // Ticking the question itself also updates the label, so two ticks take it from 10 to 8.
    question.Tick();
    question.Tick();
    EXPECT_EQ(dialog.findChild<QLabel*>("Label2")->text(), "8");
    EXPECT_TRUE(SaveScreen(dialog, "frm_Dialog"));
    screen::ExpectControlsShown(&dialog);
}

}  // namespace

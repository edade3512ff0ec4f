// Qt's own texts as the program installs them, seen on the real main window's exit question
// asked through the program's own message boxes.
#include "app/ui/QtTranslations.h"
#include "app/ui/WindowCommands.h"
#include "common/Clock.h"
#include "shell/Station.h"
#include "shell/ui/DialogPrompt.h"
#include "shell/ui/MDI_hlavni.h"
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

class QtCzechTexts : public ::testing::Test {
protected:
    void SetUp() override {
        InstallQtCzechTranslations(*QCoreApplication::instance());
        prompt.SetParent(&window);
        window.SetEndProgram([this] { ++ends; });
        RegisterWindowCommands(window, st);
    }
    void TearDown() override {
        // Later tests of the same process meet Qt's texts as they were.
        for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }

    QTemporaryDir dir;
    ManualClock clock{QDateTime(QDate(2026, 12, 13), QTime(9, 0))};
    DialogPrompt prompt;
    Station st{dir.path(), clock, prompt};
    MDI_hlavni window{st, [](int) {}};
    int ends = 0;
};

// The question's text and its buttons' captions (without their accelerator marks), read
// while it is open; the question is then answered No.
struct ShownQuestion {
    QString text;
    QStringList buttons;
};

TEST_F(QtCzechTexts, TheExitQuestionsButtonsReadAnoAndNe) {
    ShownQuestion shown;
    QTimer::singleShot(0, [&shown] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            shown.text = box->text();
            for (QAbstractButton* b : box->buttons()) shown.buttons << b->text().remove(u'&');
            box->button(QMessageBox::No)->click();
        }
    });
    window.Item(QStringLiteral("m115"))->trigger();

    EXPECT_EQ(shown.text, QString::fromUtf8("Přejete si ukončit program ZOLT ?"));
    shown.buttons.sort();
    EXPECT_EQ(shown.buttons, QStringList({QStringLiteral("Ano"), QStringLiteral("Ne")}));
    EXPECT_EQ(ends, 0);  // answered No: the station goes on
}

}  // namespace

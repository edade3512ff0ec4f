/*
 * Checks that DialogPrompt::Tell shows a message box with the given title and text, and with the
 * QMessageBox icon that matches each Prompt icon (Exclamation becomes Warning). A zero-delay timer
 * is set before Tell, so it runs while the box is up. It copies what the box shows and clicks OK,
 * which lets Tell return.
 */
#include "shell/ui/DialogPrompt.h"
#include <QApplication>
#include <QMessageBox>
#include <QAbstractButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <utility>

namespace {

// The message box the prompt shows, read while it is open and then closed with OK.
struct ShownBox {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title, text;
    // Stays false if the timer found no visible box; the assert on shown.seen reports that.
    bool seen = false;
};

ShownBox TellAndRead(DialogPrompt& prompt, Prompt::Icon icon) {
    ShownBox shown;
    QTimer::singleShot(0, [&shown] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                shown = {box->icon(), box->windowTitle(), box->text(), true};
                box->button(QMessageBox::Ok)->click();
            }
    });
    prompt.Tell(icon, QStringLiteral("ZOLT"), QStringLiteral("Zpráva"));
    return shown;
}

TEST(DialogPromptBoxes, AMessageShowsTheIconItIsGiven) {
    const std::pair<Prompt::Icon, QMessageBox::Icon> cases[] = {
        {Prompt::Icon::None, QMessageBox::NoIcon},
        {Prompt::Icon::Information, QMessageBox::Information},
        {Prompt::Icon::Exclamation, QMessageBox::Warning},
        {Prompt::Icon::Critical, QMessageBox::Critical},
    };
    DialogPrompt prompt;
    for (const auto& [icon, expected] : cases) {
        const ShownBox shown = TellAndRead(prompt, icon);
        ASSERT_TRUE(shown.seen) << int(icon);
        EXPECT_EQ(shown.icon, expected) << int(icon);
        EXPECT_EQ(shown.title, "ZOLT");
        EXPECT_EQ(shown.text, QStringLiteral("Zpráva"));
    }
}

}  // namespace

#include "support/TestUsers.h"
#include "support/x11/ShownChildren.h"
#include "support/x11/StationOnX.h"
#include <QSet>
#include <QThread>
#include <gtest/gtest.h>

// "NET scan" of the demonstration station on an X display, as root and as an ordinary user:
// in every box the keys an operator edits and moves with (typing, Left, Right, Home, Delete,
// Backspace, Tab, Shift+Tab) do what they do in any box, pressed on the X server's keyboard,
// whose Tab and Delete carry characters of their own. The window with its edited boxes is
// pictured into build/screens/net_scan-keys-<user>.png.
namespace netscankeys {

constexpr int KeyLimitMs = 5000;
// Its eight address boxes and three bus boxes.
constexpr int Boxes = 11;
// Tab passes the window's buttons too; more presses than that mean it goes round elsewhere.
constexpr int MostTabs = 3 * Boxes;

bool IsBox(const QString& name) {
    return name.startsWith(QLatin1String("Text1(")) || name.startsWith(QLatin1String("Text2("));
}

class NetScanKeysOnX : public StationOnX {
protected:
    void SetUp() override {
        StationOnX::SetUp();
        if (!Ready()) return;
        StartWatchedAndLogIn();
        if (HasFatalFailure()) return;
        ToggleCycle();
        if (HasFatalFailure()) return;
        ASSERT_NE(station->Choose(menu::NetScan), 0u);
        ASSERT_TRUE(WaitForChildren(*station, [](const ShownChildren& now) {
                        return now.Find(QStringLiteral("net_scan")).has_value();
                    }).has_value())
            << "no NET scan";
    }
    bool Press(const QString& key) const { return station->Desktop().Keys(station->MainWindow(), {key}); }
    // The focus as the report shows it once it is `expected`, or as it shows it last.
    ShownFocus WaitForFocus(const std::function<bool(const ShownFocus&)>& expected) const {
        const auto shown = WaitForChildren(
            *station, [&](const ShownChildren& now) { return now.focus && expected(*now.focus); }, KeyLimitMs);
        const auto last = shown ? shown->focus : ReadShownChildren(*station).focus;
        return last.value_or(ShownFocus{});
    }
    // The key pressed in the box leaves its text and cursor as expected.
    void ExpectEdit(const QString& box, const QString& key, const QString& text, int cursor) {
        EXPECT_TRUE(key.isEmpty() ? station->Desktop().Type(station->MainWindow(), text) : Press(key));
        const ShownFocus now = WaitForFocus(
            [&](const ShownFocus& f) { return f.name == box && f.text == text && f.cursor == cursor; });
        EXPECT_TRUE(now.name == box && now.text == text && now.cursor == cursor)
            << (key.isEmpty() ? "typing" : key.toStdString()) << " in " << box.toStdString() << " left \""
            << now.text.toStdString() << "\" with the cursor at " << now.cursor << " in " << now.name.toStdString()
            << "; expected \"" << text.toStdString() << "\" at " << cursor;
    }
};

// Each box reached by Tab is edited: "12" typed over its text, Left, Delete, Backspace, "12"
// again, Home, Right; Tab then leaves it and Shift+Tab comes back to it.
TEST_P(NetScanKeysOnX, EveryBoxTakesTheKeysThatEditAndMove) {
    QSet<QString> edited;
    ShownFocus focus = WaitForFocus([](const ShownFocus& f) { return IsBox(f.name); });
    ASSERT_TRUE(IsBox(focus.name)) << "the window opened with the focus on " << focus.name.toStdString();
    for (int tabs = 0; tabs < MostTabs && !edited.contains(focus.name); ++tabs) {
        if (IsBox(focus.name)) {
            const QString box = focus.name;
            SCOPED_TRACE(box.toStdString());
            ExpectEdit(box, {}, QStringLiteral("12"), 2);
            ExpectEdit(box, QStringLiteral("Left"), QStringLiteral("12"), 1);
            ExpectEdit(box, QStringLiteral("Delete"), QStringLiteral("1"), 1);
            ExpectEdit(box, QStringLiteral("BackSpace"), QString(), 0);
            ExpectEdit(box, {}, QStringLiteral("12"), 2);
            ExpectEdit(box, QStringLiteral("Home"), QStringLiteral("12"), 0);
            ExpectEdit(box, QStringLiteral("Right"), QStringLiteral("12"), 1);
            edited.insert(box);
            EXPECT_TRUE(Press(QStringLiteral("Tab")));
            const ShownFocus next = WaitForFocus([&](const ShownFocus& f) { return f.name != box; });
            ASSERT_NE(next.name, box) << "Tab left the focus in " << box.toStdString();
            EXPECT_TRUE(Press(QStringLiteral("shift+Tab")));
            EXPECT_EQ(WaitForFocus([&](const ShownFocus& f) { return f.name == box; }).name, box)
                << "Shift+Tab did not come back from " << next.name.toStdString();
        }
        EXPECT_TRUE(Press(QStringLiteral("Tab")));
        const QString left = focus.name;
        focus = WaitForFocus([&](const ShownFocus& f) { return f.name != left; });
        ASSERT_NE(focus.name, left) << "Tab left the focus in " << left.toStdString();
    }
    EXPECT_EQ(edited.size(), Boxes) << "Tab reached only " << QStringList(edited.values()).join(' ').toStdString();
    EXPECT_TRUE(station->Desktop().SaveScreen(PictureName(QStringLiteral("net_scan-keys"))));
    ASSERT_TRUE(station->Process().Running()) << station->Process().Errors().toStdString();
}

INSTANTIATE_FOR_BOTH_USERS(NetScanKeysOnX);

}  // namespace netscankeys

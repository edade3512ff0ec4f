/*
 * Scripts of mouse, key, focus and enable events are fed to a fresh ButtonStateTable. After each
 * event the test compares the state it reports and the click and hover flags that event raised. In
 * these scripts state 1 is plain, 2 focused, 3 hover, 4 pressed and 5 disabled. A second test
 * checks which state a paint takes and what a move out of an untouched button raises.
 */
#include "shell/ButtonStateTable.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// One event of a script: what happened, the state drawn after it, and what it raised.
struct Step {
    std::string event;
    int state;
    // The defaults let a step name only the flags it expects raised; any flag it leaves out must
    // come back false.
    bool click = false;
    bool hover = false;
};

// The two booleans of MouseDown and MouseUp are used here as left button and inside the button, so
// "up out" is a left release outside. Focus and enable calls raise nothing, so the comma operator
// returns an empty Raised for them.
ButtonStateTable::Raised Feed(ButtonStateTable& t, const std::string& e) {
    if (e == "down in") return t.MouseDown(true, true);
    if (e == "right down in") return t.MouseDown(false, true);
    if (e == "move in") return t.MouseMove(true);
    if (e == "move out") return t.MouseMove(false);
    if (e == "up in") return t.MouseUp(true, true);
    if (e == "up out") return t.MouseUp(true, false);
    if (e == "right up in") return t.MouseUp(false, true);
    if (e == "double click") return t.DoubleClick();
    if (e == "space down") return t.KeyDown(true);
    if (e == "other key down") return t.KeyDown(false);
    if (e == "enter press") return t.KeyPress(true);
    if (e == "space up") return t.KeyUp(true);
    if (e == "focus in") return t.FocusIn(), ButtonStateTable::Raised{};
    if (e == "focus out") return t.FocusOut(), ButtonStateTable::Raised{};
    if (e == "disable") return t.SetEnabled(false), ButtonStateTable::Raised{};
    // A misspelt event name fails the test instead of passing as a step that did nothing.
    ADD_FAILURE() << "unknown event " << e;
    return {};
}

struct Script {
    const char* what;
    bool disableHover;
    std::vector<Step> steps;
};

TEST(ButtonStateTable, Scripts) {
    // Worth reading: the right button only hovers. Another key while Space holds drops to 2, and
    // Space up then clicks nothing. Enter clicks at once without state 4. Losing the focus during
    // a press drops to 1. With DisableHover, state 3 never shows but every move raises mouseHover.
    const Script scripts[] = {
        {"a click", false, {{"down in", 4}, {"up in", 2, true}}},
        {"pressed, dragged out and released outside", false,
         {{"down in", 4}, {"move out", 3, false, true}, {"up out", 2}}},
        {"dragged out and back in", false, {{"down in", 4}, {"move out", 3, false, true}, {"move in", 4}, {"up in", 2, true}}},
        {"a right button gives no click", false, {{"right down in", 3, false, true}, {"right up in", 1}}},
        {"hover and out without the focus", false, {{"move in", 3, false, true}, {"move in", 3}, {"move out", 1}}},
        {"hover and out with the focus", false, {{"focus in", 2}, {"move in", 3, false, true}, {"move out", 2}}},
        {"Space down and up", false, {{"space down", 4}, {"space up", 2, true}}},
        {"Space, another key, Space up", false, {{"space down", 4}, {"other key down", 2}, {"space up", 2}}},
        {"the mouse does nothing while Space holds", false, {{"space down", 4}, {"move out", 4}, {"space up", 2, true}}},
        {"Enter clicks without the pressed look", false, {{"other key down", 2}, {"enter press", 2, true}}},
        {"a double click looks pressed, the button-up clicks", false, {{"double click", 4}, {"up in", 2, true}}},
        {"the focus does not undo a press", false, {{"down in", 4}, {"focus in", 4}, {"focus out", 1}}},
        {"hover never drawn, raised on every move", true,
         {{"focus in", 2}, {"move in", 2, false, true}, {"move in", 2, false, true}}},
        {"dragged out with hover off", true, {{"down in", 4}, {"move out", 4, false, true}, {"up out", 2}}},
        {"disabled", false, {{"disable", 5}}},
    };
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.what);
        // A new table for each script, so no state carries from one script to the next.
        ButtonStateTable t;
        t.DisableHover = s.disableHover;
        for (const Step& step : s.steps) {
            SCOPED_TRACE(step.event);
            const ButtonStateTable::Raised raised = Feed(t, step.event);
            EXPECT_EQ(t.ButtonState(), step.state);
            EXPECT_EQ(raised.click, step.click);
            EXPECT_EQ(raised.mouseHover, step.hover);
        }
    }
}

TEST(ButtonStateTable, APaintShowsTheLastStateOrDisabled) {
    ButtonStateTable t;
    t.MouseDown(true, true);
    // StateToPaint(false) gives 5 whatever the last state was, here a press.
    EXPECT_EQ(t.StateToPaint(true), 4);
    EXPECT_EQ(t.StateToPaint(false), 5);
    ButtonStateTable out;
    // A move outside a table that has seen nothing else still raises both mouseOut and
    // releaseMouse.
    const auto raised = out.MouseMove(false);
    EXPECT_TRUE(raised.mouseOut);
    EXPECT_TRUE(raised.releaseMouse);
}

}  // namespace

/*
 * Turns each mouse, key and focus event into the state number to draw and the flags it raises.
 * Only four values are kept between calls: the last drawn state, the focus, and whether the left
 * button or Space holds the button down. Every state change passes through Draw, which drops the
 * hover state while DisableHover is set.
 */
#include "shell/ButtonStateTable.h"

void ButtonStateTable::Draw(int state) {
    // The request is ignored rather than stored, so state_ keeps the earlier state and a later
    // move inside asks for hover again.
    if (DisableHover && state == 3) return;
    state_ = state;
}

ButtonStateTable::Raised ButtonStateTable::MouseDown(bool leftButton, bool inside) {
    if (leftButton) mouseIsDown_ = true;
    // A press is handled as a move at once: a left press inside draws 4, while a press of another
    // button inside draws hover or nothing.
    return MouseMove(inside);
}

ButtonStateTable::Raised ButtonStateTable::MouseMove(bool inside) {
    Raised raised;
    // While Space holds the button down, the mouse changes nothing.
    if (spaceIsDown_) return raised;
    if (inside && mouseIsDown_) {
        if (state_ != 4) Draw(4);
    } else if (inside) {
        if (state_ != 3) {
            raised.mouseHover = true;
            Draw(3);
        }
    } else if (mouseIsDown_) {
        raised.mouseHover = true;
        Draw(3);
    } else {
        raised.mouseOut = true;
        Draw(hasFocus_ ? 2 : 1);
        raised.releaseMouse = true;
    }
    return raised;
}

ButtonStateTable::Raised ButtonStateTable::MouseUp(bool leftButton, bool inside) {
    Raised raised;
    mouseIsDown_ = false;
    // A left release goes through normal to focus, and clicks only when it ends inside; any other
    // button's release ends at normal.
    Draw(1);
    if (leftButton) {
        raised.click = inside;
        Draw(2);
    }
    return raised;
}

ButtonStateTable::Raised ButtonStateTable::DoubleClick() {
    Draw(4);
    return {};
}

ButtonStateTable::Raised ButtonStateTable::KeyDown(bool space) {
    spaceIsDown_ = space;
    // Any key other than Space draws the focus state.
    Draw(space ? 4 : 2);
    return {};
}

ButtonStateTable::Raised ButtonStateTable::KeyPress(bool enter) {
    Raised raised;
    raised.click = enter;
    return raised;
}

ButtonStateTable::Raised ButtonStateTable::KeyUp(bool space) {
    Raised raised;
    // Releasing Space clicks only while the pressed state drawn by that Space press is still
    // shown.
    if (space && spaceIsDown_ && state_ == 4) {
        spaceIsDown_ = false;
        Draw(1);
        raised.click = true;
        Draw(2);
    }
    return raised;
}

void ButtonStateTable::FocusIn() {
    hasFocus_ = true;
    // Focus that arrives during a mouse press keeps the pressed drawing.
    if (!mouseIsDown_) Draw(2);
}

void ButtonStateTable::FocusOut() {
    hasFocus_ = false;
    Draw(1);
}

void ButtonStateTable::SetEnabled(bool enabled) { Draw(enabled ? 1 : 5); }

int ButtonStateTable::StateToPaint(bool enabled) {
    // An out-of-range state is stored back as 1, so later calls see 1 too.
    if (state_ < 1 || state_ > 5) state_ = 1;
    return enabled ? state_ : 5;
}

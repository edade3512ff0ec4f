#pragma once

// What the skinned button draws and raises for each mouse, key and focus event. The widget
// feeds the events in and draws ButtonState(); this class knows no widget.
//
// States: 1 normal, 2 focus, 3 hover, 4 pressed, 5 disabled. ButtonState is the state last
// drawn: a press dragged out of the button shows the hover state until the release.
class ButtonStateTable {
public:
    // What an event raised besides the state it drew.
    struct Raised {
        bool click = false;
        bool mouseHover = false;
        bool mouseOut = false;
        bool releaseMouse = false;  // the pointer left a button that is not held down
    };

    int ButtonState() const { return state_; }
    bool HasFocus() const { return hasFocus_; }
    bool MouseIsDown() const { return mouseIsDown_; }
    bool SpaceIsDown() const { return spaceIsDown_; }

    // The hover state is never drawn; the state drawn before stays.
    bool DisableHover = false;

    // inside: 0 <= x <= width and 0 <= y <= height, the edges included.
    Raised MouseDown(bool leftButton, bool inside);
    Raised MouseMove(bool inside);
    Raised MouseUp(bool leftButton, bool inside);
    Raised DoubleClick();
    Raised KeyDown(bool space);
    Raised KeyPress(bool enter);
    Raised KeyUp(bool space);
    void FocusIn();
    void FocusOut();
    void SetEnabled(bool enabled);

    // The state a repaint draws: the last one, 5 while disabled, 1 when none was drawn.
    int StateToPaint(bool enabled);

private:
    void Draw(int state);

    int state_ = 1;
    bool hasFocus_ = false;
    bool mouseIsDown_ = false;
    bool spaceIsDown_ = false;
};

#pragma once
#include <QString>

// How far a long piece of work has come, for the screen: logic reports its steps, a window
// shows them (a progress dialog). The work runs the station's events meanwhile, so the
// window draws every step.
class Progress {
public:
    virtual ~Progress() = default;
    // The work begins: the box's title, what is being done, and how many steps it has.
    virtual void Begin(const QString& title, const QString& text, int total) = 0;
    // `done` steps of the total are done, as the text says.
    virtual void Step(const QString& text, int done) = 0;
    // The work has ended, whole or not.
    virtual void End() = 0;
};

#pragma once
#include <QString>
#include <vector>

// How far a long piece of work has come, for the screen: logic reports its steps, a window
// shows them (a progress dialog), a test keeps them. The work runs the station's events
// meanwhile, so the window draws every step.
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

// Keeps every report, for tests.
class RecordedProgress final : public Progress {
public:
    struct Report {
        QString text;
        int done = 0;
    };
    QString title;
    int total = -1;  // -1 until the work begins
    std::vector<Report> reports;  // the beginning's (done 0) and every step's
    bool running = false;
    bool ended = false;

    void Begin(const QString& boxTitle, const QString& text, int steps) override {
        title = boxTitle;
        total = steps;
        running = true;
        reports.push_back({text, 0});
    }
    void Step(const QString& text, int done) override { reports.push_back({text, done}); }
    void End() override {
        running = false;
        ended = true;
    }
};

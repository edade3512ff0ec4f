#pragma once
#include "support/TestUsers.h"
#include "support/x11/DisplayedStation.h"
#include "support/x11/MainMenu.h"
#include "support/x11/ShownChildren.h"
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

// The real station on an X display, run once as the user running the tests and once as another
// (nobody), where that user can be run and a display be had.
class StationOnX : public ::testing::TestWithParam<StationUser> {
protected:
    explicit StationOnX(QSize screen = XDisplay::StandardScreen, XDisplay::Manager manager = XDisplay::Manager::None)
        : display(screen, manager) {}
    // Skips where the user cannot be run or no display is to be had; the station is made, not
    // started. A suite's own SetUp goes on only while Ready().
    void SetUp() override {
        if (const QString why = GetParam().CannotRunAs(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
        SKIP_WITHOUT_X_DISPLAY(display);
        station = std::make_unique<DisplayedStation>(display, GetParam());
    }
    bool Ready() const { return station && !IsSkipped() && !HasFatalFailure(); }
    // A picture's name in build/screens, the user's name after it.
    QString PictureName(const QString& what) const { return what + QLatin1Char('-') + GetParam().name; }

    // The demonstration station started with its windows reported, and the first user logged in.
    void StartWatchedAndLogIn() {
        ReportChildWindows(*station);
        ASSERT_TRUE(station->Start()) << station->Problem().toStdString();
        ASSERT_TRUE(station->LogIn(kFirst)) << station->Problem().toStdString();
    }

    // The child shown, not minimised (and in `state`, when one is asked), before the test's
    // processes rested ShowLimitMs.
    std::optional<ShownChild> WaitShown(const QString& name, const QString& state = {}) const {
        const auto shown = WaitForChildren(
            *station,
            [&](const ShownChildren& now) {
                const auto child = now.Find(name);
                return child && child->state != QLatin1String("minimised") && (state.isEmpty() || child->state == state);
            },
            ShowLimitMs);
        return shown ? shown->Find(name) : std::nullopt;
    }
    bool WaitGone(const QString& name) const {
        return WaitForChildren(*station, [&](const ShownChildren& now) { return !now.Find(name); }, CloseLimitMs)
            .has_value();
    }
    void ToggleCycle() { ASSERT_TRUE(station->ToggleCycle()) << station->Problem().toStdString(); }

    // A child window is given this long of the test's processes' rest (PatientWait) to show;
    // what a key or a click could still close, CloseLimitMs; a window resized, DrawSettleMs to
    // be drawn before it is pictured.
    static constexpr int ShowLimitMs = 30000;
    static constexpr int CloseLimitMs = 3000;
    static constexpr int DrawSettleMs = 300;

    XDisplay display;
    std::unique_ptr<DisplayedStation> station;
};

// Every test of a StationOnX suite, as both users, named after them.
#define INSTANTIATE_FOR_BOTH_USERS(suite)                                                                \
    INSTANTIATE_TEST_SUITE_P(Users, suite, ::testing::Values(StationUser::Current(), StationUser::Nobody()), \
                             [](const auto& info) { return info.param.name.toStdString(); })

#pragma once
#include "support/TestUsers.h"
#include "support/x11/DisplayedStation.h"
#include <gtest/gtest.h>
#include <memory>

// The real station on an X display, run once as the user running the tests and once as another
// (nobody), where that user can be run and a display be had.
class StationOnX : public ::testing::TestWithParam<StationUser> {
protected:
    explicit StationOnX(QSize screen = XDisplay::StandardScreen) : display(screen) {}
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

    XDisplay display;
    std::unique_ptr<DisplayedStation> station;
};

// Every test of a StationOnX suite, as both users, named after them.
#define INSTANTIATE_FOR_BOTH_USERS(suite)                                                                \
    INSTANTIATE_TEST_SUITE_P(Users, suite, ::testing::Values(StationUser::Current(), StationUser::Nobody()), \
                             [](const auto& info) { return info.param.name.toStdString(); })

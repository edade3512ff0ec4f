/*
 * Checks the warning line and the panels: a later warning takes over the text and time, hides
 * itself when the time runs out, and is kept in the history.
 */
#include "common/StatusModel.h"
#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(StatusModel, LaterWarningReplacesTextAndRestartsItsTime) {
    StatusModel status;
    status.ShowWarning("first", 3);
    status.ShowWarning("second", 16);
    EXPECT_TRUE(status.WarningVisible());
    EXPECT_EQ(status.WarningText(), "second");
    EXPECT_EQ(status.WarningIntervalMs(), 16000);
    // Fifty milliseconds, so the hiding comes long before the spy gives up at two seconds.
    status.ShowWarning("short", 0.05);
    QSignalSpy spy(&status, &StatusModel::warningChanged);
    ASSERT_TRUE(spy.wait(2000));
    EXPECT_FALSE(status.WarningVisible());
    EXPECT_EQ(status.WarningHistory(), (QStringList{"first", "second", "short"}));
}

TEST(StatusModel, PanelsOutsideOneToSevenAreIgnored) {
    StatusModel status;
    status.SetPanelText(5, "NET ON");
    status.SetPanelVisible(6, false);
    status.SetPanelText(9, "x");
    EXPECT_EQ(status.PanelText(5), "NET ON");
    EXPECT_FALSE(status.PanelVisible(6));
    EXPECT_EQ(status.PanelText(9), "");
}

#pragma once
// Other stations' folders for a row import, each with a "DIDU.CFG" whose every block says
// which station it comes from, so that a test sees where imported rows came from.
#include "common/LineFile.h"
#include "setup/ProbeConfigFile.h"
#include "setup/ProbeGrid.h"
#include "support/SlowShare.h"
#include <QDir>
#include <gtest/gtest.h>

// Block d: type "<tag><d>", address d, name "<tag> <d>", configuration "K<d>", connection
// "RS485:<d>"; 65 blocks and the data period in seconds, written into `folder` (made when
// missing).
inline void WriteTaggedStationConfig(const QString& folder, const QString& tag, double dataPeriod = 5) {
    ProbeGrid g;
    g.SetRowCount(ProbeGrid::MaxRowCount);
    for (int d = 1; d <= ProbeGrid::SlotRows + 1; ++d) {
        g.SetCell(d, ProbeGrid::ColType, tag + QString::number(d));
        g.SetCell(d, ProbeGrid::ColAddress, QString::number(d));
        g.SetCell(d, ProbeGrid::ColName, QStringLiteral("%1 %2").arg(tag).arg(d));
        g.SetCell(d, ProbeGrid::ColConfiguration, QStringLiteral("K%1").arg(d));
        g.SetCell(d, ProbeGrid::ColConnection, QStringLiteral("RS485:%1").arg(d));
    }
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(linefile::Write(QDir(folder).filePath(QStringLiteral("DIDU.CFG")), probeconfig::Lines(g, 1000, dataPeriod)));
}

// Station "A" in a folder of a share that can be hung, station "B" in a local folder that
// always answers; `onShare` and `local` are the connections that name them. A test skips
// itself first where the share cannot be mounted (SKIP_WITHOUT_SLOW_SHARE).
struct OtherStationFolders {
    explicit OtherStationFolders(const QString& localFolder)
        : onShare(QStringLiteral("FILE:") + share.Path() + QStringLiteral("/stanice2")),
          local(QStringLiteral("FILE:") + localFolder) {
        EXPECT_TRUE(share.Mounted()) << share.Error().toStdString();
        WriteTaggedStationConfig(share.Backing() + QStringLiteral("/stanice2"), QStringLiteral("A"));
        WriteTaggedStationConfig(localFolder, QStringLiteral("B"));
    }
    SlowShare share;
    const QString onShare;
    const QString local;
};

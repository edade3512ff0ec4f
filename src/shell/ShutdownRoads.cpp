#include "shell/ShutdownRoads.h"
#include "archive/CopyFileWithStatus.h"
#include "archive/CopyPiece.h"
#include "comm/SerialPortModule.h"
#include "comm/UdpLink.h"
#include "common/DateTexts.h"
#include "common/LineFile.h"
#include "shell/PcSettingsFile.h"
#include "shell/Station.h"
#include "shell/WindowLayoutFile.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>

namespace exitroads {

QString QuestionText(ExitRoad road) {
    return road == ExitRoad::Menu ? QStringLiteral("Přejete si ukončit program ZOLT ?")
                                  : QStringLiteral("Přejete si ukončit program ZOLT-PC ?");
}

QStringList OffFileLines(const QDateTime& now) {
    return {datetexts::TimeDate(now), QStringLiteral("OFF")};
}

}  // namespace exitroads

namespace {

void ShowFailure(Station& station, const QString& text) {
    if (!text.isEmpty()) station.status.ShowWarning(text, 3);
}

void WriteOffFile(Station& station) {
    QString error;
    // Client stations read this file at any moment: they must never see half of it.
    if (!linefile::Write(station.folder.File(StationFolder::CurrentData),
                         exitroads::OffFileLines(station.clock.Now()), linefile::LastLine::Terminated, &error))
        ShowFailure(station, QStringLiteral("DIDU.AKT: ") + error);
}

void PublishOffFile(Station& station, ExitRoad road) {
    ArchiveState& archive = station.archive;
    if (!archive.ShareOn()) return;
    const QString source = station.folder.File(StationFolder::CurrentData);
    if (road == ExitRoad::Menu)
        CopyFileWithStatus(station, source, archive.SharePath + QStringLiteral("/didu.akt"),
                           archive.ShareCopyResult, 1, CopyWait::ProgramEnd);
    else
        CopyFileWithStatus(station, source, archive.SharePathCopy + QStringLiteral("/didu.akt"),
                           archive.ExitCopyResult, 0, CopyWait::ProgramEnd);
}

// The databases handed to the shares get some seconds from the answer to get there, time enough
// for a cycle's records however busy the machine; what is then still under way (a long "NET"
// copy, a share that crawls or hangs) is cut, so that the end leaves no scratch name in a share,
// and copied by the next start. On a share that hangs the "OFF" copy has used that time up, and
// the end takes only the cut's short waits longer.
constexpr std::chrono::milliseconds EndCopiesTime{10000};
constexpr std::chrono::milliseconds EndCutWait{500};
// A copy cut while it writes a piece stops when that piece is written: each piece is sized to
// take a fraction of the cut's wait at the rate the share moves.
static_assert(EndCutWait >= 2 * CopyPiece::PieceTime);

void FinishShareCopies(Station& station, std::chrono::steady_clock::time_point finishBy) {
    station.shareCopier.FinishForEnd(finishBy, EndCutWait);
}

void CloseUdpSocket(Station& station) {
    if (station.comm.HasUdp()) station.comm.Udp().Close();
}

void CloseAllComPorts(Station& station) {
    for (int port = 1; port <= SerialPortModule::PortCount; ++port)
        station.comm.Serial().CommClose(port);
}

void SaveWindowLayout(Station& station, ExitWindows& windows) {
    WindowLayout layout = windows.CurrentLayout();
    ShowFailure(station, LoadSaveWindowLayout(station, 0, layout));
}

}  // namespace

bool RunExitRoad(Station& station, ExitRoad road, ExitWindows& windows, bool ask) {
    // Saved before the question, so it stays saved also when the answer is No. Unattended,
    // a failure goes to the banner (and the service log): a message box would hold the
    // stop until somebody came to close it.
    const QString pcSettingsProblem = LoadSavePcSettings(station, 0, ask);
    if (!ask) ShowFailure(station, pcSettingsProblem);
    windows.CloseSplash();
    if (ask && !station.prompt.Ask(exitroads::QuestionTitle, exitroads::QuestionText(road)))
        return false;

    // Ending from the answer on, not only after the copy: the events run once below start no
    // cycle (whose line would go over "OFF", here and in the share), every wait they are in
    // gives up at once, and no second exit road starts. The wait for the "OFF" copy itself runs
    // no event at all.
    station.RunState = Station::ProgramEnding;
    const auto copiesFinishBy = std::chrono::steady_clock::now() + EndCopiesTime;
    // Pending window messages once, a click waiting among them excepted: it would open its
    // window (a login, a menu) and hold the end for as long as that window stays open.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    WriteOffFile(station);
    PublishOffFile(station, road);
    FinishShareCopies(station, copiesFinishBy);
    CloseUdpSocket(station);
    if (road == ExitRoad::Menu) {
        CloseSerialPorts(station);
        windows.UnloadArchiveWindow();
        SaveWindowLayout(station, windows);
    } else {
        windows.StopMainTimer();
        CloseAllComPorts(station);
        if (road == ExitRoad::CloseBox) SaveWindowLayout(station, windows);
    }
    return true;
}

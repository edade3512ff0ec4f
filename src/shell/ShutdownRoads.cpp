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
// copy, a share that crawls or hangs) is cut at the end of the piece it writes, which removes
// its scratch name, and copied by the next start. A write under way in a share cannot be called
// back, and its name cannot be removed before it returns (a FUSE or network file system holds
// the file meanwhile): so the end waits for the cut copies until EndShareTime after the answer,
// and from the answer on every piece is small enough to end by then on a share that drops to
// 2 kB a second, with a second for each call, in the middle of it. A piece begun before the
// answer is at most the largest at that rate. On a share that hangs the "OFF" copy has used
// that time up, and the end takes only the short waits of EndCutWait longer.
constexpr std::chrono::milliseconds EndCopiesTime{10000};
constexpr std::chrono::milliseconds EndShareTime{20000};
constexpr std::chrono::milliseconds EndCutWait{500};
static_assert(EndShareTime >= CopyPiece::LongestPiece + 2 * CopyPiece::SlowestCall,
              "a piece begun before the end, and the removal of its scratch name, end by then");

// The end's times count from its beginning on the station's clock, which its "OFF" wait went by
// too; the share's threads wait by the steady clock.
void FinishShareCopies(Station& station, qint64 beganMs) {
    const auto now = std::chrono::steady_clock::now();
    const std::chrono::milliseconds passed(station.clock.MonotonicMs() - beganMs);
    station.shareCopier.FinishForEnd(now + EndCopiesTime - passed, now + EndShareTime - passed, EndCutWait);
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
    const qint64 endBeganMs = station.clock.MonotonicMs();
    station.shareCopier.EndComing(std::chrono::steady_clock::now() + EndShareTime);
    // Pending window messages once, a click waiting among them excepted: it would open its
    // window (a login, a menu) and hold the end for as long as that window stays open.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    WriteOffFile(station);
    PublishOffFile(station, road);
    FinishShareCopies(station, endBeganMs);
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

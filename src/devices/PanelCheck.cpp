/*
 * Checks each display panel against the station's probe setup at start-up and then downloads its
 * stored records. For each panel with an address and a port, it selects the panel's link and asks
 * for the device code. It then walks channels 1..16 with CheckChannel until a channel is not Same.
 * A differing configuration ends the whole run with a long banner, and a bad channel line ends it
 * with a returned message. An unanswered channel skips only that panel, and a matching panel has
 * its records downloaded.
 */
#include "devices/PanelCheck.h"
#include "comm/PanelCommands.h"
#include "devices/PanelConfigBlock.h"
#include "devices/PanelFile.h"
#include "devices/PanelLink.h"
#include "devices/PanelRecordDownload.h"
#include "shell/Station.h"
#include <QFile>

namespace {

constexpr double DifferenceBannerSeconds = 16;
constexpr double PanelWarningSeconds = 3;

enum class ChannelCheck { Same, Differs, NoAnswer, BadLine };

QString PanelName(const Station& station) {
    return QStringLiteral("Panel na adrese č.%1").arg(station.devices.PanelAddress);
}

// Asks the panel for channel ch and compares its reply with what the station would write.
ChannelCheck CheckChannel(Station& station, const PanelRecord& panel, int ch, QString* why) {
    PanelReplies& replies = station.comm.Replies<PanelReplies>();
    // Cleared first: a channel the panel does not answer must never be judged by the reply
    // of another channel.
    replies.PanelConfigText.clear();
    QByteArray answer(1, char(ch));
    PanelRequest(station, "R_HUR16", answer, QStringLiteral("Porovnávání CFG zobrazovacího panelu"));
    const QString& line = panel.Lines[size_t(ch)];
    const int slot = PanelLineSlot(line);
    // Slot 0 means the line names no probe, so the channel is accepted whatever the panel replied.
    if (slot == 0) return ChannelCheck::Same;
    if (slot > ProbeTable::SlotCapacity) {
        *why = PanelName(station) + QStringLiteral(": řádek %1 \"%2\" neodkazuje na sondu 1..%3.")
                                        .arg(ch).arg(line).arg(ProbeTable::SlotCapacity);
        return ChannelCheck::BadLine;
    }
    if (replies.PanelConfigText.isEmpty()) {
        *why = PanelName(station) + QStringLiteral(" neodpověděl na dotaz na konfiguraci kanálu %1, "
                                                   "jeho záznamy nebyly načteny.").arg(ch);
        return ChannelCheck::NoAnswer;
    }
    const std::optional<QByteArray> expected =
        panelconfig::ExpectedChannelConfig(station.probes, station.setupGrid, slot);
    // An expected value of nullopt (probe address below 0) never equals a reply, so that channel
    // counts as Differs.
    return expected == replies.PanelConfigText ? ChannelCheck::Same : ChannelCheck::Differs;
}

}  // namespace

QString CheckPanelsAndDownloadRecords(Station& station) {
    if (!QFile::exists(station.folder.File(StationFolder::Panels))) return {};
    if (QString e = LoadPanelTable(station); !e.isEmpty()) return e;
    for (int n = 1; n <= PanelTables::PanelCount; ++n) {
        const PanelRecord& panel = station.panels.Panels[size_t(n)];
        SelectPanelLink(station, panel);
        station.devices.PanelAddress = panel.Address;
        // An address of 0 or a RequestPort of 0 or less skips the panel before any request is
        // sent, the record download included.
        if (panel.Address == 0 || station.comm.RequestPort <= 0) continue;
        QByteArray answer;
        PanelRequest(station, "C", answer, QStringLiteral("Kód zařízení"));
        ChannelCheck result = ChannelCheck::Same;
        QString why;
        // The loop stops at the first channel that is not Same, so any reason left in why belongs
        // to the channel that ended it.
        for (int ch = 1; ch <= PanelTables::ChannelCount && result == ChannelCheck::Same; ++ch)
            result = CheckChannel(station, panel, ch, &why);
        switch (result) {
        case ChannelCheck::Differs:
            station.status.ShowWarning(QStringLiteral("Konfigurace panelu na adrese č.%1 je odlišná od konfigurace v ZOLT !")
                                           .arg(station.devices.PanelAddress),
                                       DifferenceBannerSeconds);
            // Returns empty because the banner is already shown; the remaining panels are neither
            // checked nor downloaded.
            return {};
        case ChannelCheck::BadLine: return why;
        case ChannelCheck::NoAnswer: station.status.ShowWarning(why, PanelWarningSeconds); continue;
        case ChannelCheck::Same: break;
        }
        if (QString e = DownloadPanelRecords(station, panel); !e.isEmpty())
            station.status.ShowWarning(e, PanelWarningSeconds);
    }
    return {};
}

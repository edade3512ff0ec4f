#pragma once
// A station with three probes (a TRV3D at address 3, a QN_ELB8 "K05" at 12, a KORVIN at 20)
// and two simulated HUR16 panels on a loopback UDP line, at bus addresses 4 and 6, whose
// channels 1..3 hold the configuration the station would write for those probes.
#include "archive/ArchiveDbFiles.h"
#include "archive/DayCount.h"
#include "comm/CommStation.h"
#include "devices/RecordDownloadAsker.h"
#include "setup/ProbeGrid.h"
#include "sim/PanelSim.h"
#include "../archive/ArchiveTestSupport.h"

namespace paneltest {

inline QByteArray ChannelRecord(int channel, int address, int sub, int type) {
    QByteArray r;
    r += char(channel);
    r += char(address);
    r += char(sub);
    r += char(type);
    r += QByteArray("\x00\x64\x00\xC8", 4) + "1" + QByteArray(15, 'x') + QByteArray(1, '\0');
    return r;
}

struct PanelStation : CommStation {
    PanelStation() {
        QDir(Folder()).mkdir(QStringLiteral("DATABASE"));  // made by the start-up
        line = server.addUdpLine(QStringLiteral("127.0.0.2"), 0);
        Probe(1, "TRV3D", 3, "");
        Probe(2, "QN_ELB8", 12, "K05");
        Probe(3, "KORVIN", 20, "");
        station->cycle.DataPeriod = 10;
        station->devices.recordAsker = &asker;
        for (int address : {4, 6}) {
            auto* p = static_cast<sim::Hur16Panel*>(line->addDevice(std::make_unique<sim::Hur16Panel>(address)));
            p->channelConfig[0] = ChannelRecord(1, 3, 0, 1);
            p->channelConfig[1] = ChannelRecord(2, 12, 5, 2);
            p->channelConfig[2] = ChannelRecord(3, 20, 0, 6);
            panels << p;
        }
    }

    void Probe(int slot, const char* type, int address, const char* configuration) {
        ProbeRecord& p = station->probes[slot];
        p.Type = QString::fromLatin1(type);
        p.Address = std::int16_t(address);
        p.Name = QStringLiteral("Sonda %1").arg(slot);
        p.Active = true;
        p.Configuration = QString::fromLatin1(configuration);
        station->setupGrid.SetCell(slot, ProbeGrid::ColType, p.Type);
        station->setupGrid.SetCell(slot, ProbeGrid::ColConfiguration, p.Configuration);
        station->setupGrid.SetCell(slot, ProbeGrid::ColAddress, QString::number(address));
        station->setupGrid.SetCell(slot, ProbeGrid::ColName, p.Name);
        station->setupGrid.SetCell(slot, ProbeGrid::ColActive, QStringLiteral("ANO"));
    }

    QString Port() const { return QStringLiteral("127.0.0.2:%1").arg(line->port()); }

    // Records 1..count: 2026-03-r 10+r:15, 10 x r minutes, channel ch the value r x 100 + ch.
    void GiveRecords(sim::Hur16Panel* panel, int count) {
        for (int r = 1; r <= count; ++r) {
            sim::Hur16Panel::Record record;
            record.time = QDateTime(QDate(2026, 3, r), QTime(10 + r, 15));
            record.minutes = quint8(10 * r);
            for (int ch = 0; ch < 16; ++ch) record.words[size_t(ch)] = quint16(r * 100 + ch + 1);
            panel->records.append(record);
        }
    }

    std::vector<archivetest::Row> Rows(int slot) const {
        return archivetest::ReadRows(archivefiles::DbFile(Folder(), slot, 2026));
    }

    // Codes of the requests that reached the panel at `address`.
    QList<QByteArray> CodesAt(int address) const {
        QList<QByteArray> codes;
        for (const sim::SimRequest& r : server.requests())
            if (r.address == address) codes << r.code;
        return codes;
    }

    sim::SimServer server{MonotonicOf(station->clock)};
    sim::SimUdpLine* line = nullptr;
    QList<sim::Hur16Panel*> panels;
    ScriptedRecordDownloadAsker asker;
};

}  // namespace paneltest

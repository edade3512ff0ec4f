/*
 * Runs one probe's exchanges for the information step. Send routes each exchange over the turn's
 * route with the probe's address and configuration. Text writes reach frm_Info only while the
 * window is open for this slot. InfoCloseDisabled disables the window's close command for as long
 * as the object lives. Its destructor brings the command back even when the block is left by an
 * exception.
 */
#include "cycle/InfoBlockTurn.h"
#include "comm/ProbeTransaction.h"
#include "common/Cp1250.h"
#include "cycle/SlotRoute.h"
#include "shell/Station.h"

InfoBlockTurn::InfoBlockTurn(Station& st, int s, const SlotRoute& route)
    : station(st), slot(s), probe(st.probes[s]), route_(route) {}

QByteArray InfoBlockTurn::Send(const QByteArray& code, const QByteArray& parameter,
                               const char* statusText) {
    QByteArray command = code;
    // The parameter goes in through the same buffer that comes back as the decoded answer.
    QByteArray answer = parameter;
    QString folder = probe.Configuration;
    ProbeTransaction(station, command, answer, probe.Address, QString::fromUtf8(statusText),
                     route_.port, route_.link, folder);
    return answer;
}

bool InfoBlockTurn::InfoWindowOpen() const { return InfoWindowOpenFor(station, slot); }

bool InfoWindowOpenFor(const Station& station, int slot) {
    const InfoWindowModel& info = station.displays.Info;
    return info.Open && info.Probe == slot;
}

void InfoBlockTurn::SetInfoText(const QString& text) {
    if (!InfoWindowOpen()) return;
    station.displays.Info.Text1 = text;
    station.displays.Info.Changed();
}

void InfoBlockTurn::AppendInfoText(const QString& text) {
    if (!InfoWindowOpen()) return;
    station.displays.Info.Text1 += text;
    station.displays.Info.Changed();
}

namespace {
void EnableInfoClose(Station& station, int slot, bool enabled) {
    if (!InfoWindowOpenFor(station, slot)) return;
    station.displays.Info.Command1Enabled = enabled;
    station.displays.Info.Changed();
}
}  // namespace

InfoCloseDisabled::InfoCloseDisabled(Station& station, int slot) : station_(station), slot_(slot) {
    EnableInfoClose(station_, slot_, false);
}

InfoCloseDisabled::~InfoCloseDisabled() { EnableInfoClose(station_, slot_, true); }

QString NanoUnitSuffix(const QString& unit) {
    // A unit shorter than four characters is kept whole, so "Gy" gives " [nGy]".
    return QStringLiteral(" [n") + unit.right(4) + QLatin1Char(']');
}

QString DeviceText(const QByteArray& bytes) { return cp1250::Decode(bytes); }

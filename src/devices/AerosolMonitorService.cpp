#include "devices/AerosolMonitorService.h"

#include "comm/AerosolMonitorCommands.h"
#include "comm/ProbeTransaction.h"
#include "comm/Wait.h"
#include "common/Cp1250.h"
#include "common/Numbers.h"
#include "devices/AerosolSpectrumFile.h"
#include "devices/ProbeSearch.h"
#include "shell/Station.h"

#include <cmath>

namespace aerosolservice {

namespace {

constexpr double BannerSeconds = 30.0;

struct Request {
    const char* code;
    const char16_t* statusText;
};

constexpr Request kRequests[CommandCount] = {
    {"C_BLY02", u"Kód sondy."},
    {"D_BLY02", u"Data sondy."},
    {"F_BLY02", u"Průtok v BYL02."},
    {"T_BLY02", u"Test - dioda"},
    {"UvoP_BLY02", u"Uvolnit pásku"},
    {"P_BLY02", u"Posun pásky"},
    {"R_BLY02", u"Start měření."},
    {"X_BLY02", u"Stop měření"},
    {"PriP_BLY02", u"Přitlačit pásku"},
    {"RP_BLY02", u"Čtení parametrů"},
    {"WP_BLY02", u"Zápis parametrů"},
    {"S_BLY02", u"Čtení spektra levého detektoru"},
    {"S_BLY02", u"Čtení spektra pravého detektoru"},
};

// The whole number a box stands for: its leading number (a point only), halves to even.
double WholeNumber(const QString& text) {
    return numbers::RoundHalfEven(numbers::LeadingNumber(text));
}

bool Fits(double value, double low, double high) {
    return std::isfinite(value) && value >= low && value <= high;
}

QString DoesNotFit(const QString& box, double low, double high) {
    return QStringLiteral("Hodnota v poli \"%1\" musí být v rozsahu %2 až %3 - nic nebylo odesláno.")
        .arg(box).arg(low).arg(high);
}

bool IsGain(int index) { return index == 6 || index == 13; }

// One request of the command to the monitor its own search found.
struct Sender {
    Station& station;
    const ServiceTarget& target;
    // The monitor's panes show the command's own traffic: they are emptied when its first
    // request goes out, not when nothing is sent (no monitor, a refused box), which would
    // only wipe what the cycle has shown of the slots it served.
    mutable bool panesCleared = false;

    // Answer in: the request's parameter; out: what the transaction left there.
    QByteArray Send(int command, QByteArray answer = {}) const {
        if (!panesCleared) {
            station.comm.monitor.ClearPanes();
            panesCleared = true;
        }
        QByteArray code = kRequests[command].code;
        QString folder = target.folder;
        ProbeTransaction(station, code, answer, target.address,
                         QString::fromUtf16(kRequests[command].statusText), target.port,
                         target.link, folder);
        return answer;
    }
    // A decoder took an answer frame: it leaves the frame both in the answer and in
    // ReceiveResult; time-outs, faults and unsent requests do not.
    bool Answered(const QByteArray& answer) const {
        return !answer.isEmpty() && answer == station.comm.ReceiveResult;
    }
};

std::array<quint8*, 14> ParameterVariables(AerosolReplies& a) {
    return {&a.AerosolRoiLeftLow[0],  &a.AerosolRoiLeftHigh[0],  &a.AerosolRoiLeftLow[1],
            &a.AerosolRoiLeftHigh[1], &a.AerosolRoiLeftLow[2],   &a.AerosolRoiLeftHigh[2],
            &a.AerosolGainLeft,       &a.AerosolRoiRightLow[0],  &a.AerosolRoiRightHigh[0],
            &a.AerosolRoiRightLow[1], &a.AerosolRoiRightHigh[1], &a.AerosolRoiRightLow[2],
            &a.AerosolRoiRightHigh[2], &a.AerosolGainRight};
}

// The monitor takes its windows low-low-low, high-high-high per side, then both gains.
QByteArray ParameterBlock(const AerosolReplies& a) {
    QByteArray block;
    for (const auto* values : {&a.AerosolRoiLeftLow, &a.AerosolRoiLeftHigh, &a.AerosolRoiRightLow,
                               &a.AerosolRoiRightHigh})
        for (quint8 v : *values) block.append(char(v));
    block.append(char(a.AerosolGainLeft));
    block.append(char(a.AerosolGainRight));
    return block;
}

// Checks every box before anything changes, so a refused write leaves the variables as the
// device last reported them. A gain outside 50..150 is set to the monitor's neutral 100.
std::optional<QString> TakeParameters(Boxes& boxes, AerosolReplies& a) {
    std::array<double, 14> values{};
    for (int i = 0; i < 14; ++i) {
        if (IsGain(i)) {
            const double gain = WholeNumber(boxes.parameters[std::size_t(i)]);
            if (!(gain >= 50 && gain <= 150)) boxes.parameters[std::size_t(i)] = QStringLiteral("100");
        }
        values[std::size_t(i)] = WholeNumber(boxes.parameters[std::size_t(i)]);
        if (!Fits(values[std::size_t(i)], 0, 255)) return DoesNotFit(ParameterBoxName(i), 0, 255);
    }
    const auto variables = ParameterVariables(a);
    for (int i = 0; i < 14; ++i) *variables[std::size_t(i)] = quint8(values[std::size_t(i)]);
    return std::nullopt;
}

void ShowParameters(Boxes& boxes, AerosolReplies& a) {
    const auto variables = ParameterVariables(a);
    for (int i = 0; i < 14; ++i) boxes.parameters[std::size_t(i)] = QString::number(*variables[std::size_t(i)]);
}

void ReadSpectrum(const Sender& sender, int side, const Hooks& hooks, QByteArray* answer = nullptr) {
    const QByteArray got = sender.Send(side == 1 ? LeftSpectrum : RightSpectrum, side == 1 ? "L" : "P");
    if (answer) *answer = got;
    if (hooks.drawSpectrum) hooks.drawSpectrum(side);
}

Result SaveBothSpectra(Station& station, const Sender& sender, const Hooks& hooks) {
    Result result;
    QByteArray left, right;
    ReadSpectrum(sender, 1, hooks, &left);
    const bool leftAnswered = sender.Answered(left);
    ReadSpectrum(sender, 2, hooks, &right);
    const bool rightAnswered = sender.Answered(right);
    if (!leftAnswered || !rightAnswered) {
        // A file under the current time must hold the spectra of now, not stale ones.
        result.message = QStringLiteral("Spektra neuložena: %1 spektrum nebylo přečteno !")
                             .arg(!leftAnswered ? QStringLiteral("levé") : QStringLiteral("pravé"));
        station.status.ShowWarning(result.message, BannerSeconds);
        return result;
    }
    const AerosolReplies& a = station.comm.Replies<AerosolReplies>();
    QString error;
    if (!aerosolspectrumfile::Write(station.folder.File(StationFolder::AerosolFolder),
                                    station.clock.Now(), a.AerosolMeasuringTime, a.AerosolSpectra,
                                    &result.savedFile, &error)) {
        result.message = QStringLiteral("Soubor %1 nelze zapsat: %2").arg(result.savedFile, error);
        station.status.ShowWarning(result.message, BannerSeconds);
        result.savedFile.clear();
    }
    return result;
}

}  // namespace

QString ParameterBoxName(int index) {
    const QString side = index < 7 ? QStringLiteral("L") : QStringLiteral("P");
    const int within = index % 7;
    if (within == 6) return QStringLiteral("Zisk ") + side;
    return QStringLiteral("ROI%1 %2 %3")
        .arg(within / 2 + 1)
        .arg(side, within % 2 == 0 ? QStringLiteral("dolní") : QStringLiteral("horní"));
}

Result Run(Station& station, int command, Boxes& boxes, const Hooks& hooks) {
    Result result;
    if (command < 0 || command >= CommandCount) return result;
    // Only one transaction at a time: a request started now would be refused ("ERR5") in
    // the middle of the running one's wait.
    if (station.comm.InProgress) {
        result.outcome = Outcome::Busy;
        result.message = QStringLiteral("BYL-02: probíhá jiná komunikace, příkaz nebyl proveden.");
        return result;
    }
    const std::optional<ServiceTarget> target =
        FindServiceProbe(station, ProbeTypeIs(QStringLiteral("BLY_02")));
    if (!target) {
        result.outcome = Outcome::NoProbe;
        result.message = NoServiceProbeText(QStringLiteral("BLY_02"));
        return result;
    }
    const Sender sender{station, *target};
    AerosolReplies& a = station.comm.Replies<AerosolReplies>();

    switch (command) {
    case DeviceCode:
        station.devices.InfoDeviceCode = sender.Send(command);
        station.devices.AerosolCaption.Set(cp1250::Decode(station.devices.InfoDeviceCode));
        break;
    case Flow: {
        const double flow = WholeNumber(boxes.flow);
        if (!Fits(flow, -32768, 32767)) {
            result.outcome = Outcome::Refused;
            result.message = DoesNotFit(QStringLiteral("Průtok"), -32768, 32767);
            return result;
        }
        a.AerosolFlowSetpoint = qint16(flow);
        sender.Send(command);
        break;
    }
    case Start: {
        QString copy = boxes.measuringTime;
        const double seconds = numbers::RoundHalfEven(numbers::ParseNumber(copy));
        if (!Fits(seconds, 0, 65535)) {
            result.outcome = Outcome::Refused;
            result.message = DoesNotFit(QStringLiteral("START"), 0, 65535);
            return result;
        }
        station.devices.AerosolSpectrumScale = 0;
        a.AerosolMeasuringTime = qint32(seconds);
        sender.Send(command);
        break;
    }
    case Stop:
        if (hooks.stopAutoReads) hooks.stopAutoReads();
        WaitSeconds(station, 0.5);
        sender.Send(command);
        break;
    case ReadParameters:
        sender.Send(command);
        ShowParameters(boxes, a);
        break;
    case WriteParameters:
        if (const std::optional<QString> refusal = TakeParameters(boxes, a)) {
            result.outcome = Outcome::Refused;
            result.message = *refusal;
            return result;
        }
        sender.Send(command, ParameterBlock(a));
        break;
    case LeftSpectrum:
        ReadSpectrum(sender, 1, hooks);
        break;
    case RightSpectrum:
        ReadSpectrum(sender, 2, hooks);
        break;
    case SaveSpectra:
        return SaveBothSpectra(station, sender, hooks);
    default:
        sender.Send(command);
        break;
    }
    return result;
}

}  // namespace aerosolservice

#include "cycle/Trv3dInfoBlock.h"
#include "comm/DecimalFloat16.h"
#include "comm/DeviceEncodings.h"
#include "comm/GmProbeCommands.h"
#include "comm/ReplyTexts.h"
#include "comm/Wait.h"
#include "common/Numbers.h"
#include "cycle/InfoBlockTurn.h"
#include "devices/Trv3dWindow.h"
#include "shell/Station.h"

namespace {

constexpr double ReadingDelaySeconds = 0.1;
constexpr double RefusalSeconds = 3;

const Trv3dParameter Parameters[] = {
    {2, 300, 700, false, "Parametr MRTVÁ DOBA je mimo povolený rozsah !"},
    {3, 500, 600, false, "Parametr KALIBRAČNÍ KONSTANTA je mimo povolený rozsah !"},
    {4, 5, 30, false, "Parametr STATISTICKÁ CHYBA je mimo povolený rozsah !"},
    {5, 0, 32767, false, "Parametr OFFSET je mimo povolený rozsah !"},
    {6, 0, 32767, true, "Parametr SIGNALIZAČNÍ ÚROVEŇ je mimo povolený rozsah !"},
};

// A limit as the probe table holds it: the shortest text, a zero before a leading point.
QString LimitText(float value) {
    QString text = numbers::NumberText(value, true);
    if (text.startsWith(QLatin1Char('.'))) text.prepend(QLatin1Char('0'));
    else if (text.startsWith(QLatin1String("-."))) text.insert(1, QLatin1Char('0'));
    return text;
}

QString IdentificationText(InfoBlockTurn& turn, const QByteArray (&items)[4]) {
    const ProbeRecord& p = turn.probe;
    const QString unit = NanoUnitSuffix(p.Unit);
    QString t;
    t += QStringLiteral("Popis : ") + p.Name + InfoLineEnd;
    t += QStringLiteral("Port RS485 :") + p.Connection + InfoLineEnd;
    t += QStringLiteral("Typ a verze : ") + DeviceText(items[0]) + InfoLineEnd;
    t += QStringLiteral("v.č.: ") + DeviceText(items[1]) + InfoLineEnd;
    t += QStringLiteral("Inv.c.: ") + DeviceText(items[2]) + InfoLineEnd;
    t += QStringLiteral("Datum kalibrace : ") + DeviceText(items[3]) + InfoLineEnd;
    const float limits[] = {p.Alarm1, p.Alarm2, p.Alarm3};
    for (int n = 1; n <= 3; ++n)
        t += QStringLiteral("Alarm %1 : ").arg(n) + LimitText(limits[n - 1]) + unit + InfoLineEnd;
    return t;
}

// The reading of this exchange: "N_TRV3D"'s two numbers, or the one a serving station's file
// gives (the other line stays empty). Nothing answered shows the exchange's result code in
// both places, not a 0 that would pass for a reading.
QString ReadingText(InfoBlockTurn& turn) {
    GmReplies& gm = turn.station.comm.Replies<GmReplies>();
    gm.Trv3dDoseRateAnswered = gm.Trv3dCountAnswered = false;
    const QByteArray answer = turn.Send("N_TRV3D", {}, "Data ze sondy TRV3D");
    const bool answered = gm.Trv3dDoseRateAnswered || gm.Trv3dCountAnswered;
    auto number = [&](bool read, double value) {
        return answered ? IfRead(read, QString::fromLatin1(replytexts::Whole(value))) : DeviceText(answer);
    };
    return QStringLiteral("PFDE = ") + number(gm.Trv3dDoseRateAnswered, gm.Trv3dDoseRate) +
           NanoUnitSuffix(turn.probe.Unit) + InfoLineEnd + QStringLiteral("Nimp = ") +
           number(gm.Trv3dCountAnswered, gm.Trv3dCount) + InfoLineEnd;
}

// The parameter as the probe holds it, or "?" when its "R_TRV3D" failed: the bytes of a
// result code read as a number ("ERR3" would give 21074) would be written back as a value.
QString ReadParameter(InfoBlockTurn& turn, const Trv3dParameter& parameter) {
    const QByteArray answer = turn.Send("R_TRV3D", QByteArray(1, char(parameter.number)),
                                        "Čtení parametrů sondy TRV3D");
    if (answer.size() < 3 || answer.front() != 'R') return Trv3dWindowModel::Unknown;
    const QByteArray value = answer.mid(1, 2);
    const double v = parameter.decimalFloat ? comm::DecodeDecimalFloat16(value) : comm::BigEndianWord(value);
    return QString::fromLatin1(replytexts::Whole(v));
}

// The window that left the request; another one opened meanwhile starts with its own.
struct AskingWindow {
    Trv3dWindowModel& model;
    const quint32 generation = model.Generation;
    bool StillOpen() const { return model.Generation == generation; }
};

void ShowParameter(const AskingWindow& window, const Trv3dParameter& parameter, const QString& text) {
    if (!window.StillOpen()) return;
    window.model.Text1[size_t(parameter.number - 1)] = text;
    window.model.Changed();
}

void ReadParameters(InfoBlockTurn& turn, const AskingWindow& window) {
    for (const Trv3dParameter& p : Parameters) ShowParameter(window, p, ReadParameter(turn, p));
}

// Writes what the box holds when it fits, else shows the refusal; a box always ends showing
// what the probe holds. Returns whether the value was written.
bool WriteParameter(InfoBlockTurn& turn, const AskingWindow& window, const Trv3dParameter& parameter,
                    const std::optional<int>& typed) {
    Station& st = turn.station;
    bool written = false;
    if (!typed) {
        st.status.ShowWarning(QString::fromUtf8(parameter.refusal), RefusalSeconds);
    } else {
        const qint64 v = *typed;
        QByteArray request(1, char(parameter.number));
        if (parameter.decimalFloat) {
            const auto encoded = comm::EncodeDecimalFloat16(v);
            if (encoded) request += encoded->bytes;
        } else {
            request += char(v / 256);
            request += char(v % 256);
        }
        if (request.size() == 3) {
            turn.Send("W_TRV3D", request, "Zápis parametrů sondy TRV3D");
            written = true;
        }
    }
    ShowParameter(window, parameter, ReadParameter(turn, parameter));
    return written;
}

// The boxes as typed when the request is served: a window closed meanwhile has nothing left
// to write.
void WriteParameters(InfoBlockTurn& turn, const AskingWindow& window) {
    const auto typedBoxes = window.model.Text1;
    for (const Trv3dParameter& p : Parameters) {
        const std::optional<int> typed = ReadTrv3dBox(typedBoxes[size_t(p.number - 1)], p);
        // The signalling level becomes limit 1 (in memory only) once the probe has it: a
        // refused level would leave every value an alarm.
        if (WriteParameter(turn, window, p, typed) && p.number == 6) turn.probe.Alarm1 = float(*typed);
    }
}

void ServeRequest(InfoBlockTurn& turn) {
    DeviceState& devices = turn.station.devices;
    const int request = devices.ServiceRequestOf(trv3dwindow::WindowName);
    const AskingWindow window{devices.Trv3dWindow};
    if (request == trv3dwindow::ReadRequest) ReadParameters(turn, window);
    else if (request == trv3dwindow::WriteRequest) WriteParameters(turn, window);
    else return;
    // A window opened meanwhile has left a request of its own, which waits for the next turn.
    if (!window.StillOpen()) return;
    devices.DropServiceRequest(trv3dwindow::WindowName);
    devices.Trv3dWindow.ButtonsEnabled = true;
    devices.Trv3dWindow.Changed();
}

}  // namespace

const Trv3dParameter& Trv3dParameterOf(int number) {
    for (const Trv3dParameter& p : Parameters)
        if (p.number == number) return p;
    return Parameters[0];
}

std::optional<int> ReadTrv3dBox(const QString& text, const Trv3dParameter& parameter) {
    return numbers::TypedWhole(text, parameter.low, parameter.high);
}

void RunTrv3dInfoBlock(InfoBlockTurn& turn) {
    QByteArray items[4];
    for (int k = 0; k < 4; ++k)
        items[k] = turn.Send("L_TRV3D", QByteArray(1, char(0)) + char(k), "Info ze sondy TRV3D");
    turn.SetInfoText(IdentificationText(turn, items));
    WaitSeconds(turn.station, ReadingDelaySeconds);
    turn.AppendInfoText(ReadingText(turn));
    ServeRequest(turn);
}

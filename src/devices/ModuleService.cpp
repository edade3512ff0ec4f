#include "devices/ModuleService.h"

#include "comm/ConnectionText.h"
#include "comm/DataModuleCommands.h"
#include "comm/ProbeTransaction.h"
#include "common/Numbers.h"
#include "devices/ModuleServiceEncodings.h"
#include "devices/ServiceCommand.h"
#include "shell/Station.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace moduleservice {

namespace {

constexpr int HighestByte = 255;

// The module the dialog names. Every request of a command goes here, whatever the shared
// RequestLink/RequestPort hold by then.
struct Module {
    QString link;
    int port = 0;
    qint16 address = 0;
};

// A box's value: its leading number (a point only), rounded, halves to even.
double BoxValue(const QString& text) { return numbers::RoundHalfEven(numbers::LeadingNumber(text)); }

// "Kanál č.:" -> "Kanál č."
QString BoxName(int box) {
    QString name = BoxLabel(box).trimmed();
    if (name.endsWith(u':')) name.chop(1);
    return name.trimmed();
}

QString OutOfRange(int box, const QString& low, const QString& high) {
    return QStringLiteral("Hodnota v poli \"%1\" musí být v rozsahu %2 až %3 - nic nebylo odesláno.")
        .arg(BoxName(box), low, high);
}
QString OutOfRange(int box, int low, int high) {
    return OutOfRange(box, QString::number(low), QString::number(high));
}

class Refusal {
public:
    explicit Refusal(Station& station) : station_(station) {}
    // False, with the message shown, when the box's value lies outside low..high.
    bool InRange(int box, double value, int low, int high) {
        if (value >= low && value <= high) return true;  // false for NaN too
        Refuse(OutOfRange(box, low, high));
        return false;
    }
    void Refuse(const QString& text) {
        ReportServiceResult(station_, {ServiceOutcome::Refused, text});
        refused_ = true;
    }
    bool Refused() const { return refused_; }

private:
    Station& station_;
    bool refused_ = false;
};

// RequestLink := the text before the first ":", RequestPort := the number after it.
// nullopt without a ":" (link and port are then cleared); else the number as typed, which
// stands in RequestPort only when it is a port.
std::optional<double> ReadPortBox(Station& station, const QString& text) {
    TransactionState& t = station.comm;
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0) {
        t.RequestLink.clear();
        t.RequestPort = 0;
        return std::nullopt;
    }
    t.RequestLink = text.left(colon);
    const double port = BoxValue(text.mid(colon + 1));
    t.RequestPort = port >= 1 && port <= comm::HighestPort ? int(port) : 0;
    return port;
}

// Every value a command puts into a request must fit where it goes; checked before the
// first request, so that a refused command sends nothing at all.
void CheckBoxes(Refusal& check, int command, const BoxTexts& boxes) {
    if (!check.InRange(Address, BoxValue(boxes[Address]), -32768, 32767)) return;
    switch (command) {
    case ChannelActivation: {
        const ByteParameters mask = ActivationMask(boxes[Active]);
        if (mask.high > HighestByte || mask.low > HighestByte)
            check.Refuse(QStringLiteral("Pole \"%1\" dává bajt masky %2, nejvýše smí být 255 "
                                        "(pište jen 0 a 1) - nic nebylo odesláno.")
                             .arg(BoxName(Active))
                             .arg(std::max(mask.high, mask.low)));
        break;
    }
    case ChannelData:
        // Channels 1 up to the box's number are read; none when it is below 1.
        if (!(BoxValue(boxes[Channel]) <= HighestByte)) check.Refuse(OutOfRange(Channel, 0, HighestByte));
        break;
    case ChannelLimit:
        if (!check.InRange(Channel, BoxValue(boxes[Channel]), 0, HighestByte)) return;
        if (!LimitBytes(numbers::LeadingNumber(boxes[Limit])))
            check.Refuse(OutOfRange(Limit, QStringLiteral("0"), QStringLiteral("999E+15")));
        break;
    case ChannelSetup:
        for (int box : {Channel, Type, InterfaceAddress})
            if (!check.InRange(box, BoxValue(boxes[box]), 0, HighestByte)) return;
        break;
    case RecordReadout:
        check.InRange(Address, BoxValue(boxes[Address]), 1, DataModuleReplies::MaxModuleAddress);
        break;
    default:
        break;
    }
}

class Sender {
public:
    Sender(Station& station, Module module) : station_(station), module_(std::move(module)) {}

    // One request; what the transaction left in its Answer (a decoded text or a result code).
    QByteArray Send(const char* code, const QString& statusText) {
        QByteArray command = code;
        QByteArray answer;
        QString folder;
        ProbeTransaction(station_, command, answer, module_.address, statusText, module_.port,
                         module_.link, folder);
        return answer;
    }
    void Parameters(std::initializer_list<double> values) {
        int k = 1;
        for (double v : values) station_.comm.FrameValues[k++] = v;
    }
    qint16 Address() const { return module_.address; }

private:
    Station& station_;
    Module module_;
};

QString WithBox(const char16_t* text, const QString& box) { return QString::fromUtf16(text) + box; }

// The count is the module's only when "Zp_VASK" was answered: a failed read leaves the
// count of an earlier one behind, and reading (and offering to clear) records by it would
// act on records the module may not hold.
bool RecordCountRead(const QByteArray& answer) {
    if (answer.isEmpty()) return false;
    for (char c : answer)
        if (c < '0' || c > '9') return false;
    return true;
}

void ReadOutRecords(Station& station, Sender& send, const QString& addressText) {
    send.Parameters({0, 0, 1});
    if (!RecordCountRead(send.Send("Zp_VASK", QStringLiteral("Počet záznamů v modulu VASK."))))
        return;
    const int count = station.comm.Replies<DataModuleReplies>().ModuleRecordCounts[size_t(send.Address())];
    if (count <= 0) return;
    for (int r = 1; r <= count; ++r) {
        send.Parameters({double(r / 256), double(r % 256), 0});
        send.Send("Zt_VASK", QStringLiteral("Čas záznamu v modulu VASK."));
        for (int c = 1; c <= 16; ++c) {
            send.Parameters({double(r / 256), double(r % 256), double(c)});
            send.Send("Zd_VASK", QStringLiteral("Data záznamu v modulu VASK."));
        }
    }
    if (station.prompt.AskYesDefault(QStringLiteral("Dotaz"),
                                     QStringLiteral("Přejete si záznamy z VASK (ADR=") + addressText +
                                         QStringLiteral(") vymazat ?")))
        send.Send("R_VASK", QStringLiteral("Nulování záznamů v VASK modulech."));
}

void RunCommand(Station& station, Sender& send, int command, const BoxTexts& boxes) {
    const QString& channel = boxes[Channel];
    switch (command) {
    case DeviceCode:
        send.Send("C", QStringLiteral("Kod modulu VASK."));
        break;
    case ChannelActivation: {
        const ByteParameters mask = ActivationMask(boxes[Active]);
        send.Parameters({double(mask.high), double(mask.low)});
        send.Send("A_VASK", WithBox(u"Data VASK, kanál č.:", channel));
        send.Send("S_VASK", QStringLiteral("Stav modulu VASK."));
        break;
    }
    case ChannelData: {
        const double channels = BoxValue(channel);
        for (int c = 1; c <= channels; ++c) {
            send.Parameters({double(c)});
            send.Send("D_VASK", WithBox(u"Data VASK, kanál č.:", channel));
        }
        break;
    }
    case ClockInit:
        send.Send("I_VASK", QStringLiteral("Inicializace času v VASK."));
        break;
    case SetClock:
        send.Send("K_VASK", QStringLiteral("Nastavení reálného času do VASK."));
        break;
    case ChannelLimit: {
        const ByteParameters limit = *LimitBytes(numbers::LeadingNumber(boxes[Limit]));
        send.Parameters({BoxValue(channel), double(limit.high), double(limit.low)});
        send.Send("L_VASK", WithBox(u"Nastavení limitu VASK kanál č.:", channel));
        send.Parameters({BoxValue(channel)});
        send.Send("D_VASK", WithBox(u"Data VASK kanál č.:", channel));
        break;
    }
    case ChannelSetup:
        send.Parameters({BoxValue(channel), BoxValue(boxes[Type]), BoxValue(boxes[InterfaceAddress]),
                         BoxValue(boxes[InterfaceChannel]) == 2 ? 50.0 : 49.0});
        send.Send("X_VASK", WithBox(u"Nastavení kanálu č.:", channel));
        break;
    case ModuleState:
        send.Send("S_VASK", QStringLiteral("Stav modulu VASK."));
        break;
    case ReadClock:
        send.Send("T_VASK", QStringLiteral("Reálný čas v modulu VASK."));
        break;
    case RecordReadout:
        ReadOutRecords(station, send, boxes[Address]);
        break;
    default:
        break;
    }
}

}  // namespace

QString ButtonCaption(int button) {
    static const char* const captions[] = {
        "Kód VASK",          "Aktivace kanálu ANO/NE",  "Data ze sondy č.:",
        "Inicializace času", "Nastavení reálného času", "Limit pro kanál č.:",
        "Nastavení kanálu VASK", "Stav VASK",           "Čtení času z VASK",
        "Záznamy v VASK",    "&Zavřít"};
    return button >= 0 && button <= CloseButton ? QString::fromUtf8(captions[button]) : QString();
}

QString BoxLabel(int box) {
    static const char* const labels[BoxCount] = {"Port :",      "Adresa :",    "Kanál č.:",
                                                 "Typ :",       "Adresa INT :", "Kanál INT :",
                                                 "Limit :",     "Aktivní :"};
    return box >= 0 && box < BoxCount ? QString::fromUtf8(labels[box]) : QString();
}

QString RangeLabel(int box) {
    static const char* const ranges[BoxCount] = {"",          "( 1 - 32 )", "( 1 - 16 )", "( 1 - 9 )",
                                                 "( 1 - 32 )", "( 1 - 2 )", "",           ""};
    return box >= 0 && box < BoxCount ? QString::fromUtf8(ranges[box]) : QString();
}

BoxTexts DesignTexts() {
    return {QStringLiteral("RS232:1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"),
            QStringLiteral("1"),       QStringLiteral("1"), QStringLiteral("100"),
            QStringLiteral("0000000000000000")};
}

DialogSetup PrepareDialog(Station& station, int command) {
    station.devices.ModuleServiceCommand = std::int16_t(command);
    DialogSetup setup;
    setup.caption = QStringLiteral("VASK - ") + ButtonCaption(command);
    setup.enabled[Port] = true;
    setup.enabled[Address] = true;
    switch (command) {
    case ChannelActivation:
        setup.enabled[Active] = true;
        break;
    case ChannelData:
        setup.enabled[Channel] = true;
        break;
    case ChannelLimit:
        setup.enabled[Channel] = setup.enabled[Limit] = true;
        break;
    case ChannelSetup:
        for (int box : {Channel, Type, InterfaceAddress, InterfaceChannel}) setup.enabled[size_t(box)] = true;
        break;
    default:
        break;
    }
    return setup;
}

Outcome Close(Station& station, const QString& portText) {
    return ReadPortBox(station, portText) ? Outcome::Close : Outcome::StayOpen;
}

Outcome Ok(Station& station, const BoxTexts& boxes) {
    // Only one transaction at a time: a request started now would be refused ("ERR5") in
    // the middle of the running one's wait.
    if (station.comm.InProgress) {
        ReportServiceResult(station, {ServiceOutcome::Busy,
                                      QStringLiteral("VASK: probíhá jiná komunikace, příkaz nebyl proveden.")});
        return Outcome::StayOpen;
    }
    // Checked as the number typed: converted to an int first, a port like 1e10 would not fit.
    const std::optional<double> port = ReadPortBox(station, boxes[Port]);
    if (!port) return Outcome::StayOpen;
    Refusal check(station);
    if (!check.InRange(Port, *port, 1, comm::HighestPort)) return Outcome::StayOpen;
    const int command = station.devices.ModuleServiceCommand;
    CheckBoxes(check, command, boxes);
    if (check.Refused()) return Outcome::StayOpen;

    Sender send(station, Module{station.comm.RequestLink, station.comm.RequestPort,
                                qint16(BoxValue(boxes[Address]))});
    RunCommand(station, send, command, boxes);
    return Outcome::Close;
}

}  // namespace moduleservice

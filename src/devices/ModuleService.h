#pragma once
#include <QString>
#include <array>

class Station;

// The data-collection module's service: one command per click, sent to the module whose
// port and bus address the operator types, without the windows. The results are read in
// the communication monitor; nothing here judges an answer.
namespace moduleservice {

enum Command {
    DeviceCode = 0, ChannelActivation, ChannelData, ClockInit, SetClock, ChannelLimit,
    ChannelSetup, ModuleState, ReadClock, RecordReadout,
};
inline constexpr int CommandCount = 10;
// The command menu's eleventh button closes it.
inline constexpr int CloseButton = 10;

// The dialog's boxes Text1(0)..Text1(7).
enum Box { Port = 0, Address, Channel, Type, InterfaceAddress, InterfaceChannel, Limit, Active };
inline constexpr int BoxCount = 8;
inline constexpr int ActiveMaxLength = 16;

using BoxTexts = std::array<QString, BoxCount>;

// Captions of the command menu's buttons Command1(0)..Command1(10).
QString ButtonCaption(int button);
// The dialog's labels and range labels, by box.
QString BoxLabel(int box);
QString RangeLabel(int box);  // empty where the box has none
// What every opening of the dialog starts from.
BoxTexts DesignTexts();

// The preparation of the dialog for a command: remembers the command in
// DeviceState::ModuleServiceCommand; the boxes it uses are enabled (the port always).
struct DialogSetup {
    QString caption;  // "VASK - " + the button's caption
    std::array<bool, BoxCount> enabled{};
};
DialogSetup PrepareDialog(Station& station, int command);

// What the dialog does after a button.
enum class Outcome { Close, StayOpen };

// "&Ok": reads the port box into RequestLink/RequestPort, then runs the remembered command
// against that port and the address box. Stays open, with nothing sent, when the port box
// has no ":", when a box holds a value the request cannot carry (a message names the box)
// or while another transaction is in progress (the banner says so).
Outcome Ok(Station& station, const BoxTexts& boxes);

// "&Zavřít": reads the port box the same way; stays open when it has no ":".
Outcome Close(Station& station, const QString& portText);

}  // namespace moduleservice

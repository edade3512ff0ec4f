#pragma once
#include <QByteArray>
#include <QString>
#include <array>
#include <functional>

class Station;

// The commands of the aerosol monitor's service window, without the window: the window, the
// cycle's information step (command 0) and tests run them alike.
namespace aerosolservice {

enum Command {
    DeviceCode = 0, ReadData, Flow, Test, ReleaseTape, ShiftTape, Start, Stop, PressTape,
    ReadParameters, WriteParameters, LeftSpectrum, RightSpectrum, SaveSpectra,
};
inline constexpr int CommandCount = 14;

// The texts of the window's boxes that the commands read and write.
struct Boxes {
    QString flow = QStringLiteral("0");              // Text1(0)
    QString measuringTime = QStringLiteral("1800");  // Text1(2)
    // Text1(3)..Text1(16): left ROI1..3 low/high, left gain, right ROI1..3 low/high, right gain
    std::array<QString, 14> parameters = [] {
        std::array<QString, 14> texts;
        texts.fill(QStringLiteral("0"));
        return texts;
    }();
};

// What the window is asked to do around a command.
struct Hooks {
    std::function<void(int side)> drawSpectrum;  // after a spectrum read: 1 left, 2 right
    std::function<void()> stopAutoReads;         // STOP: untick both AUTO boxes
};

enum class Outcome {
    Sent,      // the requests went out (the window does not judge the answers)
    Busy,      // another transaction was in progress: nothing sent
    NoProbe,   // no "BLY_02" slot with ":": nothing sent
    Refused,   // a box value does not fit: nothing sent
};

struct Result {
    Outcome outcome = Outcome::Sent;
    QString message;    // why nothing was sent, or what went wrong after (spectrum file)
    QString savedFile;  // the spectrum file written by SaveSpectra
};

Result Run(Station& station, int command, Boxes& boxes, const Hooks& hooks = {});

// The box's name as the message shows it (Text1(3) -> "ROI1 L dolní").
QString ParameterBoxName(int index);

}  // namespace aerosolservice

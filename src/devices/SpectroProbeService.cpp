/*
 * Turns the spectrometric set-up window's requests and boxes into probe traffic and parameters.
 * The probe's type picks the KOB2 or KOB3 command and status text. TakeBoxes checks every value
 * the family's write carries before changing any parameter. ShowParameters formats the parameters
 * back into the box texts.
 */
#include "devices/SpectroProbeService.h"

#include "comm/ProbeTransaction.h"
#include "comm/SpectroProbeCommands.h"
#include "common/Numbers.h"
#include "shell/Station.h"

#include <cmath>

namespace spectroservice {

namespace {

struct Code {
    const char* kob2;
    const char* kob3;
    const char16_t* kob2Status;
    const char16_t* kob3Status;
};

const Code& CodeOf(Request request) {
    // The rows follow the Request order because CodeOf indexes by int(request): ReadParameters row
    // 0, WriteParameters row 1, ReadCounts row 2.
    static const Code codes[] = {
        {"KOB2_R", "KOB3_R", u"Parametry sondy KOB2", u"Parametry sondy KOB3"},
        {"KOB2_W", "KOB3_W", u"Parametry do sondy KOB2", u"Parametry do sondy KOB3"},
        {"KOB2_K1", "KOB3_K1", u"Data ze sondy KOB2", u"Data ze sondy KOB3"},
    };
    return codes[int(request)];
}

struct Range {
    double low;
    double high;
};

// What the requests can carry of each box.
constexpr Range kRanges[BoxCount] = {{0, 255}, {0, 255}, {0, 255}, {0, 255},
                                     {0, 32767}, {0, 65535}, {0, 255}};

// A KOB3 write carries neither D3, KF nor POZADÍ, so those boxes are checked only for KOB2.
bool CarriedByKob3(int box) { return box != D3 && box != KF && box != Background; }

double WholeNumber(const QString& text) {
    // Halves go to even: "12.5" gives 12, "13.5" gives 14.
    return numbers::RoundHalfEven(numbers::LeadingNumber(text));
}

bool Fits(double value, Range range) {
    // NaN and infinities fail every range.
    return std::isfinite(value) && value >= range.low && value <= range.high;
}

QString DoesNotFit(int box) {
    return QStringLiteral("Hodnota v poli \"%1\" musí být v rozsahu %2 až %3 - nic nebylo odesláno.")
        .arg(BoxName(box))
        .arg(kRanges[box].low)
        .arg(kRanges[box].high);
}

}  // namespace

Boxes ZeroBoxes() {
    Boxes boxes;
    boxes.fill(QStringLiteral("0"));
    return boxes;
}

QString BoxName(int box) {
    static const char* const names[BoxCount] = {"VN", "D1", "D2", "D3", "KF", "POZADÍ", "ADRESA"};
    // Any index outside 0 to 6 gives an empty name.
    return box >= 0 && box < BoxCount ? QString::fromUtf8(names[box]) : QString();
}

ProbeTypeRule ProbeRule() {
    return [](const QString& type) {
        return type.contains(QLatin1String("KOB3")) || type.contains(QLatin1String("KOB2"));
    };
}

bool IsKob2(const ServiceTarget& target) { return target.type.contains(QLatin1String("KOB2")); }

bool Send(Station& station, const ServiceTarget& target, Request request) {
    const Code& code = CodeOf(request);
    const bool kob2 = IsKob2(target);
    // Only the type decides the family; a type holding both "KOB2" and "KOB3" is sent KOB2 codes.
    QByteArray command = kob2 ? code.kob2 : code.kob3;
    QByteArray answer;
    QString folder = target.folder;
    const TransactionEnd end =
        ProbeTransaction(station, command, answer, target.address,
                         QString::fromUtf16(kob2 ? code.kob2Status : code.kob3Status),
                         target.port, target.link, folder);
    if (end != TransactionEnd::Completed) return false;
    // Reads and writes count as answered whenever the transaction completed; only a count read
    // also checks what came back.
    if (request != Request::ReadCounts) return true;
    // A count answer puts its byte dump there; one without its counts leaves nothing.
    return !answer.isEmpty() && !answer.startsWith("ERR");
}

std::optional<QString> TakeBoxes(const Boxes& boxes, bool kob2, SpectroReplies& replies) {
    std::array<double, BoxCount> values{};
    for (int box = 0; box < BoxCount; ++box) {
        const QString& text = boxes[std::size_t(box)];
        // POZADÍ keeps its fraction, while every other box is rounded to a whole number.
        values[std::size_t(box)] =
            box == Background ? numbers::LeadingNumber(text) : WholeNumber(text);
        // POZADÍ is checked rounded but stored unrounded: 65535.4 rounds to 65535, fits 0 to
        // 65535, and 65535.4 is kept.
        const double carried = box == Background ? numbers::RoundHalfEven(values[std::size_t(box)])
                                                 : values[std::size_t(box)];
        const bool sent = kob2 || CarriedByKob3(box);
        if (!Fits(carried, kRanges[box])) {
            // Returns before any take runs, so a refused write leaves every parameter unchanged.
            if (sent) return DoesNotFit(box);
            // For KOB3, D3 = "300" is out of 0 to 255 but not carried, so it becomes NaN and
            // SpectroD3 keeps its old value.
            values[std::size_t(box)] = std::nan("");  // not carried: the variable stays
        }
    }
    auto take = [&values](int box, auto& variable) {
        const double v = values[std::size_t(box)];
        // Casts to the variable's own type; every value reaching here passed its range check.
        if (!std::isnan(v)) variable = static_cast<std::remove_reference_t<decltype(variable)>>(v);
    };
    take(VN, replies.SpectroVN);
    take(D1, replies.SpectroD1);
    take(D2, replies.SpectroD2);
    take(D3, replies.SpectroD3);
    take(KF, replies.SpectroKF);
    take(Background, replies.SpectroBackground);
    take(Address, replies.SpectroAddress);
    return std::nullopt;
}

void ShowParameters(const SpectroReplies& replies, Boxes& boxes, bool withAddress) {
    boxes[VN] = QString::number(replies.SpectroVN);
    boxes[D1] = QString::number(replies.SpectroD1);
    boxes[D2] = QString::number(replies.SpectroD2);
    boxes[D3] = QString::number(replies.SpectroD3);
    boxes[KF] = QString::number(replies.SpectroKF);
    // As a single-precision number prints: at most seven significant digits.
    boxes[Background] = QString::number(double(replies.SpectroBackground), 'g', 7);
    if (withAddress) boxes[Address] = QString::number(replies.SpectroAddress);
}

}  // namespace spectroservice

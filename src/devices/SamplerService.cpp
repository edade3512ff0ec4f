#include "devices/SamplerService.h"

#include <QList>

namespace samplerservice {

namespace {

struct Request {
    const char* code;
    const char16_t* statusText;
};

constexpr Request kReadAddress{"AR_TEZA", u"Čtení adresy TEZA-10"};

// The start, stop and data requests go to the address the sampler has just reported, so
// the address reading comes first; "Nastav A" uses the address of the last reading.
QList<Request> RequestsOf(Button button) {
    switch (button) {
    case Button::ReadAddress: return {kReadAddress};
    case Button::SetAddress: return {{"AW_TEZA", u"Nastavení adresy TEZA-10"}};
    case Button::Start: return {kReadAddress, {"SA_TEZA", u"START TEZA-10"}};
    case Button::Stop: return {kReadAddress, {"TO_TEZA", u"STOP TEZA-10"}};
    case Button::Data: return {kReadAddress, {"DA_TEZA", u"Data z TEZA-10"}};
    case Button::Cancel: return {};
    }
    return {};
}

}  // namespace

ServiceResult Run(Station& station, Button button) {
    ServiceResult result;
    const std::optional<ServiceTarget> target =
        StartServiceCommand(station, QStringLiteral("TEZA_10"), ProbeTypeContains(QStringLiteral("TEZA")), result);
    if (!target) return result;
    for (const Request& request : RequestsOf(button)) {
        QByteArray answer;
        SendServiceRequest(station, *target, request.code, answer, QString::fromUtf16(request.statusText));
    }
    return result;
}

}  // namespace samplerservice

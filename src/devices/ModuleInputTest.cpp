#include "devices/ModuleInputTest.h"

#include "common/Numbers.h"

namespace moduleinputtest {

int Parameter(const QString& box) {
    const double p = numbers::RoundHalfEven(numbers::LeadingNumber(box));
    return p >= 1 && p <= 9 ? int(p) : 1;
}

ServiceResult Run(Station& station, const QString& box) {
    ServiceResult result;
    const std::optional<ServiceTarget> target =
        StartServiceCommand(station, QStringLiteral("QN_OJ1"), ProbeTypeContains(QStringLiteral("QN_OJ1")), result);
    if (!target) return result;
    // One read with the box's parameter: the operator asks for that input's test data.
    QByteArray answer = QByteArray::number(Parameter(box));
    SendServiceRequest(station, *target, "D_OJ", answer, QStringLiteral("Testovaci data y QN_OJ1"));
    return result;
}

}  // namespace moduleinputtest

#include "devices/FlowTransducerReadout.h"

#include "comm/FlowTransducerCommands.h"
#include "comm/TransactionState.h"
#include "shell/Station.h"

namespace transducerreadout {

namespace {

struct Step {
    const char* query;
    const char16_t* statusText;
    Box box;
    float FlowTransducerReplies::*value;  // nullptr: the answer line as received
    int decimals;
};

constexpr Step kSteps[] = {
    {"?Rev", u"Verze převodníku.", Box::Version, nullptr, 0},
    {"?IP", u"Aktualni tlak převodníku [Pa]", Box::Value, &FlowTransducerReplies::StackFlow, 5},
    {"?ScalO", u"Scale MAX pressure [Pa]", Box::ScaleO, &FlowTransducerReplies::TransducerScaleO, 5},
    {"?ScalU", u"Scale MIN pressure [Pa]", Box::ScaleU, &FlowTransducerReplies::TransducerScaleU, 5},
    {"?ScalVS", u"Scale MAX Vol. strom [m3/h]", Box::ScaleVS, &FlowTransducerReplies::TransducerScaleVS, 0},
    {"?ScalMF", u"Scale MAX Mass. strom [kg/s]", Box::ScaleMF, &FlowTransducerReplies::TransducerScaleMF, 5},
    {"?ScalSG", u"Scale MAX Speed [m/s]", Box::ScaleSG, &FlowTransducerReplies::TransducerScaleSG, 5},
};

// The answer line without its line end, which a one-line box cannot show.
QString AnswerLine(const QByteArray& received) {
    QByteArray line = received;
    while (line.endsWith('\r') || line.endsWith('\n')) line.chop(1);
    return QString::fromLatin1(line);
}

}  // namespace

QString FixedText(double value, int decimals) {
    const QString text = QString::number(value, 'f', decimals);
    return text.toDouble() == 0 ? QString::number(0.0, 'f', decimals) : text;
}

ServiceResult Read(Station& station, const ShowBox& show) {
    ServiceResult result;
    const std::optional<ServiceTarget> target =
        StartServiceCommand(station, QStringLiteral("GELMA"), ProbeTypeIs(QStringLiteral("GELMA")), result);
    if (!target) return result;
    const FlowTransducerReplies& replies = station.comm.Replies<FlowTransducerReplies>();
    for (const Step& step : kSteps) {
        show(step.box, QStringLiteral("?"));
        // The transducer takes its query as the request's parameter.
        QByteArray answer = step.query;
        SendServiceRequest(station, *target, "GELMA", answer, QString::fromUtf16(step.statusText));
        // A failed answer leaves the values of the last good one; they are shown as they are.
        show(step.box, step.value ? FixedText(replies.*step.value, step.decimals)
                                  : AnswerLine(station.comm.ReceiveResult));
    }
    return result;
}

}  // namespace transducerreadout

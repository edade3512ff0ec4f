#include "comm/FlowTransducerCommands.h"
#include "comm/CommandTable.h"
#include "comm/Exchange.h"
#include "comm/TransactionState.h"
#include "common/Numbers.h"
#include "shell/Station.h"
#include <cmath>

// The stack's flow and pressure transducer speaks ASCII lines: the query ("?IP") with CR LF,
// answered by a line ending in CR whose number follows its first blank, with a decimal comma
// or a point. An answer whose number is missing is a failure: read as 0 it would report a
// still stack.

namespace comm {

namespace {

FlowTransducerReplies& Flow(Exchange& ex) { return ex.state.Replies<FlowTransducerReplies>(); }

void BuildQuery(Exchange& ex) {
    Flow(ex).GelmaQuery = ex.answer;
    ex.command = ex.answer + "\r\n";
}

// The number of the answer: the text from its first blank on.
float AnswerNumber(const QByteArray& answer) {
    const qsizetype blank = answer.indexOf(' ');
    if (blank < 0) Exchange::Fail(QStringLiteral("odpověď převodníku je bez mezery"));
    QByteArray text = answer.mid(blank);
    text.replace(',', '.');
    qsizetype i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    if (i < text.size() && text[i] == '.') ++i;
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        Exchange::Fail(QStringLiteral("odpověď převodníku je bez čísla"));
    return float(numbers::LeadingNumber(QString::fromLatin1(text)));
}

struct StackReading {
    double speed = 0;  // m/s
    float flow = 0;    // m3/h
};

// The speed curve of KOMIN.CFG, from near StackCoefA at a small pressure to StackCoefC at a
// large one, times the pipe's cross-section in cm2.
StackReading StackFlowOf(float pressure, const StationSettings& s) {
    StackReading r;
    if (pressure > 0) {
        const double power = std::pow(double(pressure), s.StackCoefD);
        const double denominator = power + s.StackCoefB;
        if (denominator == 0 || !std::isfinite(denominator))
            Exchange::Fail(QStringLiteral("křivku rychlosti nelze spočítat pro %1 Pa").arg(pressure));
        r.speed = (s.StackCoefC * power + s.StackCoefA * s.StackCoefB) / denominator;
        if (!std::isfinite(r.speed) || std::abs(r.speed) > 3.4e38)
            Exchange::Fail(QStringLiteral("křivka rychlosti přetekla pro %1 Pa").arg(pressure));
    }
    const double flow = double(s.StackPipeA) * s.StackPipeB * float(r.speed) * 3600.0 / 10000.0;
    if (!std::isfinite(flow) || std::abs(flow) > 3.4e38)
        Exchange::Fail(QStringLiteral("průtok komínem přetekl pro %1 Pa").arg(pressure));
    r.flow = float(flow);
    return r;
}

Finished LineLoggedAndShown(Exchange& ex) {
    ex.SetResultLine(ex.state.ReceiveResult);
    return ex.FinishLogged();
}

Finished DecodeAnswer(Exchange& ex) {
    FlowTransducerReplies& f = Flow(ex);
    const QByteArray& query = f.GelmaQuery;
    const QByteArray& r = ex.state.ReceiveResult;
    if (query == "?Rev") {
        ex.answer = r;
        return LineLoggedAndShown(ex);
    }
    if (query == "?IP") {
        const StackReading reading = StackFlowOf(AnswerNumber(r), ex.station.settings);
        f.StackFlow = reading.flow;
        ex.SetResultLine(r + "\r\nRychlost : " + QByteArray::number(reading.speed, 'f', 2) + " [m/s]");
        return ex.FinishLogged();
    }
    struct Scale {
        const char* query;
        float FlowTransducerReplies::*field;
        double factor;
    };
    static const Scale scales[] = {
        {"?ScalO", &FlowTransducerReplies::TransducerScaleO, 1},
        {"?ScalU", &FlowTransducerReplies::TransducerScaleU, 1},
        {"?ScalVS", &FlowTransducerReplies::TransducerScaleVS, 3600},
        {"?ScalMF", &FlowTransducerReplies::TransducerScaleMF, 1},
        {"?ScalSG", &FlowTransducerReplies::TransducerScaleSG, 1},
    };
    for (const Scale& scale : scales)
        if (query == scale.query) {
            f.*scale.field = float(AnswerNumber(r) * scale.factor);
            return LineLoggedAndShown(ex);
        }
    // Another query is sent and answered, but nothing is decoded from it.
    return ex.FinishLogged();
}

}  // namespace

void RegisterFlowTransducerCommands(CommandTable& table) {
    CommandSpec spec;
    spec.code = "GELMA";
    spec.form = AnswerForm::CrLine;
    spec.build = BuildQuery;
    spec.decode = DecodeAnswer;
    table.Add(spec);
}

}  // namespace comm

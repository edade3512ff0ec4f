// Feeds device bytes through the answer assembly and, when an answer completes, through the
// decoder of the code under way; also builds every code's request from outside parameters.
// Input: [code index] [address] [expected length] then chunks, each a length byte and bytes.
#include "comm/AnswerAssembly.h"
#include "comm/AnswerFrame.h"
#include "comm/DecimalFloat16.h"
#include "comm/Exchange.h"
#include "comm/ProbeTransaction.h"
#include "comm/TransactionState.h"
#include "common/Clock.h"
#include "common/Prompt.h"
#include "shell/Station.h"
#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>

namespace {

struct Harness {
    Harness() : app(argc, argv), station(folder.path(), clock, prompt) {
        codes = station.comm.commands.Codes();
        std::sort(codes.begin(), codes.end());
        station.comm.LocalAddress = QStringLiteral("127.0.0.1");
    }
    int argc = 1;
    char name[8] = "fuzz";
    char* argv[2] = {name, nullptr};
    QCoreApplication app;
    QTemporaryDir folder;
    SystemClock clock;
    ScriptedPrompt prompt;
    Station station;
    QList<QByteArray> codes;
};

void Decode(Harness& h, const comm::CommandSpec& spec, qint16 address) {
    TransactionState& t = h.station.comm;
    if (t.ReceiveResult.isEmpty() || t.ReceiveResult.endsWith("CSUM ERROR") || !spec.decode) return;
    QByteArray command = spec.code;
    QByteArray answer;
    const QString link = QStringLiteral("127.0.0.2");
    comm::Exchange ex(h.station, command, answer, address, link, 10001);
    try {
        spec.decode(ex);
    } catch (const comm::TransactionFault&) {
        // a short or malformed answer: the transaction's fault path
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness* h = new Harness;
    if (size < 3 || h->codes.isEmpty()) return 0;
    TransactionState& t = h->station.comm;
    const comm::CommandSpec* spec = t.commands.Find(h->codes[data[0] % h->codes.size()]);
    const qint16 address = data[1];

    t.CurrentCommand = spec->code;
    t.RequestAddress = address;
    t.AnswerDestination = 0;
    t.ExpectedLength = data[2];
    t.AnswerBuffer.clear();
    t.ReceiveResult.clear();
    size_t at = 3;
    QByteArray all;
    while (at < size) {
        const size_t n = std::min<size_t>(data[at], size - at - 1);
        const QByteArray chunk(reinterpret_cast<const char*>(data + at + 1), qsizetype(n));
        all += chunk;
        comm::AccumulateAnswer(t, chunk);
        at += n + 1;
    }
    Decode(*h, *spec, address);

    // The frame helpers on the raw bytes.
    comm::answerframe::ChecksumMatches(all);
    comm::answerframe::FindStart(all, 0, quint8(address));
    comm::DecodeDecimalFloat16(all);

    // The code's request built with the bytes as its parameter (nothing is sent: RANDOM).
    if (spec->build) {
        QByteArray command = spec->code;
        QByteArray answer = all;
        QString folder;
        ProbeTransaction(h->station, command, answer, address, QString(), 100,
                         QStringLiteral("RANDOM"), folder);
    }
    t.monitor.ClearPanes();
    h->station.status.SetPanelText(1, QString());  // decoders append to it
    return 0;
}

// The cycle's own cost of alarm e-mails: 64 demonstration probes enter alarm in every pass,
// each handing one message over to a mailer whose server accepts the connection and never
// answers, against the same pass with e-mail off. The difference per message is what an
// alarm e-mail costs the cycle; the send itself runs in the mailer's thread.
#include "BenchSupport.h"
#include "cycle/DataCycle.h"
#include "shell/EmailSettingsFile.h"
#include <QTcpServer>

namespace alarm_email_bench {

using namespace benchsupport;

constexpr int Probes = 64;

void ConfigureProbes(Station& station, const char* emailSignal) {
    for (int slot = 1; slot <= Probes; ++slot) {
        ProbeRecord& p = station.probes[slot];
        p.Type = QStringLiteral("TRV3D");
        p.Address = std::int16_t(slot);
        p.Connection = QStringLiteral("RANDOM");
        p.Active = true;
        p.Name = QStringLiteral("Sonda %1").arg(slot);
        p.Unit = QStringLiteral("uSv/h");
        p.RangeMin = 1;
        p.RangeMax = 100000;
        p.Alarm1 = 0.5f;  // every demonstration value is in alarm
        p.Alarm2 = 5000;
        p.Alarm3 = 6000;
        p.EmailSignal = QString::fromLatin1(emailSignal);
    }
}

void RunAlarmCycles(benchmark::State& state, bool email) {
    QTcpServer stalled;  // accepts connections (the kernel does) and never greets
    if (!stalled.listen(QHostAddress::LocalHost, 0)) {
        state.SkipWithError("no loopback port");
        return;
    }
    QTemporaryDir dir;
    SystemClock clock;
    ScriptedPrompt prompt;
    Station station(dir.path(), clock, prompt);
    ConfigureProbes(station, email ? "Adr1 / Ne" : "Ne / Ne");
    MailControls& c = station.mail.c;
    c.txtServer = QStringLiteral("127.0.0.1");
    c.Text1 = QString::number(stalled.serverPort());
    c.txtMailFrom = QStringLiteral("stanice@example.org");
    c.txtSendTo = QStringLiteral("dozor@example.org");
    c.txtMessageSubject = QStringLiteral("Poplach");
    c.Check1 = true;
    LoadSaveEmailSettings(station, 0);
    int firstCycle = 0;
    RunDataCycle(station, firstCycle);  // warm up: rows, the mailer's thread

    const ThreadCpuTime cpu;
    const quint64 handedBefore = station.mail.lastSendId;
    for (auto _ : state) {
        station.cycle.AlarmCycles.fill(0);  // every probe enters alarm again
        RunDataCycle(station, firstCycle);
    }
    const double cycles = Rounds(state);
    const double messages = double(station.mail.lastSendId - handedBefore);
    state.counters["station_cpu_us_per_cycle"] = cpu.ElapsedUs() / cycles;
    state.counters["messages_per_cycle"] = messages / cycles;
}

void BM_CycleWith64AlarmEmailsServerStalled(benchmark::State& state) { RunAlarmCycles(state, true); }
void BM_CycleWith64AlarmsNoEmail(benchmark::State& state) { RunAlarmCycles(state, false); }
BENCHMARK(BM_CycleWith64AlarmEmailsServerStalled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CycleWith64AlarmsNoEmail)->Unit(benchmark::kMillisecond);

}  // namespace alarm_email_bench

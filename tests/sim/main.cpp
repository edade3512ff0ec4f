// zolt-sim: the device simulator as a process, for end-to-end tests that start the real
// station. It reads a script (see SimScript.h), sets up its lines and devices, prints where
// each line is and then "ready", and serves until it gets SIGTERM or SIGINT; then it closes
// its lines and removes its COM symlinks.
//
//   zolt-sim [-v] <script-file | ->   - reads the script from standard input
//   zolt-sim --models                 lists the device models
//
// Standard output: "line <name> udp <address> <port>" / "line <name> pty <symlink> <slave>",
// then "ready". With -v, standard error gets one line per request received (off by default,
// so that a test that never reads the pipe cannot stall the simulator when it fills).
//
// While it runs (script from a file), each line written to its standard input is run as one
// more script line, so a test can change faults mid-run ("fault net 5 * silence",
// "nofaults net"); each such line is answered on standard output with "ok" or "error: <why>".
#include "sim/SimDeviceRegistry.h"
#include "sim/SimScript.h"
#include "sim/SimServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTextStream>
#include <csignal>
#include <memory>
#include <cstdio>
#include <sched.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

QString Hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ')); }

// Script lines arriving on standard input while the simulator runs.
class ControlInput : public QObject {
public:
    explicit ControlInput(sim::SimServer& server) : script_(server), notifier_(STDIN_FILENO, QSocketNotifier::Read) {
        connect(&notifier_, &QSocketNotifier::activated, this, &ControlInput::readLines);
    }

private:
    void readLines() {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            notifier_.setEnabled(false);  // end of input: nothing more will come
            return;
        }
        pending_.append(buffer, n);
        for (qsizetype end; (end = pending_.indexOf('\n')) >= 0;) {
            const QString line = QString::fromUtf8(pending_.left(end));
            pending_.remove(0, end + 1);
            QString error;
            if (script_.runLine(line, &error))
                std::printf("ok\n");
            else
                std::printf("error: %s\n", qPrintable(error));
            std::fflush(stdout);
        }
    }

    sim::SimScript script_;
    QSocketNotifier notifier_;
    QByteArray pending_;
};

int ListModels() {
    auto& registry = sim::SimDeviceRegistry::instance();
    for (const QString& model : registry.models())
        std::printf("%-12s %s\n", qPrintable(model), qPrintable(registry.summary(model)));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Started ahead of the load (at a real-time priority, where the test may give it one), the
    // simulator also keeps its pages in memory: a device on a line of its own does not wait for
    // this machine's disk to read its program back in.
    if (::sched_getscheduler(0) == SCHED_FIFO) ::mlockall(MCL_CURRENT | MCL_FUTURE);
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() == 2 && args[1] == "--models") return ListModels();
    const bool verbose = args.size() == 3 && args[1] == "-v";
    if (verbose) args.removeAt(1);
    if (args.size() != 2 || args[1].startsWith("--")) {
        std::fprintf(stderr, "usage: zolt-sim [-v] <script-file | ->\n       zolt-sim --models\n");
        return 2;
    }

    QFile file;
    const bool opened = args[1] == "-" ? file.open(stdin, QIODevice::ReadOnly)
                                       : (file.setFileName(args[1]), file.open(QIODevice::ReadOnly));
    if (!opened) {
        std::fprintf(stderr, "zolt-sim: cannot read %s\n", qPrintable(args[1]));
        return 2;
    }
    const QString script = QString::fromUtf8(file.readAll());

    sim::SimServer server;
    QString error;
    if (!sim::SimScript(server).run(script, &error)) {
        std::fprintf(stderr, "zolt-sim: %s: %s\n", qPrintable(args[1]), qPrintable(error));
        return 2;
    }

    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return 2;
    QSocketNotifier quitNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&quitNotifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);

    if (verbose) {
        QObject::connect(&server, &sim::SimServer::requestArrived, [](const sim::SimRequest& r) {
            std::fprintf(stderr, "%s %lld ms address %d code \"%s\"%s: %s\n", qPrintable(r.line),
                         static_cast<long long>(r.atMs), r.address, r.code.constData(),
                         r.checksumOk ? "" : " (bad checksum)", qPrintable(Hex(r.wire)));
        });
    }

    for (sim::SimLine* line : server.lines())
        std::printf("line %s %s\n", qPrintable(line->name()), qPrintable(line->where()));
    std::printf("ready\n");
    std::fflush(stdout);

    std::unique_ptr<ControlInput> control;
    if (args[1] != "-") control = std::make_unique<ControlInput>(server);

    const int result = app.exec();
    server.stop();
    return result;
}

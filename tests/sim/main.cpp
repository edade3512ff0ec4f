// zolt-sim: the device simulator as a process, for end-to-end tests that start the real
// station. It reads a script (see SimScript.h), sets up its lines and devices, prints where
// each line is and then "ready", and serves until it gets SIGTERM or SIGINT; then it closes
// its lines and removes its COM symlinks.
//
//   zolt-sim <script-file | ->      - reads the script from standard input
//   zolt-sim --models               lists the device models
//
// Standard output: "line <name> udp <address> <port>" / "line <name> pty <symlink> <slave>",
// then "ready". Standard error: one line per request received.
#include "sim/SimDeviceRegistry.h"
#include "sim/SimScript.h"
#include "sim/SimServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

QString Hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ')); }

int ListModels() {
    auto& registry = sim::SimDeviceRegistry::instance();
    for (const QString& model : registry.models())
        std::printf("%-12s %s\n", qPrintable(model), qPrintable(registry.summary(model)));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 2 && args[1] == "--models") return ListModels();
    if (args.size() != 2 || args[1].startsWith("--")) {
        std::fprintf(stderr, "usage: zolt-sim <script-file | ->\n       zolt-sim --models\n");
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

    QObject::connect(&server, &sim::SimServer::requestArrived, [](const sim::SimRequest& r) {
        std::fprintf(stderr, "%s %lld ms address %d code \"%s\"%s: %s\n", qPrintable(r.line),
                     static_cast<long long>(r.atMs), r.address, r.code.constData(),
                     r.checksumOk ? "" : " (bad checksum)", qPrintable(Hex(r.wire)));
    });

    for (sim::SimLine* line : server.lines())
        std::printf("line %s %s\n", qPrintable(line->name()), qPrintable(line->where()));
    std::printf("ready\n");
    std::fflush(stdout);

    const int result = app.exec();
    server.stop();
    return result;
}

/*
 * Shared helpers for the benchmarks. They read the calling thread's CPU clock, run a device
 * simulator in a QThread that reports its UDP port back through a semaphore, and set up a station
 * for loopback. They also read VmRSS, wrap the benchmark main in a Qt application, and build an
 * archive database with one recursive SQL insert. Port() only has a value after Start() returns.
 * FillMinuteRecords stops the process with qFatal on any failure, so no benchmark runs against a
 * half-built database.
 */
#include "BenchSupport.h"
#include "archive/ArchiveDatabase.h"
#include "archive/ArchiveDbFiles.h"
#include "archive/DayCount.h"
#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <ctime>

namespace benchsupport {

qint64 ThreadCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // One second plus 250 ns gives 1,000,000,250 ns.
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

ThreadCpuTime::ThreadCpuTime() : startNs_(ThreadCpuNs()) {}

double ThreadCpuTime::ElapsedUs() const { return double(ThreadCpuNs() - startNs_) / 1000.0; }

// Iterations can be 0 when a benchmark skips before its loop, so the value is raised to 1 to keep
// per-round counters from dividing by zero.
double Rounds(const benchmark::State& state) { return double(std::max<qint64>(1, state.iterations())); }

SimulatorThread::SimulatorThread(std::function<void(sim::SimUdpLine&)> addDevices)
    : addDevices_(std::move(addDevices)) {}

SimulatorThread::~SimulatorThread() {
    // quit() ends the exec() loop in run(), and wait() joins the thread, so the SimServer on
    // run()'s stack is gone before this object is.
    quit();
    wait();
}

bool SimulatorThread::Start() {
    start();
    // Blocks until run() releases the semaphore, after port_ has been set or left at 0, so the
    // port is read only once it is final.
    ready_.acquire();
    return port_ != 0;
}

void SimulatorThread::run() {
    // The server and its sockets are built inside the new thread; line_ points into it and is
    // valid only while run() executes.
    sim::SimServer server;
    line_ = server.addUdpLine(QStringLiteral("127.0.0.2"));
    if (line_) {
        addDevices_(*line_);
        port_ = line_->port();
    }
    // Released even when no line could be made, so Start() never hangs; the event loop runs only
    // if a line exists.
    ready_.release();
    if (line_) exec();
}

LoopbackStation::LoopbackStation() : station(dir.path(), clock, prompt) {
    station.comm.LocalAddress = QStringLiteral("127.0.0.1");
    station.comm.LocalPort = 0;
    station.comm.AnswerTimeout = 1000.0f;
}

qint64 ResidentKiB(const QString& statusFile) {
    QFile f(statusFile);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

int RunBenchmarks(int argc, char** argv) {
    // The Qt application sees argv before benchmark::Initialize removes its own --benchmark flags.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

void FillMinuteRecords(const QString& root, int slot, const QDateTime& start, int records) {
    const int year = start.date().year();
    const QString path = archivefiles::DbFile(root, slot, year);
    // The year folder is made first because Create does not get a folder to put the file in
    // otherwise.
    QDir().mkpath(archivefiles::YearFolder(root, year));
    QString error;
    if (!ArchiveDatabase::Create(path, &error)) qFatal("%s", qPrintable(error));
    ArchiveDatabase db;
    db.Open(path, ArchiveDatabase::Access::ReadWrite);
    // Made by the engine in one statement: a year of records in a second.
    if (!db.Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
                                "INSERT INTO S_zaznam SELECT i + 1, ? + i / 1440.0, 12000 + i % 100, 60, 20.5, 40, 60 "
                                "FROM n"),
                 {records, daycount::FromDateTime(start)}))
        qFatal("%s", qPrintable(db.LastError()));
}

}  // namespace benchsupport

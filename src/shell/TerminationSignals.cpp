/*
 * Turns termination signals into a Qt signal. The handler only writes the signal number as one
 * byte into one end of a socket pair, and a notifier on the other end wakes ReadSignal in the
 * event loop, which emits terminationRequested. The pair is made once per process and kept for
 * later instances; the destructor restores the default handlers.
 */
#include "shell/TerminationSignals.h"
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The one process-wide resource here: a signal handler can reach nothing else.
int g_signalFds[2] = {-1, -1};

extern "C" void OnTerminationSignal(int sig) {
    const unsigned char byte = static_cast<unsigned char>(sig);
    // write is allowed in a signal handler; a failed write only loses that one notification.
    [[maybe_unused]] ssize_t written = ::write(g_signalFds[0], &byte, 1);
}
}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    // A later instance reuses the existing pair. When socketpair fails, notifier_ stays null,
    // Installed() is false and no handler is set.
    if (g_signalFds[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalFds) != 0)
        return;
    notifier_ = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::ReadSignal);
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume.
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &action, nullptr);
}

void TerminationSignals::ReadSignal() {
    unsigned char byte = 0;
    // One byte per call; a further pending byte keeps the socket readable, so the notifier fires
    // again.
    if (::read(g_signalFds[1], &byte, 1) == 1) emit terminationRequested(int(byte));
}

#include "support/ShareHungWhile.h"
#include "support/PatientWait.h"
#include "support/SlowShare.h"
#include <QTimer>
#include <atomic>
#include <thread>

namespace {
// The test's own thread held on the mount rests there, as a thread that waits for its share.
constexpr int HeldThreadWatchdogMs = 10000;
constexpr int HeldThreadLookMs = 10;
}  // namespace

bool ShareHungWhile(SlowShare& share, const std::function<void()>& work, const std::function<void()>& meanwhile) {
    share.Hang();
    std::atomic<bool> back{false};
    std::thread watchdog([&] {
        WaitPatiently([&] { return back.load(); }, HeldThreadWatchdogMs, {}, HeldThreadLookMs);
        share.Release();
    });
    bool ran = false;
    QTimer during;
    during.setSingleShot(true);
    during.callOnTimeout([&] {
        ran = true;
        meanwhile();
        share.Release();
    });
    during.start(0);
    work();
    back = true;
    watchdog.join();
    share.Release();
    return ran;
}

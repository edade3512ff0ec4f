#include "support/ShareHungWhile.h"
#include "support/SlowShare.h"
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

bool ShareHungWhile(SlowShare& share, const std::function<void()>& work, const std::function<void()>& meanwhile) {
    share.Hang();
    std::atomic<bool> back{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 1000 && !back; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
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

#pragma once
#include <cstdio>
#include <pthread.h>
#include <sched.h>
#include <thread>

// While it lives, the calling thread runs ahead of every ordinary thread of the machine (a
// real-time priority), where the user may have one (root): a test that must see each copy of
// a file the station overwrites every period then sees it however busy the machine is. Where
// the priority is refused, the thread runs as before.
class AheadOfTheLoad {
public:
    AheadOfTheLoad() {
        pthread_getschedparam(pthread_self(), &policy_, &param_);
        granted_ = PutThisThreadAhead();
    }
    // The calling thread ahead of the load for good, and the threads it starts; false where the
    // priority is refused. Also for a child between fork and exec: the system call names the
    // calling thread itself, where pthread_self() in a child that still shares its parent's
    // memory names the parent's thread.
    static bool PutThisThreadAhead() {
        sched_param ahead{};
        ahead.sched_priority = sched_get_priority_min(SCHED_FIFO);
        return sched_setscheduler(0, SCHED_FIFO, &ahead) == 0;
    }
    // Whether this user may have the priority, tried once on a thread of its own; said on the
    // error output where not.
    static bool SayOnceWhereRefused() {
        static const bool granted = [] {
            bool may = false;
            std::thread([&may] { may = PutThisThreadAhead(); }).join();
            if (!may)
                std::fprintf(stderr, "[ahead of the load] this user may have no real-time priority (root or "
                                     "RLIMIT_RTPRIO): the device simulator runs at ordinary priority with its memory "
                                     "not locked; on a busy machine its tests go slower\n");
            return may;
        }();
        return granted;
    }
    ~AheadOfTheLoad() {
        if (granted_) pthread_setschedparam(pthread_self(), policy_, &param_);
    }
    AheadOfTheLoad(const AheadOfTheLoad&) = delete;
    AheadOfTheLoad& operator=(const AheadOfTheLoad&) = delete;

private:
    int policy_ = SCHED_OTHER;
    sched_param param_{};
    bool granted_ = false;
};

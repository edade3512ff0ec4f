// A failed login compares the typed text with every user's hash and the master password's:
// the operator waits for all four Argon2id verifications before the message appears.
#include "BenchSupport.h"
#include "shell/DefaultUsers.h"
#include "shell/UserPasswords.h"

namespace login_bench {

void BM_FailedLoginWithTheShippedUsers(benchmark::State& state) {
    benchsupport::LoopbackStation ls;
    DefaultUsers defaults;
    if (!LoadDefaultUsers(ls.station.folder, defaults).isEmpty()) {
        state.SkipWithError("the shipped default users cannot be read");
        return;
    }
    UserTable users;
    for (int slot = 1; slot <= UserTable::UsedSlots; ++slot) users[slot] = defaults.Users[slot];
    users.MasterPasswordHash = defaults.MasterPasswordHash;
    for (auto _ : state) benchmark::DoNotOptimize(CheckPassword(users, QStringLiteral("nesprávné")));
}
BENCHMARK(BM_FailedLoginWithTheShippedUsers)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FailedLoginWithNewlySetPasswords(benchmark::State& state) {
    UserTable users;
    for (int slot = 1; slot <= UserTable::UsedSlots; ++slot) {
        users[slot].Present = true;
        SetUserPassword(users[slot], QStringLiteral("heslo%1").arg(slot));
    }
    SetUserPassword(users[1], QStringLiteral("heslo1"));
    users.MasterPasswordHash = users[1].Password;
    for (auto _ : state) benchmark::DoNotOptimize(CheckPassword(users, QStringLiteral("nesprávné")));
}
BENCHMARK(BM_FailedLoginWithNewlySetPasswords)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace login_bench

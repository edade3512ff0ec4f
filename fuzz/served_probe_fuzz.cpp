// Feeds another station's files to a client station: its current-data file as the file
// link reads one slot of it, and its probe configuration as the settings import takes it.
// Input: [what] [slot] then the file's bytes.
#include "FuzzSupport.h"
#include "comm/FileLink.h"
#include "comm/RemoteProbeSettings.h"
#include "comm/TransactionState.h"
#include <QDir>
#include <cstdio>
#include <cstdlib>

namespace {

// Aborts with the reason on standard error, so the fuzzer counts a broken rule as a crash.
void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "served_probe_fuzz: %s\n", what);
    std::abort();
}

// Built once, on the first call, and kept across inputs, so every input uses the same station
// folder.
fuzzsupport::FuzzStation& Harness() {
    static fuzzsupport::FuzzStation harness;
    return harness;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    fuzzsupport::FuzzStation& h = Harness();
    Station& st = h.station;
    QDir(st.folder.Root()).mkdir(QStringLiteral("server"));
    const QByteArrayView bytes(reinterpret_cast<const char*>(data) + 2, qsizetype(size - 2));
    // Slots run 0 to 69, so reads outside 1..64 are tried too: a byte of 200 gives 60, and 70
    // gives 0.
    const int slot = data[1] % 70;
    // An even first byte tests the current-data read, an odd one the configuration import.
    if (data[0] % 2 == 0) {
        h.Put("server/DIDU.AKT", bytes);
        float value = -1;
        QByteArray status;
        comm::ReadRemoteValue(st, st.folder.File(QStringLiteral("server/DIDU.AKT")), slot, value, status);
        // Whatever the file holds, the only answers allowed are Ok or ERR, and Ok only for slots
        // 1..64 with one status character.
        Check(st.comm.AnswerBuffer == "Ok" || st.comm.AnswerBuffer == "ERR", "answer neither Ok nor ERR");
        Check(st.comm.AnswerBuffer != "Ok" || (slot >= 1 && slot <= 64), "a slot outside 1..64 read");
        Check(st.comm.AnswerBuffer != "Ok" || status.size() == 1, "a read without its one status character");
    } else {
        h.Put("server/DIDU.CFG", bytes);
        ProbeRecord& probe = st.probes[1];
        // Cleared so that fields from an earlier input do not carry over into this one.
        probe = ProbeRecord{};
        probe.Type = QStringLiteral("TRV3D");
        probe.Connection = QStringLiteral("FILE:") + st.folder.File(QStringLiteral("server"));
        probe.Configuration = QStringLiteral("TRV3D - FILE:K%1").arg(slot);
        // Kept so the fields the import must leave alone can be compared afterwards.
        const ProbeRecord before = probe;
        ImportRemoteProbeSettings(st);
        Check(probe.Connection == before.Connection && probe.Configuration == before.Configuration &&
                  probe.Address == before.Address && probe.Active == before.Active,
              "the import changed a field it does not own");
    }
    return 0;
}

// Feeds outside bytes to the reader of "CESTY.CFG", the shared folder and the sharing switch.
//
// Beyond "no crash": whatever the station took from the file (or fell back to) it keeps
// after its own writer has saved it and its reader has read it again, so a restart never
// publishes into another folder than the one in use; and a file that was read is not
// rewritten behind the operator's back.
#include "FuzzSupport.h"
#include "archive/SharePath.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

struct Harness : fuzzsupport::FuzzStation {
    QString File() const { return station.folder.File(QStringLiteral("CESTY.CFG")); }
    void Put(QByteArrayView bytes) { FuzzStation::Put("CESTY.CFG", bytes); }
    QByteArray Get() const {
        QFile f(File());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "archive_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Harness h;
    ArchiveState& a = h.station.archive;
    a.SharePath.clear();
    a.SharePathCopy.clear();
    a.ShareDatabasePath.clear();
    a.ShareEnabled = {};
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    h.Put(bytes);

    LoadSaveSharePath(h.station, 1);
    Check(!a.SharePath.isEmpty(), "no shared folder after reading");
    Check(a.SharePathCopy == a.SharePath, "the two folder copies differ");
    if (h.Get() != bytes.toByteArray())
        Check(a.SharePath == h.station.folder.Root() && a.ShareEnabled[0] == 0,
              "a file was rewritten with other values than the fallback");
    else
        Check(a.ShareDatabasePath == a.SharePath + QStringLiteral("/DATABASE"), "database folder not beside the folder");

    const QString folder = a.SharePath;
    const std::int16_t enabled = a.ShareEnabled[0];
    LoadSaveSharePath(h.station, 0);
    a.SharePath.clear();
    a.ShareEnabled = {};
    LoadSaveSharePath(h.station, 1);
    Check(a.SharePath == folder, "the shared folder changed by a round trip");
    Check(a.ShareEnabled[0] == enabled, "the sharing switch changed by a round trip");
    return 0;
}

// Feeds outside bytes to the decoder of a data logger's monthly archive file.
//
// Beyond "no crash": the decoder yields no more records than the file holds whole, never
// more than its count, and a file that holds its count of records yields them all.
#include "archive/QN2000File.h"
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "datalogger_fuzz: %s\n", what);
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QN2000File file = DecodeQN2000File(bytes);
    const qsizetype whole =
        size < std::size_t(QN2000File::HeaderSize) ? 0 : qsizetype(size - QN2000File::HeaderSize) / QN2000File::RecordSize;
    Check(qsizetype(file.Records.size()) <= whole, "more records than the file holds");
    Check(int(file.Records.size()) <= std::max(file.Count, 0), "more records than the count");
    if (file.Count > 0 && whole >= file.Count) Check(int(file.Records.size()) == file.Count, "records lost");
    for (const QN2000Record& r : file.Records) {
        Check(r.ChannelValue(0) == 0.0f && r.ChannelValue(17) == 0.0f, "a channel outside 1..16 read");
        (void)r.ChannelValue(16);
    }
    return 0;
}

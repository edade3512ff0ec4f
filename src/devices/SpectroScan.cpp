#include "devices/SpectroScan.h"

#include "comm/SpectroProbeCommands.h"
#include "shell/Station.h"

namespace {
constexpr int FirstLevel = 10;
constexpr int LastLevel = 250;
constexpr int LevelStep = 5;
constexpr int WindowWidth = 5;  // D2 = D1 + 5
constexpr int ReadsPerStep = 3;
constexpr int ChannelsPerStep = 3;  // the sum stands at D1, D1 + 1 and D1 + 2
constexpr int AfterWriteMs = 500;
constexpr int AfterReadMs = 1000;
// Another transaction holds the line (a cycle resumed during the scan): look again soon.
constexpr int BusyRetryMs = 100;
}  // namespace

SpectroScan::SpectroScan(Station& station, spectroservice::Boxes& boxes, Hooks hooks)
    : station_(station), boxes_(boxes), hooks_(std::move(hooks)) {}

void SpectroScan::Start(const ServiceTarget& target) {
    DeviceState& d = station_.devices;
    target_ = target;
    d.SpectroScan.fill(0);
    d.ScanChannel = FirstLevel;
    d.ScanSum = 0;
    phase_ = Phase::Write;
    running_ = true;
}

void SpectroScan::Abort() {
    station_.devices.ScanChannel = -1;
    running_ = false;
}

bool SpectroScan::StopAsked() const { return station_.devices.ScanChannel < 0; }

std::optional<int> SpectroScan::End(const QString& message) {
    running_ = false;
    if (hooks_.ended) hooks_.ended(message);
    return std::nullopt;
}

std::optional<int> SpectroScan::Advance() {
    if (!running_) return std::nullopt;
    if (station_.comm.InProgress) return BusyRetryMs;
    if (StopAsked()) return End();
    switch (phase_) {
    case Phase::Write:
        return WriteLevels();
    case Phase::Read:
        return ReadCounts();
    case Phase::Finish:
        return FinishStep();
    }
    return End();
}

std::optional<int> SpectroScan::WriteLevels() {
    using namespace spectroservice;
    const int level = station_.devices.ScanChannel;
    // Saved between two steps: the scan ends as it would after the step under way.
    if (level > LastLevel) return End();
    boxes_[D1] = QString::number(level);
    boxes_[D2] = QString::number(level + WindowWidth);
    if (hooks_.boxesChanged) hooks_.boxesChanged();
    SpectroReplies& replies = station_.comm.Replies<SpectroReplies>();
    if (const std::optional<QString> refusal = TakeBoxes(boxes_, IsKob2(target_), replies)) {
        station_.status.ShowWarning(*refusal, 30);
        return End(*refusal);
    }
    level_ = replies.SpectroD1;
    reads_ = 0;
    station_.devices.ScanSum = 0;
    failed_ = !Send(station_, target_, Request::WriteParameters);
    // Counts read after a failed write would belong to the old levels.
    phase_ = failed_ ? Phase::Finish : Phase::Read;
    return AfterWriteMs;
}

std::optional<int> SpectroScan::ReadCounts() {
    using namespace spectroservice;
    if (!Send(station_, target_, Request::ReadCounts)) {
        failed_ = true;
        phase_ = Phase::Finish;
        return AfterReadMs;
    }
    const SpectroReplies& replies = station_.comm.Replies<SpectroReplies>();
    station_.devices.ScanSum += replies.SpectroCountK1 - replies.SpectroCountK2;
    if (++reads_ == ReadsPerStep) phase_ = Phase::Finish;
    return AfterReadMs;
}

std::optional<int> SpectroScan::FinishStep() {
    DeviceState& d = station_.devices;
    // A step with an unanswered request is neither plotted nor kept: its sum would carry
    // the counts of an earlier read.
    if (!failed_) {
        const double sum = d.ScanSum;
        for (int k = 0; k < ChannelsPerStep; ++k) {
            const int channel = level_ + k;
            if (channel >= 1 && channel <= int(d.SpectroScan.size()))
                d.SpectroScan[std::size_t(channel - 1)] = sum;
        }
        if (hooks_.stepDone) hooks_.stepDone(level_, sum);
        station_.comm.monitor.AppendAnswer(QStringLiteral("Kanal : %1  N = %2\r\n")
                                               .arg(level_)
                                               .arg(QString::number(sum, 'g', 15)));
    }
    const int next = d.ScanChannel + LevelStep;
    if (next > LastLevel) return End();
    d.ScanChannel = std::int16_t(next);
    phase_ = Phase::Write;
    return 0;
}

/*
 * Runs the spectrometric set-up window's commands over the shared service steps and a SpectroScan.
 * Each command except stop, save and close first refuses during a running scan. It then finds its
 * probe through Begin, sends its requests and updates `boxes`. The window's hooks are told of box
 * changes, chart preparation and scan steps. Read and write go through the station's
 * SpectroReplies, which ZeroParameters clears before a read.
 */
#include "devices/SpectroProbeSetup.h"

#include "comm/SpectroProbeCommands.h"
#include "devices/ServiceCommand.h"
#include "devices/SpectroScanFile.h"
#include "shell/Station.h"

namespace {
constexpr double SpectroRefusalSeconds = 30.0;

QString ScanningText() {
    return QStringLiteral("KOB2 / KOB3: probíhá snímání spektra, nejprve je ukončete (\"Stop SP\").");
}
}  // namespace

// Members initialise in declaration order, so `boxes` and hooks_ exist before scan_ takes a
// reference and lambdas using them. Missing hooks are skipped.
SpectroProbeSetup::SpectroProbeSetup(Station& station, Hooks hooks)
    : station_(station),
      hooks_(std::move(hooks)),
      scan_(station, boxes,
            SpectroScan::Hooks{[this] { BoxesChanged(); },
                               [this](int level, double sum) {
                                   if (hooks_.stepDone) hooks_.stepDone(level, sum);
                               },
                               [this](const QString&) {
                                   if (hooks_.scanEnded) hooks_.scanEnded();
                               }}) {}

SpectroProbeSetup::Result SpectroProbeSetup::Refuse(Outcome outcome, const QString& message) {
    // Refusals of this class stay in the banner for 30 seconds.
    station_.status.ShowWarning(message, SpectroRefusalSeconds);
    return Result{outcome, message};
}

// Shows the refusal first, then maps it: Sent becomes Done with an empty message.
SpectroProbeSetup::Result SpectroProbeSetup::Report(const ServiceResult& service) {
    ReportServiceResult(station_, service);
    switch (service.outcome) {
    case ServiceOutcome::Sent: return {};
    case ServiceOutcome::Busy: return {Outcome::Busy, service.message};
    case ServiceOutcome::NoProbe: return {Outcome::NoProbe, service.message};
    case ServiceOutcome::Refused: return {Outcome::Refused, service.message};
    }
    return {};
}

std::optional<ServiceTarget> SpectroProbeSetup::Begin(Result& refusal) {
    ServiceResult service;
    std::optional<ServiceTarget> target =
        StartServiceCommand(station_, QStringLiteral("KOB2 / KOB3"), spectroservice::ProbeRule(), service);
    if (!target) refusal = Report(service);
    return target;
}

void SpectroProbeSetup::ZeroParameters() {
    SpectroReplies& s = station_.comm.Replies<SpectroReplies>();
    // SpectroAddress is not zeroed, so ADRESA shows its last value after a read that failed.
    s.SpectroVN = s.SpectroD1 = s.SpectroD2 = s.SpectroD3 = s.SpectroKF = 0;
    s.SpectroBackground = 0;
}

void SpectroProbeSetup::BoxesChanged() {
    if (hooks_.boxesChanged) hooks_.boxesChanged();
}

SpectroProbeSetup::Result SpectroProbeSetup::Load() {
    Result result;
    const std::optional<ServiceTarget> target = Begin(result);
    // Zeroing and showing run even without a probe, so the boxes show zeros and the window still
    // opens; the refusal is returned.
    ZeroParameters();
    // The answer is not judged; a failed read leaves the zeroed values showing.
    if (target) spectroservice::Send(station_, *target, spectroservice::Request::ReadParameters);
    spectroservice::ShowParameters(station_.comm.Replies<SpectroReplies>(), boxes, true);
    BoxesChanged();
    if (hooks_.prepareChart) hooks_.prepareChart();
    return result;
}

SpectroProbeSetup::Result SpectroProbeSetup::ReadParameters() {
    if (Scanning()) return Refuse(Outcome::Scanning, ScanningText());
    Result result;
    const std::optional<ServiceTarget> target = Begin(result);
    if (!target) return result;
    ZeroParameters();
    spectroservice::Send(station_, *target, spectroservice::Request::ReadParameters);
    // ADRESA keeps what the operator left there.
    spectroservice::ShowParameters(station_.comm.Replies<SpectroReplies>(), boxes, false);
    BoxesChanged();
    return result;
}

SpectroProbeSetup::Result SpectroProbeSetup::WriteParameters() {
    if (Scanning()) return Refuse(Outcome::Scanning, ScanningText());
    Result result;
    const std::optional<ServiceTarget> target = Begin(result);
    if (!target) return result;
    // A box out of range ends here with a warning box and Outcome::Refused; nothing is written to
    // the probe.
    if (const std::optional<QString> refusal =
            spectroservice::TakeBoxes(boxes, spectroservice::IsKob2(*target),
                                      station_.comm.Replies<SpectroReplies>()))
        return Report(ServiceResult{ServiceOutcome::Refused, *refusal});
    spectroservice::Send(station_, *target, spectroservice::Request::WriteParameters);
    return result;
}

SpectroProbeSetup::Result SpectroProbeSetup::StartScan() {
    if (Scanning()) return Refuse(Outcome::Scanning, ScanningText());
    Result result;
    const std::optional<ServiceTarget> target = Begin(result);
    if (!target) return result;
    // The chart is reset before the first step, so no stale points mix in.
    if (hooks_.prepareChart) hooks_.prepareChart();
    scan_.Start(*target);
    return result;
}

void SpectroProbeSetup::StopScan() {
    // There is no Scanning check, so "Stop SP" acts during a scan; it does not abort the scan
    // itself.
    station_.comm.monitor.ClearPanes();
    station_.devices.ScanChannel = -1;
}

SpectroProbeSetup::Result SpectroProbeSetup::SaveScan() {
    station_.comm.monitor.ClearPanes();
    DeviceState& d = station_.devices;
    // As the file's line count leaves it: a running scan ends after the step under way.
    d.ScanChannel = std::int16_t(d.SpectroScan.size() + 1);
    const QString path = station_.folder.File(QString::fromLatin1(spectroscanfile::FileName));
    QString error;
    if (!spectroscanfile::Write(path, d.SpectroScan, &error))
        return Refuse(Outcome::NotSaved,
                      QStringLiteral("Soubor %1 nelze zapsat: %2")
                          .arg(QString::fromLatin1(spectroscanfile::FileName), error));
    return {};
}

void SpectroProbeSetup::CloseByButton() {
    // A running scan is aborted first. The probe search then runs only when no transaction is in
    // progress, and its result is not used.
    Closing();
    if (station_.comm.InProgress) return;
    station_.comm.monitor.ClearPanes();
    FindServiceProbe(station_, spectroservice::ProbeRule());
}

void SpectroProbeSetup::Closing() {
    if (Scanning()) scan_.Abort();
}

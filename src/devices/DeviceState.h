#pragma once
#include "devices/RadonWindowModel.h"
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

class RecordDownloadAsker;

// State of the device service shared by the panel windows, the start-up panel check and the
// cycle's first-cycle panel read-out.
struct DeviceState {
    // The bus address every panel request goes to, and the one the record question shows.
    std::int16_t PanelAddress = 0;
    // The last answer to the record question: true = download the panel's records.
    bool RecordDownloadAnswer = false;
    // Who asks the record question: the program's frm_Dialog, or a script in tests. None:
    // the station's prompt asks (and, unattended, logs the question and answers No).
    RecordDownloadAsker* recordAsker = nullptr;

    // The remembered top of the aerosol spectrum chart's Y axis; START resets it to 0.
    double AerosolSpectrumScale = 0;
    // The device code that the aerosol monitor's command 0 read last (or its result code),
    // shown as the monitor window's caption and appended to the information window.
    QByteArray InfoDeviceCode;
    // The answer to "LRV" of the probe served last (or its result code).
    QByteArray InfoSerialNumber;

    // The request a service window left for the cycle's information step. The window that
    // left it is named, so that one probe type's block never serves another window's request.
    struct PendingServiceRequest {
        std::int16_t Code = 0;  // 0: nothing pending
        QString Window;         // "frm_radon", "frm_TRV3D"
    };
    PendingServiceRequest ServiceRequest;

    // Channel values of the radon probe's last spectrum read-out, channels 1 to 100 at their
    // own index (index 0 is not used); channels 97 to 100 are never read from the probe.
    std::array<std::int16_t, 101> RadonSpectrum{};
    RadonWindowModel Radon;  // frm_radon

    // The spectrometric probe's scan: the sums of channels 1..255 (element 0 is channel 1),
    // kept until the next scan starts; the level D1 of the step under way (-1 asks the scan
    // to stop); the counts summed so far in that step.
    std::array<double, 255> SpectroScan{};
    std::int16_t ScanChannel = 0;
    double ScanSum = 0;
};

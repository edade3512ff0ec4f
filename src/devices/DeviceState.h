#pragma once
#include "devices/AerosolMonitorCaption.h"
#include "devices/RadonWindowModel.h"
#include "devices/Trv3dWindowModel.h"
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
    // appended to the information window; the TRV4T and radon information steps write it too.
    QByteArray InfoDeviceCode;
    // What command 0 read last, as the monitor window's caption.
    AerosolMonitorCaption AerosolCaption;
    // The serial number that the information step read with "LRV" (or its result code).
    QByteArray InfoSerialNumber;

    // The request a service window left for the cycle's information step (frm_radon 1..6,
    // frm_TRV3D 1 read and 2 write; 0 nothing pending), with the name of the window that
    // left it: a block serves only its own window's request, never another's code.
    std::int16_t ServiceRequest = 0;
    QString ServiceRequestWindow;
    std::int16_t ServiceRequestOf(const QString& window) const {
        return ServiceRequestWindow == window ? ServiceRequest : std::int16_t(0);
    }
    void LeaveServiceRequest(const QString& window, std::int16_t request) {
        ServiceRequest = request;
        ServiceRequestWindow = request != 0 ? window : QString();
    }
    // Served, or the window that left it closed.
    void DropServiceRequest(const QString& window) {
        if (ServiceRequestWindow == window) LeaveServiceRequest(window, 0);
    }

    // Channel values of the radon probe's last spectrum read-out, channels 1 to 100 at their
    // own index (index 0 is not used); channels 97 to 100 are never read from the probe.
    std::array<std::int16_t, 101> RadonSpectrum{};
    RadonWindowModel Radon;  // frm_radon

    // The command (0..9) the module service dialog was opened for; its "&Ok" runs it.
    std::int16_t ModuleServiceCommand = 0;

    // The aerosol monitor command the information step runs for an open information window
    // of a "BLY_02" probe: 0 at start, 254 = nothing pending (served, or "&Zavřít" pressed).
    static constexpr std::uint8_t AerosolNothingPending = 254;
    std::uint8_t AerosolServiceRequest = 0;

    // frm_TRV3D, the GM probe's parameter window.
    Trv3dWindowModel Trv3dWindow;

    // The spectrometric probe's scan: the sums of channels 1..255 (element 0 is channel 1),
    // kept until the next scan starts; the level D1 of the step under way (-1 asks the scan
    // to stop); the counts summed so far in that step.
    std::array<double, 255> SpectroScan{};
    std::int16_t ScanChannel = 0;
    double ScanSum = 0;
};

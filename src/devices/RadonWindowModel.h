#pragma once
#include "archive/ArchiveGrid.h"
#include <QObject>
#include <QString>
#include <array>

// The spectrum chart of the radon probe window as plain data: the two data sets hold one
// point per channel (x = channel 1..100), the Y axis runs from 0 to YMax.
struct RadonChartModel {
    static constexpr int Channels = 100;
    enum DataSet { Akt = 0, Buf = 1 };
    bool Built = false;  // the graph "Spektrum" with its two data sets exists
    std::array<std::array<double, Channels>, 2> Points{};  // [data set][channel - 1]
    double YMax = 0;
    bool LogScale = false;
};

// What the radon probe window frm_radon shows. Its logic (devices/RadonWindow) and the
// cycle's radon block write it; the window renders it and forwards its buttons.
class RadonWindowModel : public QObject {
    Q_OBJECT
public:
    // The text boxes, in the order the read-parameters request fills them.
    enum Box {
        Typ, SerialNumber, Calibration, Window1, Window2, Window3, Gain,
        RecordCount, MeasuringTime, RecordSetting, SpectrumTime, ImpVN, Temperature, Humidity,
        BoxCount
    };
    static inline const QString DesignClockText = QStringLiteral("0.0.000 00:00:00");
    static constexpr int GridCols = 10;

    bool Open = false;
    std::array<QString, BoxCount> Boxes = [] {
        std::array<QString, BoxCount> boxes;
        boxes.fill(QStringLiteral("?"));
        return boxes;
    }();
    QString ClockText = DesignClockText;  // t_real
    // CmdPredvolba, Command8, CmdPar, Command3, Command4, Command5 together.
    bool RequestButtonsEnabled = true;
    // The answers to the two questions of "Nulování záznamů a AKT", asked at the press.
    bool ClearRecordsAnswer = false;
    bool ClearSpectrumAnswer = false;

    ArchiveGrid Grid1;
    RadonChartModel Chart;

    void Changed() { emit changed(); }
    void GridChanged() { emit gridChanged(); }
    void ChartChanged() { emit chartChanged(); }

signals:
    void changed();       // boxes, clock text, buttons
    void gridChanged();
    void chartChanged();
    void closed();        // the window is to go
};

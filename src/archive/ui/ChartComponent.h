#pragma once
#include <QColor>
#include <QDateTime>
#include <QString>
#include <qcustomplot.h>
#include <vector>

class QPrinter;

// The chart of the archive window and the spectrum windows: the operations those windows
// call, drawn by QCustomPlot. Callers set everything, then Refresh draws it; nothing is read
// back. Axis operations and new data sets apply to the axis chosen last with SelectXaxis /
// SelectYaxis. Times on the X axis are day counts (daycount::FromDateTime).
class ChartComponent : public QCustomPlot {
    Q_OBJECT
public:
    explicit ChartComponent(QWidget* parent = nullptr);

    void Reset();                          // no graph, no data sets, no axis settings
    void NewGraph(const QString& title);

    // Styles: "12|bold", "bold", "10|italic"; an empty text keeps the text set before.
    void GraphTitleStyle(const QString& text, const QString& style);
    void AxisTitleStyle(const QString& text, const QString& style);  // the selected axis
    void AxisLabelStyle(const QString& style);                       // the selected axis
    void LegendTableStyle(const QString& style);

    void PlotAreaColors(const QColor& background, const QColor& frame);
    void BorderStyle(const QColor& border);
    void SetGraphAllowDragging(bool allow);

    void SelectXaxis();
    void SelectYaxis(int axis = 1);  // 2: the axis made by AddAxis

    // rangeSwitch 1: the axis runs from lower to upper; 0 with both ends 0: the chart
    // chooses. Labels in the picture (axislabel::Format).
    void AxisScaleStyle(double lower, double upper, int majorDivisions, int minorDivisions,
                        int rangeSwitch, const QString& picture);
    void AxisGridStyle(const QColor& major, const QColor& minor, bool, bool);
    void SetAxisGridMajor(bool on);
    void SetAxisGridMinor(bool on);
    void SetAxisLog(bool on);
    void AddAxis(const QString& unit);  // a second Y axis on the right

    // A new data set with a legend entry; it becomes the current one. Returns its number
    // (from 1).
    int NewDataSet(const QString& legend, bool inLegend = true);
    // Colour and line of the current data set; markerStyle 0: no point markers.
    void SymbolStyle(const QColor& color, int lineWidth = 1, Qt::PenStyle line = Qt::SolidLine,
                     int markerStyle = 0);
    // One point into data set `dataSet` (from 1), or the current one when 0.
    void AddDataPoint(double x, double y, int reserved = 0, int dataSet = 0);
    void AddDataPoint(const QDateTime& x, double y, int reserved = 0, int dataSet = 0);

    void Refresh();

    void CopyToClipboard();
    bool SavePicture(const QString& fileName);  // .bmp, .png or .jpg by the name
    // False when nothing could be printed.
    bool Print(QPrinter& printer);

    int DataSetCount() const { return int(dataSets_.size()); }
    QCPGraph* DataSet(int number) const;  // from 1; nullptr when there is none

private:
    QCPAxis* SelectedAxis() const;
    void ApplyPicture(QCPAxis* axis);

    struct AxisSettings {
        bool autoRange = true;
        QString picture;
    };
    QCPTextElement* title_ = nullptr;
    QCPAxis* selected_ = nullptr;
    QCPAxis* currentYAxis_ = nullptr;
    QMap<QCPAxis*, AxisSettings> axisSettings_;
    std::vector<QCPGraph*> dataSets_;
    QCPGraph* current_ = nullptr;
};

// A colour packed in one number, red + 256 green + 65536 blue, as the chart settings and
// the archive windows keep it.
QColor ColorFromPacked(quint32 value);

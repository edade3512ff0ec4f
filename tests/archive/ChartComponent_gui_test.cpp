#include "archive/DayCount.h"
#include "archive/ui/ChartComponent.h"
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The drawing of a PDF file: the text of its streams, inflated where they are compressed.
QByteArray PdfStreams(const QByteArray& pdf) {
    QByteArray drawn;
    for (qsizetype at = pdf.indexOf("stream"); at >= 0; at = pdf.indexOf("stream", at + 6)) {
        if (at >= 3 && pdf.mid(at - 3, 3) == "end") continue;
        qsizetype begin = at + 6;
        if (pdf.mid(begin, 1) == "\r") ++begin;
        if (pdf.mid(begin, 1) == "\n") ++begin;
        const qsizetype end = pdf.indexOf("endstream", begin);
        if (end < 0) break;
        const qsizetype object = pdf.lastIndexOf("obj", at);
        const QByteArray dictionary = object < 0 ? QByteArray() : pdf.mid(object, at - object);
        QByteArray data = pdf.mid(begin, end - begin);
        // qUncompress wants the size first; it grows its buffer past a size too small.
        if (dictionary.contains("/FlateDecode")) data = qUncompress(QByteArray("\x00\x00\x10\x00", 4) + data);
        drawn += data + '\n';
        at = end;
    }
    return drawn;
}

QStringList TickLabels(ChartComponent& chart, QCPAxis* axis) {
    QVector<double> ticks;
    QVector<QString> labels;
    axis->ticker()->generate(axis->range(), chart.locale(), u'g', 6, ticks, nullptr, &labels);
    return QStringList(labels.begin(), labels.end());
}

TEST(ChartComponent, DrawsDateSeriesOnTwoAxesAndSavesThePicture) {
    ChartComponent chart;
    chart.resize(640, 480);
    chart.NewGraph("Archiv");
    chart.GraphTitleStyle("", "12|bold");
    chart.SetGraphAllowDragging(false);
    chart.PlotAreaColors(Qt::white, Qt::black);
    chart.SelectXaxis();
    chart.AxisScaleStyle(0, 0, 5, 0, 0, "dd/mm/yyyy hh:nn");
    chart.SelectYaxis();
    chart.AxisScaleStyle(0, 100, 5, 0, 1, "#0.0");
    const int first = chart.NewDataSet("Brána", true);
    chart.SymbolStyle(Qt::red);
    const QDateTime start(QDate(2026, 3, 1), QTime(0, 0));
    for (int i = 0; i < 10; ++i) chart.AddDataPoint(start.addSecs(600 * i), i * 10.0);
    chart.AddAxis("cps");
    chart.SelectYaxis(2);
    chart.SetAxisLog(true);
    chart.AxisScaleStyle(0, 0, 0, 0, 0, "0.0E+00");
    const int second = chart.NewDataSet("Radon", true);
    for (int i = 1; i <= 10; ++i) chart.AddDataPoint(start.addSecs(600 * i), i * 1000.0, 0, second);
    chart.Refresh();

    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(chart.DataSet(1)->dataCount(), 10);
    EXPECT_EQ(chart.DataSet(2)->valueAxis(), chart.yAxis2);
    EXPECT_EQ(chart.yAxis->range(), QCPRange(0, 100));  // fixed by the caller
    EXPECT_DOUBLE_EQ(chart.xAxis->range().lower, daycount::FromDateTime(start));  // chosen by the chart
    EXPECT_DOUBLE_EQ(chart.yAxis2->range().upper, 10000);
    EXPECT_EQ(chart.yAxis2->scaleType(), QCPAxis::stLogarithmic);
    for (const QString& label : TickLabels(chart, chart.xAxis))
        EXPECT_TRUE(label.startsWith("01.03.2026 ")) << label.toStdString();
    const QStringList yLabels = TickLabels(chart, chart.yAxis);
    ASSERT_FALSE(yLabels.isEmpty());
    for (const QString& label : yLabels)
        EXPECT_TRUE(QRegularExpression("^[0-9]+\\.[0-9]$").match(label).hasMatch()) << label.toStdString();
    EXPECT_FALSE(chart.interactions().testFlag(QCP::iRangeDrag));

    QTemporaryDir dir;
    const QString picture = dir.filePath("OBR_Graph.bmp");
    ASSERT_TRUE(chart.SavePicture(picture));
    EXPECT_EQ(QImage(picture).width(), 640);
}

int PdfPageCount(const QByteArray& pdf) {
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![A-Za-z])"));
    return int(QString::fromLatin1(pdf).count(page));
}

// Line segments drawn: "x y l" operators.
int PdfLineTos(const QByteArray& drawn) {
    static const QRegularExpression lineTo(QStringLiteral("[-0-9.]+ [-0-9.]+ l\\s"));
    return int(QString::fromLatin1(drawn).count(lineTo));
}

// The chart printed into a PDF file, as the print button prints it; the file's bytes.
QByteArray PrintedChart(const QString& file, bool withDataSet) {
    ChartComponent chart;
    chart.resize(640, 480);
    chart.NewGraph("Archiv");
    if (withDataSet) {
        chart.NewDataSet("Brána", true);
        chart.SymbolStyle(Qt::red);
        for (int i = 0; i < 10; ++i) chart.AddDataPoint(i, i % 2 ? 10.0 : 20.0);  // a zigzag: no segment merges
    }
    chart.Refresh();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    chart.Print(printer);
    QFile printed(file);
    return printed.open(QIODevice::ReadOnly) ? printed.readAll() : QByteArray();
}

// The print is one page that draws the chart: the data set's line through its ten points,
// in its colour, beyond what the same chart without it prints.
// An axis without a picture labels its ticks as the chart's engine does, still with the
// decimal point of every shown number, also where the operator's language writes a comma.
TEST(ChartComponent, AnAxisWithoutAPictureWritesADecimalPoint) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    ChartComponent chart;
    chart.resize(640, 480);
    chart.NewGraph("Archiv");
    chart.NewDataSet("Brána", true);
    for (int i = 0; i < 10; ++i) chart.AddDataPoint(QDateTime(QDate(2026, 3, 1), QTime(0, i)), i * 0.25);
    chart.Refresh();
    const QStringList labels = TickLabels(chart, chart.yAxis);
    QLocale::setDefault(before);
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_TRUE(labels.join(' ').contains('.')) << labels.join(' ').toStdString();
    for (const QString& label : labels) EXPECT_FALSE(label.contains(',')) << label.toStdString();
}

TEST(ChartComponent, PrintsTheChartWithItsDataSetOnOnePage) {
    QTemporaryDir dir;
    const QByteArray pdf = PrintedChart(dir.filePath("graf.pdf"), true);
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_EQ(PdfPageCount(pdf), 1);
    const QByteArray drawn = PdfStreams(pdf);
    const QByteArray blank = PdfStreams(PrintedChart(dir.filePath("prazdny.pdf"), false));
    static const QRegularExpression red(QStringLiteral("(^|\\s)1 0 0 (SCN|scn)\\s"));
    EXPECT_TRUE(QString::fromLatin1(drawn).contains(red));
    EXPECT_FALSE(QString::fromLatin1(blank).contains(red));
    EXPECT_GE(PdfLineTos(drawn) - PdfLineTos(blank), 9) << PdfLineTos(drawn) << " against " << PdfLineTos(blank);
}

TEST(ChartComponent, ResetEmptiesEverything) {
    ChartComponent chart;
    chart.NewGraph("A");
    chart.AddAxis("x");
    chart.NewDataSet("a");
    chart.AddDataPoint(1, 2);
    chart.SelectYaxis();
    chart.SetAxisLog(true);
    chart.Reset();
    EXPECT_EQ(chart.DataSetCount(), 0);
    EXPECT_EQ(chart.graphCount(), 0);
    EXPECT_FALSE(chart.yAxis2->visible());
    EXPECT_EQ(chart.yAxis->scaleType(), QCPAxis::stLinear);
    chart.AddDataPoint(1, 2);  // a point without a data set makes one
    EXPECT_EQ(chart.DataSetCount(), 1);
}

TEST(ChartComponent, VbColoursAreRedGreenBlueFromTheLowByte) {
    EXPECT_EQ(ColorFromPacked(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(ColorFromPacked(0xFF0000), QColor(0, 0, 255));
    EXPECT_EQ(ColorFromPacked(0x00FFFFFF), QColor(Qt::white));
}
}  // namespace

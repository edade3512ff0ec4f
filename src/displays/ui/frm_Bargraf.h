#pragma once
#include <QWidget>
#include <array>
#include <map>

class QLabel;
class QFrame;
class QMdiArea;
class QMenu;
class QMdiSubWindow;
class QScrollBar;
class Station;
class BarGauge;

// "Data sond": one row per probe with its number and name, a logarithmic bar with the marks
// of its three limits, the value in its status colours, the unit, the micro sign and the
// e-mail/signal symbol. It only renders the bar-graph model; the cycle writes the model.
// Controls are named for the tests that find them: "B_sonda", "rolo", and per probe slot i
// "POPIS(i)", "bar(i)", "Line1(i)".."Line3(i)", "SIG(i)", "hodnota(i)", "JEDN(i)",
// "jednotka(i)", "RAD(i)".
class frm_Bargraf : public QWidget {
    Q_OBJECT
public:
    explicit frm_Bargraf(Station& station, QWidget* parent = nullptr);
    ~frm_Bargraf() override;

    // The window in the MDI area, created on first use (also by the first cycle). A right
    // click on a row pops up dataMenu (the main window's "Data" menu) when one is given.
    static QMdiSubWindow* Open(Station& station, QMdiArea* area, QMenu* dataMenu = nullptr);
    // Creates the window as soon as the cycle lays out its rows for the first time.
    static void OpenOnFirstCycle(Station& station, QMdiArea* area, QMenu* dataMenu = nullptr);

    QWidget* Panel() const { return panel_; }
    QScrollBar* ScrollBar() const { return rolo_; }

signals:
    // A right button on a row: the main window pops up its "Data" menu for SelectedProbe.
    void probeMenuRequested(int slot, const QPoint& globalPos);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row {
        QLabel* popis = nullptr;
        BarGauge* bar = nullptr;
        std::array<QFrame*, 3> lines{};
        QLabel* sig = nullptr;
        QLabel* hodnota = nullptr;
        QLabel* jedn = nullptr;
        QLabel* jednotka = nullptr;
        QLabel* rad = nullptr;
        int x = 0, y = 0;  // offset in twips
    };

    Row& RowFor(int slot);
    void LayoutRows();
    void Render(int slot);
    void PlaceLines(int slot, Row& row);
    static void PlaceMicroSign(Row& row, bool shown);

    Station& station_;
    QWidget* panel_ = nullptr;    // B_sonda
    QScrollBar* rolo_ = nullptr;
    std::map<int, Row> rows_;     // by probe slot
};

#pragma once
#include "devices/RadonWindowModel.h"
#include <QWidget>
#include <array>

class ArchiveGridModel;
class ChartComponent;
class QLabel;
class QLineEdit;
class QMdiArea;
class QPushButton;
class QTableView;
class Station;

// "Nastavení KORVIN": the radon probe's service window. Renders the station's
// RadonWindowModel, forwards its buttons and typed boxes to the radon window logic; the
// cycle's radon block serves the requests.
class frm_radon : public QWidget {
    Q_OBJECT
public:
    static constexpr int FormWidth = 16200, FormHeight = 8700;  // twips

    explicit frm_radon(Station& station, QWidget* parent = nullptr);
    ~frm_radon() override;

    // Loads the window as an MDI child at the top left of the area (a window already open
    // goes first) and starts it as its load does.
    static frm_radon* Open(Station& station, QMdiArea* area);

    std::array<QLineEdit*, RadonWindowModel::BoxCount> Boxes{};
    QLabel* t_real = nullptr;
    QTableView* Grid1 = nullptr;
    ChartComponent* ecGraph1 = nullptr;
    std::array<QPushButton*, 6> RequestButtons{};  // by request code - 1


protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildBoxes();
    void BuildButtons();
    void Render();
    void RenderGrid();
    void RenderChart();

    Station& station_;
    RadonWindowModel& model_;
    ArchiveGridModel* gridModel_ = nullptr;
};

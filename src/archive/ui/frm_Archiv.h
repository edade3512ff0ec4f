#pragma once
#include "archive/ArchiveGraph.h"
#include "archive/ui/SaveFileDialog.h"
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class ArchiveGrid;
class ArchiveGridModel;
class ChartComponent;
class QAction;
class QLabel;
class PrinterChoice;
class QTabBar;
class QTableView;
class QToolBar;
class Station;

// "Výpis záznamů z archivu dat": the result of one archive query, the grid on the page
// "Data " with one caption over each probe block, the graph on the page "Graf" with its
// toolbar. Made afresh by every query; Esc closes it.
class frm_Archiv : public QWidget {
    Q_OBJECT
public:
    explicit frm_Archiv(Station& station, QWidget* parent = nullptr);
    ~frm_Archiv() override;

    // The range and check boxes of the query dialog while it exists; nullopt once it is
    // gone, and the redraw takes those of the last query.
    std::function<std::optional<ArchiveGraphOptions>()> CurrentOptions;
    AskSaveFile AskSave;
    PrinterChoice* Printers = nullptr;  // where "PRINT" prints; none: no printer

    // While a query fills the grid: shown with the grid hidden and not read.
    void ShowFilling();
    // The grid as the query left it, and the graph with the query's counts.
    void ShowQueryResult(int seriesCount, int rowCount, const ArchiveGraphOptions& options);
    void Redraw();  // "LOG": the last query's series, drawn anew
    void CloseWindow();  // with its frame inside the main window
    void ToolbarClick(const QString& key);

    QTabBar* TabStrip1 = nullptr;
    QWidget* Picture1 = nullptr;
    QWidget* Picture2 = nullptr;
    QTableView* Grid1 = nullptr;
    std::vector<QLabel*> Label1;  // element 0 the hidden template, k over block k
    QToolBar* Toolbar1 = nullptr;
    ChartComponent* ecGraph1 = nullptr;

    const ArchiveGraphDrawing& Drawing() const { return drawing_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildGridPage();
    void BuildGraphPage();
    void ShowPage(int tab);
    int TextWidth(const ArchiveGrid& grid, int col) const;
    void MakeCaptions();
    void PlaceCaptions();
    void SavePicture();
    void PrintGraph();

    Station& station_;
    ArchiveGridModel* model_ = nullptr;
    QWidget* captionStrip_ = nullptr;
    ArchiveGraphDrawing drawing_;
    int seriesCount_ = 0;
    int rowCount_ = 0;
};

#pragma once
#include "archive/ArchiveGraph.h"
#include "archive/ArchiveQuery.h"
#include <QWidget>
#include <array>

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QListWidget;
class MyButton;
class Station;

// "Seznam sond": the probe list with a tick per slot, the time range and the buttons that
// run the archive query and its export. "&Zavřít" hides it (ticks and range stay); Esc
// closes and destroys it.
class frm_Main : public QWidget {
    Q_OBJECT
public:
    explicit frm_Main(Station& station, QWidget* parent = nullptr);

    // Twips: the form is always this wide (only its height can change) and opens this high.
    static constexpr int DesignWidth = 8550;
    static constexpr int DesignHeight = 6150;

    // The probe pop-up's "Archiv záznamů": ticks the slot's entry and makes it current.
    void TickSlot(int slot);
    // The ticked slots, ascending.
    std::vector<int> TickedSlots() const;
    // "&Ok": runs the query with the ticks and the range of the dialog.
    ArchiveQueryOutcome RunQuery();
    // The range and the two check boxes as the graph reads them.
    ArchiveGraphOptions GraphOptions() const;
    // "&Zavřít": hidden with its frame; ticks, range and check boxes stay.
    void HideDialog();

    QListWidget* seznam = nullptr;
    std::array<QDateTimeEdit*, 2> DTPicker1{};
    std::array<QLabel*, 3> Label1{};
    QCheckBox* Check1 = nullptr;  // "zobrazit v grafu limity"
    QCheckBox* Check2 = nullptr;  // "Y-ová osa dle typu sondy"
    MyButton* Command1 = nullptr;  // "&Ok"
    MyButton* Command2 = nullptr;  // "&Export dat"
    MyButton* cmdExit = nullptr;   // "&Zavřít"

signals:
    // A query has filled station.archive (outcome.Ran); the archive window shows its grid
    // and draws the graph with these counts. Also after a query announced by queryStarting
    // that ran after all not (outcome.Ran false).
    void queryFinished(const ArchiveQueryOutcome& outcome);
    // A query with ticked probes is about to rebuild the grid.
    void queryStarting();
    void exportRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillList();
    void SetLastMonth();
    QWidget* Frame();  // the frame inside the main window, or the window itself

    Station& station_;
    QWidget* Picture1 = nullptr;
};

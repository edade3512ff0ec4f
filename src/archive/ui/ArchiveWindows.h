#pragma once
#include "archive/ArchiveQuery.h"
#include "archive/ui/SaveFileDialog.h"
#include "archive/ui/SystemPrinterChoice.h"
#include <QObject>
#include <QPointer>
#include <functional>

class QMdiArea;
class QMdiSubWindow;
class Station;
class frm_Archiv;
class frm_Main;

// The archive's windows inside the main window: each opens at its form's size and place;
// the query dialog hands every query result to a new archive window and runs the export.
class ArchiveWindows : public QObject {
    Q_OBJECT
public:
    ArchiveWindows(Station& station, QMdiArea* area);

    // The query dialog, shown again when it is only hidden.
    frm_Main* OpenQuery();
    // The probe pop-up's "Archiv záznamů": the dialog with the slot ticked.
    frm_Main* OpenQueryForProbe(int slot);
    QMdiSubWindow* OpenImport();     // "QN2000"
    QMdiSubWindow* OpenGenerator();  // "TAMBO"

    frm_Main* Query() const;
    frm_Archiv* Archive() const;

    // "&Export dat": the query again, then the grid into the file the operator names.
    void Export();

    // How a file name and a printer are asked for; tests hand in their own.
    AskSaveFile AskSave;
    PrinterChoice* Printers = &systemPrinters_;

private:
    // The frames the forms have: sizable with a title bar of a tool window, the same of a
    // fixed size, or a plain sizable one without a minimise button; none has a minimise box.
    enum class Frame { SizableTool, FixedTool, NoMinimise };
    QMdiSubWindow* SubWindow(const QString& name) const;
    // The window of that name, when it is open, shown again in front with the keyboard.
    QMdiSubWindow* BroughtForward(const QString& name) const;
    QMdiSubWindow* Place(QWidget* window, Frame frame, int left, int top, int width, int height);
    void CloseArchive();
    void OpenArchiveForQuery();
    frm_Archiv* NewArchive();
    void ShowResult(const ArchiveQueryOutcome& outcome);

    Station& station_;
    QMdiArea* area_;
    SystemPrinterChoice systemPrinters_;
    QPointer<frm_Archiv> filling_;  // the window shown while the query fills the grid
};

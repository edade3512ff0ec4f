#include "archive/ui/ArchiveWindows.h"
#include "archive/ArchiveExport.h"
#include "archive/ui/frm_Archiv.h"
#include "archive/ui/frm_Main.h"
#include "archive/ui/frm_QN2000.h"
#include "archive/ui/frm_TAMBO.h"
#include "shell/Station.h"
#include "shell/ui/FormSize.h"
#include "shell/ui/Twips.h"
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>

using twips::Px;

ArchiveWindows::ArchiveWindows(Station& station, QMdiArea* area)
    : QObject(area), station_(station), area_(area) {
    AskSave = [area](const SaveFileRequest& request) { return AskSaveFileName(area, request); };
}

QMdiSubWindow* ArchiveWindows::SubWindow(const QString& name) const {
    for (QMdiSubWindow* w : area_->subWindowList())
        if (w->widget() && w->widget()->objectName() == name) return w;
    return nullptr;
}

// The operator who chooses a window that is already open looks for it: behind others it
// would seem not to open at all.
QMdiSubWindow* ArchiveWindows::BroughtForward(const QString& name) const {
    QMdiSubWindow* sub = SubWindow(name);
    if (!sub) return nullptr;
    sub->widget()->show();
    if (sub->isMinimized()) sub->showNormal();
    else sub->show();
    sub->raise();
    area_->setActiveSubWindow(sub);
    return sub;
}

// The window's place and its form's size in twips, as the station's documents give them.
QMdiSubWindow* ArchiveWindows::Place(QWidget* window, Frame frame, int left, int top, int width, int height) {
    Qt::WindowFlags flags = Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (frame == Frame::NoMinimise) flags |= Qt::WindowMaximizeButtonHint;
    QMdiSubWindow* sub = area_->addSubWindow(window, flags);
    if (frame != Frame::NoMinimise) sub->setOption(QMdiSubWindow::RubberBandResize, false);
    sub->move(Px(left), Px(top));
    const QSize form(Px(width), Px(height));
    if (frame == Frame::FixedTool) formsize::Fix(sub, form);
    else formsize::Resize(sub, form);
    sub->show();
    return sub;
}

frm_Main* ArchiveWindows::Query() const {
    QMdiSubWindow* sub = SubWindow(QStringLiteral("frm_Main"));
    return sub ? qobject_cast<frm_Main*>(sub->widget()) : nullptr;
}

frm_Archiv* ArchiveWindows::Archive() const {
    QMdiSubWindow* sub = SubWindow(QStringLiteral("frm_Archiv"));
    return sub ? qobject_cast<frm_Archiv*>(sub->widget()) : nullptr;
}

frm_Main* ArchiveWindows::OpenQuery() {
    if (QMdiSubWindow* sub = BroughtForward(QStringLiteral("frm_Main")))
        return qobject_cast<frm_Main*>(sub->widget());
    auto* dialog = new frm_Main(station_);
    connect(dialog, &frm_Main::queryStarting, this, &ArchiveWindows::OpenArchiveForQuery);
    connect(dialog, &frm_Main::queryFinished, this, &ArchiveWindows::ShowResult);
    connect(dialog, &frm_Main::exportRequested, this, &ArchiveWindows::Export);
    Place(dialog, Frame::SizableTool, 0, 0, frm_Main::DesignWidth, frm_Main::DesignHeight);
    return dialog;
}

frm_Main* ArchiveWindows::OpenQueryForProbe(int slot) {
    frm_Main* dialog = OpenQuery();
    dialog->TickSlot(slot);
    return dialog;
}

QMdiSubWindow* ArchiveWindows::OpenImport() {
    if (QMdiSubWindow* sub = BroughtForward(QStringLiteral("frm_QN2000"))) return sub;
    // The window places itself 100 twips from the top and the left.
    return Place(new frm_QN2000(station_), Frame::FixedTool, 100, 100, 8040, 6435);
}

QMdiSubWindow* ArchiveWindows::OpenGenerator() {
    if (QMdiSubWindow* sub = BroughtForward(QStringLiteral("frm_TAMBO"))) return sub;
    return Place(new frm_TAMBO(station_), Frame::FixedTool, 0, 100, 4050, 2265);
}

void ArchiveWindows::CloseArchive() {
    for (frm_Archiv* archive : {filling_.data(), Archive()}) {
        if (!archive) continue;
        // The grid is about to be rebuilt: the old window must not show it meanwhile.
        archive->Grid1->setModel(nullptr);
        archive->CloseWindow();
    }
    filling_.clear();
}

frm_Archiv* ArchiveWindows::NewArchive() {
    auto* archive = new frm_Archiv(station_);
    archive->AskSave = AskSave;
    archive->Printers = Printers;
    QPointer<ArchiveWindows> self(this);
    archive->CurrentOptions = [self]() -> std::optional<ArchiveGraphOptions> {
        frm_Main* dialog = self ? self->Query() : nullptr;
        if (!dialog) return std::nullopt;
        return dialog->GraphOptions();
    };
    Place(archive, Frame::NoMinimise, 60, 450, 12690, 5130);
    return archive;
}

// The new window appears as the query starts, its grid hidden until the rows are in.
void ArchiveWindows::OpenArchiveForQuery() {
    CloseArchive();
    filling_ = NewArchive();
    filling_->ShowFilling();
}

void ArchiveWindows::ShowResult(const ArchiveQueryOutcome& outcome) {
    if (!outcome.Ran) {
        CloseArchive();
        return;
    }
    // Closed by the operator while the rows came in: the result gets a window all the same.
    frm_Archiv* archive = filling_ ? filling_.data() : nullptr;
    filling_.clear();
    if (!archive) {
        CloseArchive();
        archive = NewArchive();
    }
    frm_Main* dialog = Query();
    const ArchiveState& a = station_.archive;
    archive->ShowQueryResult(outcome.SeriesCount, outcome.RowCount,
                             dialog ? dialog->GraphOptions()
                                    : ArchiveGraphOptions{a.LastQueryFrom, a.LastQueryTo, a.LastQueryLimitLines,
                                                          a.LastQueryAxisMode});
}

void ArchiveWindows::Export() {
    frm_Main* dialog = Query();
    if (!dialog) return;
    // The file holds exactly what the grid shows: the query runs again first.
    const ArchiveQueryOutcome outcome = dialog->RunQuery();
    if (!outcome.Ran) return;
    const ArchiveExportDialog offer = ArchiveExportDialogFor(station_);
    const std::optional<QString> path = AskSave(SaveFileRequest{offer.Folder, offer.FileName, offer.Filter, offer.Title});
    const ExportResult result = WriteArchiveExport(station_, path);
    if (!ExportClosesWindows(result)) return;
    CloseArchive();
    if (frm_Main* d = Query()) d->HideDialog();
}

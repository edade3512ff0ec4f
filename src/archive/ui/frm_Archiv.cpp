/*
 * Shows one archive query result on two pages switched by tab data. One page is a read-only table
 * over the station's archive grid, with block captions above it; the other is a chart of the same
 * result, with a toolbar for scale, log or linear axis, clipboard, picture and print. The query
 * flow calls ShowFilling while the station's grid is being filled, then ShowQueryResult, which
 * reattaches the model, sizes the columns, builds the captions and draws the chart. Redraw and the
 * toolbar work from the drawing and counts kept by that call. Escape, in the window or in the
 * table, closes the window together with its MDI frame.
 */
#include "archive/ui/frm_Archiv.h"
#include "archive/ArchiveExport.h"
#include "archive/DayCount.h"
#include "archive/ui/ArchiveGraphView.h"
#include "archive/ui/ArchiveGridKeyForwarding.h"
#include "archive/ui/ArchiveGridModel.h"
#include "archive/ui/ArchiveToolbarPictures.h"
#include "archive/ui/ChartComponent.h"
#include "archive/ui/PrinterChoice.h"
#include "shell/Station.h"
#include "shell/ui/FormTracking.h"
#include "shell/ui/Twips.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPrinter>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>

using twips::Px;

namespace {
constexpr int GridTop = 360;  // twips: below the row of probe captions
// Each caption label is this tall and sits just above the top of the grid.
constexpr int CaptionHeight = 255;

struct ToolButton {
    const char* key;
    const char* tip;
};
constexpr ToolButton ToolButtons[] = {
    {"UP", "zmena Y-ove osy NAHORU"},  {"DOWN", "zmena Y-ove osy DOLU"},
    {"LOG", "LOG nebo LIN y-ova osa"}, {"CLIP", "ulozeni do schranky"},
    {"PIC", "ulozeni do BMP"},         {"PRINT", "tisk grafu "},
};
}  // namespace

frm_Archiv::frm_Archiv(Station& station, QWidget* parent) : QWidget(parent), station_(station) {
    setObjectName(QStringLiteral("frm_Archiv"));
    setWindowTitle(QStringLiteral("Výpis záznamů z archivu dat"));
    setAttribute(Qt::WA_DeleteOnClose);
    TrackForm(station, this);
    resize(Px(12690), Px(5130));

    TabStrip1 = new QTabBar(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    TabStrip1->addTab(QStringLiteral("Data "));
    TabStrip1->setTabData(0, QStringLiteral("data"));
    TabStrip1->addTab(QStringLiteral("Graf"));
    TabStrip1->setTabData(1, QStringLiteral("graf"));
    TabStrip1->setDrawBase(true);
    connect(TabStrip1, &QTabBar::currentChanged, this, &frm_Archiv::ShowPage);

    BuildGridPage();
    BuildGraphPage();
    // AskSave starts out as the real dialog over this window and may be replaced before use.
    AskSave = [this](const SaveFileRequest& request) { return AskSaveFileName(this, request); };
    // The tab bar's first currentChanged came before the connect and before the pages existed.
    // Without this call both pages would show at once.
    ShowPage(0);
}

frm_Archiv::~frm_Archiv() {
    // The grid belongs to the station and outlives the window.
    if (Grid1) Grid1->setModel(nullptr);
}

void frm_Archiv::BuildGridPage() {
    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    captionStrip_ = new QWidget(Picture1);
    captionStrip_->setObjectName(QStringLiteral("Captions"));
    // Slot 0 is a hidden placeholder, so caption k uses Label1[k + 1]. MakeCaptions keeps it, and
    // PlaceCaptions counts with that offset.
    auto* label0 = new QLabel(QStringLiteral("?"), captionStrip_);
    label0->setObjectName(QStringLiteral("Label1(0)"));
    label0->hide();
    Label1.push_back(label0);

    Grid1 = new QTableView(Picture1);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->move(0, Px(GridTop));
    model_ = new ArchiveGridModel(station_.archive.Grid, this);
    Grid1->setModel(model_);
    Grid1->verticalHeader()->hide();
    Grid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height taken from the table's font.
    Grid1->verticalHeader()->setDefaultSectionSize(Grid1->fontMetrics().height() + 4);
    Grid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Grid1->horizontalHeader()->setHighlightSections(false);
    Grid1->setWordWrap(false);
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Through the filter, Escape and the forwarded keys reach the window before the table handles
    // them.
    Grid1->installEventFilter(this);
    // Captions are placed again whenever columns scroll sideways or change width.
    connect(Grid1->horizontalScrollBar(), &QScrollBar::valueChanged, this, &frm_Archiv::PlaceCaptions);
    connect(Grid1->horizontalHeader(), &QHeaderView::sectionResized, this, &frm_Archiv::PlaceCaptions);
}

void frm_Archiv::BuildGraphPage() {
    Picture2 = new QWidget(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    ecGraph1 = new ChartComponent(Picture2);
    ecGraph1->setObjectName(QStringLiteral("ecGraph1"));
    Toolbar1 = new QToolBar(Picture2);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setGeometry(Px(45), Px(45), Px(2475) + 20, Px(330) + 4);
    Toolbar1->setIconSize(QSize(16, 16));
    for (const ToolButton& b : ToolButtons) {
        const QString key = QLatin1String(b.key);
        QAction* a = Toolbar1->addAction(ArchiveToolbarPicture(key), QString::fromUtf8(b.tip));
        a->setObjectName(key);
        a->setToolTip(QString::fromUtf8(b.tip));
        // The key is captured by value, so each action passes its own key.
        connect(a, &QAction::triggered, this, [this, key] { ToolbarClick(key); });
    }
    // The chart is built before the toolbar and, after resizeEvent, fills the page; raising the
    // toolbar keeps it on top.
    Toolbar1->raise();
}

void frm_Archiv::ShowPage(int tab) {
    // Pages are chosen by tab data, not by index; a tab with any other data changes nothing.
    const QString key = TabStrip1->tabData(tab).toString();
    if (key == QLatin1String("data")) {
        Picture1->show();
        Picture2->hide();
    } else if (key == QLatin1String("graf")) {
        Picture1->hide();
        Picture2->show();
    }
}

void frm_Archiv::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The pages keep a margin of 120 twips at the sides and 600 below the tabs' top.
    const int w = width();
    const int h = height();
    TabStrip1->setGeometry(0, 0, w, TabStrip1->sizeHint().height());
    const int pageTop = TabStrip1->height();
    // std::abs turns a negative size, when the window is smaller than its margins, into a positive
    // one instead of an invalid rectangle.
    const QRect page(Px(120), pageTop, std::abs(w - 2 * Px(120)), std::abs(h - pageTop - Px(120)));
    Picture1->setGeometry(page);
    Picture2->setGeometry(page);
    // The table starts below the caption strip, and its height is clamped at 0.
    Grid1->setGeometry(0, Px(GridTop), page.width(), std::max(0, page.height() - Px(GridTop)));
    captionStrip_->setGeometry(0, 0, page.width(), Px(GridTop));
    ecGraph1->setGeometry(0, 0, page.width(), page.height());
    // Resizing moves the header sections, so the captions follow.
    PlaceCaptions();
}

void frm_Archiv::MakeCaptions() {
    // Every label except the placeholder is deleted, then one label is made per caption, named
    // Label1(1), Label1(2) and so on, in caption order.
    for (std::size_t i = 1; i < Label1.size(); ++i) delete Label1[i];
    Label1.resize(1);
    const auto& captions = station_.archive.Grid.Captions;
    for (std::size_t k = 0; k < captions.size(); ++k) {
        auto* label = new QLabel(captions[k].Text, captionStrip_);
        label->setObjectName(QStringLiteral("Label1(%1)").arg(k + 1));
        label->setAlignment(Qt::AlignCenter);
        QFont font(QStringLiteral("MS Sans Serif"));
        font.setPointSizeF(9.75);
        label->setFont(font);
        label->show();
        Label1.push_back(label);
    }
}

// Each caption stands over the columns of its block as they are drawn now, so it follows
// column widths and sideways scrolling.
void frm_Archiv::PlaceCaptions() {
    const ArchiveGrid& grid = station_.archive.Grid;
    QHeaderView* header = Grid1->horizontalHeader();
    int firstCol = 0;
    const auto& captions = grid.Captions;
    // Stops at whichever runs out first, captions or labels, so captions changed since
    // MakeCaptions never index past Label1.
    for (std::size_t k = 0; k < captions.size() && k + 1 < Label1.size(); ++k) {
        // Blocks lie side by side in the order of their captions; their widths in twips.
        int cols = 0;
        // Takes columns until their twip widths reach the caption's width. Example: a 3000-twip
        // caption over 1200-twip columns takes three, since the sums 0, 1200 and 2400 are each
        // below 3000. A caption that takes no columns is skipped, and its label stays where it
        // was.
        for (int twips = 0; twips < captions[k].Width && firstCol + cols < grid.Cols(); ++cols)
            twips += grid.ColWidth(firstCol + cols);
        if (cols == 0) continue;
        // The viewport position already allows for scrolling; the frame width moves it to the
        // table's own coordinates, which match the caption strip's.
        const int left = header->sectionViewportPosition(firstCol) + Grid1->frameWidth();
        int width = 0;
        for (int c = firstCol; c < firstCol + cols; ++c) width += header->sectionSize(c);
        // The bottom of each label sits 2 px above the top of the grid.
        Label1[k + 1]->setGeometry(left, Px(GridTop) - Px(CaptionHeight) - 2, width, Px(CaptionHeight));
        firstCol += cols;
    }
}

// The widest of the header and the first rows' texts of a column, with the cell margins.
int frm_Archiv::TextWidth(const ArchiveGrid& grid, int col) const {
    // Only the first 200 rows are measured, so a long result does not stall the layout. Row 0 is
    // the header text and is measured in the header's font.
    constexpr int SampleRows = 200;
    const QFontMetrics cells = Grid1->fontMetrics();
    const QFontMetrics header = Grid1->horizontalHeader()->fontMetrics();
    int width = header.horizontalAdvance(grid.Text(0, col));
    for (int r = 1; r < std::min(grid.Rows(), SampleRows); ++r)
        width = std::max(width, cells.horizontalAdvance(grid.Text(r, col)));
    return width + 12;
}

void frm_Archiv::ShowFilling() {
    // The station's grid changes under the view row by row; the model is given back, reset,
    // with the result.
    Grid1->setModel(nullptr);
    // The table stays hidden until ShowQueryResult.
    Grid1->hide();
}

void frm_Archiv::ShowQueryResult(int seriesCount, int rowCount, const ArchiveGraphOptions& options) {
    const ArchiveGrid& grid = station_.archive.Grid;
    // The model is attached again after ShowFilling took it away, then reset so the view reads the
    // new rows.
    if (Grid1->model() != model_) Grid1->setModel(model_);
    model_->Reset();
    // The query's widths, widened where this screen's font needs more for a time or a header.
    for (int c = 0; c < grid.Cols(); ++c)
        Grid1->setColumnWidth(c, std::max(Px(grid.ColWidth(c)), TextWidth(grid, c)));
    // The grid's Visible flag can keep the table hidden even with a result.
    Grid1->setVisible(grid.Visible);
    MakeCaptions();
    PlaceCaptions();
    // Kept for Redraw, which draws with these counts and not with the present selection.
    seriesCount_ = seriesCount;
    rowCount_ = rowCount;
    drawing_ = DrawArchiveGraph(station_, seriesCount, rowCount, options);
    ShowArchiveGraph(*ecGraph1, drawing_);
    // Each new result opens on the data page.
    TabStrip1->setCurrentIndex(0);
}

void frm_Archiv::Redraw() {
    const ArchiveState& a = station_.archive;
    // Options come from CurrentOptions when it is set and gives a value. Otherwise they come from
    // the last query's range, line limit and axis mode kept in the station's state.
    std::optional<ArchiveGraphOptions> options = CurrentOptions ? CurrentOptions() : std::nullopt;
    if (!options)
        options = ArchiveGraphOptions{a.LastQueryFrom, a.LastQueryTo, a.LastQueryLimitLines, a.LastQueryAxisMode};
    // The last query's series count, not the list's present selection: the names, units and
    // points in hand are that query's, and another count would drop some or draw empty ones.
    drawing_ = DrawArchiveGraph(station_, seriesCount_, rowCount_, *options);
    ShowArchiveGraph(*ecGraph1, drawing_);
}

void frm_Archiv::ToolbarClick(const QString& key) {
    if (key == QLatin1String("LOG")) {
        // The log setting belongs to the station and is flipped, then the whole chart is drawn
        // again.
        station_.archive.GraphLogScale.Flip();
        Redraw();
    } else if (key == QLatin1String("UP") || key == QLatin1String("DOWN")) {
        // UP passes 2.0 and DOWN passes 0.5 to ScaleArchiveGraph; only the main axis is shown
        // again, not the whole chart.
        ScaleArchiveGraph(station_, drawing_, key == QLatin1String("UP") ? 2.0 : 0.5);
        ShowArchiveMainAxis(*ecGraph1, drawing_.Y);
    } else if (key == QLatin1String("CLIP")) {
        ecGraph1->CopyToClipboard();
    } else if (key == QLatin1String("PIC")) {
        SavePicture();
    } else if (key == QLatin1String("PRINT")) {
        PrintGraph();
    }
}

void frm_Archiv::SavePicture() {
    const QString folder = station_.folder.File(QStringLiteral("EXPORT"));
    const std::optional<QString> path =
        AskSave(SaveFileRequest{folder, QStringLiteral("OBR_Graph.bmp"),
                                QStringLiteral("Obrázky (*.bmp)|*.bmp|Všechny soubory (*.*)|*.*"), QString()});
    // A cancel or an empty name does nothing.
    if (!path || path->isEmpty()) return;
    // The dialog does not ask about replacing a file, so the station asks here.
    if (!ConfirmOverwrite(station_, *path)) return;
    // A failed save is reported on status panel 1, without a message box.
    if (!ecGraph1->SavePicture(*path))
        station_.status.SetPanelText(1, QStringLiteral("Obrázek grafu nelze uložit do %1").arg(*path));
}

// The operator picks the printer; a station without one is told so instead of printing
// nowhere without a word.
void frm_Archiv::PrintGraph() {
    // A null Printers is treated like a station without a printer.
    if (!Printers || !Printers->HasPrinter()) {
        station_.prompt.Tell(Prompt::Icon::Exclamation, Prompt::WarningTitle(),
                             QStringLiteral("Na této stanici není nastavena žádná tiskárna, graf nelze vytisknout."));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    // The chart is wider than high.
    printer.setPageOrientation(QPageLayout::Landscape);
    // If the operator cancels the dialog, nothing is printed and nothing is reported.
    if (!Printers->Choose(printer, this)) return;
    if (ecGraph1->Print(printer)) return;
    // When printing to a file, the native file name is reported; otherwise the printer's name.
    const QString target = printer.outputFileName().isEmpty() ? printer.printerName()
                                                              : QDir::toNativeSeparators(printer.outputFileName());
    station_.status.SetPanelText(1, QStringLiteral("Graf nelze vytisknout: %1").arg(target));
}

bool frm_Archiv::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Grid1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The window sees key strokes before its controls.
        if (key->key() == Qt::Key_Escape) {
            CloseWindow();
            return true;
        }
        // Keys that ForwardArchiveGridKey handles stop here; all others go on to the table.
        if (ForwardArchiveGridKey(*Grid1, *model_, station_.archive.Grid, key)) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frm_Archiv::keyPressEvent(QKeyEvent* event) {
    // This handles Escape when the window itself, not the table, has the key.
    if (event->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Outside an MDI area the window closes itself and, with WA_DeleteOnClose, is deleted.
void frm_Archiv::CloseWindow() {
    // Within the main window the frame goes with the window.
    if (QWidget* frame = parentWidget(); frame && frame->inherits("QMdiSubWindow")) frame->close();
    else close();
}

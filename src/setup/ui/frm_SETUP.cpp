/*
 * Builds and drives the setup window: a panel of command buttons, timing boxes and check boxes
 * beside a table view over the station's setup grid, with one line edit and three combo boxes laid
 * over the current cell as editors. The constructor builds the panel, the grid and the editors,
 * then ties the probe-write status to a status window and the grid's held signal to ShowHold. One
 * event filter, installed on the grid, the editors, the timing boxes and the sub-window, routes
 * events: grid keys go to block copy, paste and delete, and Enter or Escape in an editor takes or
 * drops its value. The rules come from gridediting, GridBlockKeys, setupcommands and probewrite.
 * This code shows their refusals and errors through the station's prompt and moves the view's
 * current cell and selection to match their results.
 */
#include "setup/ui/frm_SETUP.h"
#include "common/SystemErrorText.h"
#include "setup/ui/GridCornerCaption.h"
#include "setup/GridEditing.h"
#include "setup/ProbeGrid.h"
#include "setup/ProbeGridModel.h"
#include "setup/ProbeParameterWrite.h"
#include "setup/ProbeSetupLoad.h"
#include "setup/SetupCommands.h"
#include "setup/ui/MainWindowSetupHost.h"
#include "setup/ui/frm_stav.h"
#include "shell/Station.h"
#include "shell/ui/CaptionHeight.h"
#include "shell/ui/FormSize.h"
#include "shell/ui/MDI_hlavni.h"
#include "shell/ui/MyButton.h"
#include "shell/ui/Twips.h"
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>
#include <stdexcept>

using twips::HalfUpPx;

namespace {

// Sizes are in twips and pass through HalfUpPx wherever a geometry is set. The window's design
// size is used here and again by ShowMaximised before each showing.
constexpr int DesignWidth = 18195;
constexpr int DesignHeight = 9435;
constexpr int PanelWidth = 1755;
constexpr int CommandButtonWidth = 1575;
constexpr int CommandButtonHeight = 375;
// Room that resizeEvent keeps to the right of and below the grid, and below the "&Měření" button.
constexpr int GridMargin = 120;
constexpr int MeasureMargin = 75;

// The failures of the command handlers and the summary of the probe write carry the
// program's name; the window's other boxes use the station's common titles.
const char* const ApplicationTitle = "ZOLT";

// Rows 0 and column 0 look like the fixed cells of the grid they are.
class FixedCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
protected:
    // The base option is filled first, so only the background of cells the model reports as fixed
    // is changed to grey.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (ProbeGridModel::IsFixed(index)) option->backgroundBrush = QColor(192, 192, 192);
    }
};

// adjustSize runs before move, so the label's size fits its 12-point text while its top left
// corner sits at the given twips.
QLabel* AddPanelLabel(QWidget* parent, const char* name, const QString& text, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(QFont(QStringLiteral("Arial"), 12));
    label->adjustSize();
    label->move(HalfUpPx(left), HalfUpPx(top));
    return label;
}

// The box's length limits what is typed, not what the program puts into it.
QLineEdit* AddBox(QWidget* parent, const char* name, int typedLength, int left, int top, int width) {
    // With typedLength 4 the pattern ".{0,4}" accepts up to four characters of any kind, digits or
    // not. Every box is 360 twips high.
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setFont(QFont(QStringLiteral("Arial"), 9.75));
    box->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral(".{0,%1}").arg(typedLength)), box));
    box->setGeometry(HalfUpPx(left), HalfUpPx(top), HalfUpPx(width), HalfUpPx(360));
    return box;
}

// True only when Ctrl is held without Shift or Alt, so Ctrl+Shift+C is not taken as a copy.
// Modifiers outside the mask, such as Meta, are not looked at.
bool CtrlAlone(const QKeyEvent* key) {
    return (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) ==
           Qt::ControlModifier;
}

// The main keyboard's Return and the keypad's Enter count alike.
bool IsEnter(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// Only key and mouse-button events count as input. Focus, paint and other events still pass to
// disabled controls.
bool IsInput(const QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return true;
    default:
        return false;
    }
}

// Only widgets can be disabled, so a watched object that is not a widget is never treated as
// disabled.
bool Disabled(const QObject* watched) {
    return watched->isWidgetType() && !static_cast<const QWidget*>(watched)->isEnabled();
}

}  // namespace

// BuildEditors runs after BuildGrid, yet the grid's pressed handler uses text1_ and combo2_. They
// exist by the time any press can arrive.
frm_SETUP::frm_SETUP(Station& station, MDI_hlavni& main, QWidget* parent)
    : QWidget(parent), station_(station), main_(main) {
    setObjectName(QStringLiteral("frm_SETUP"));
    setWindowTitle(QStringLiteral("SETUP"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // The resize triggers resizeEvent, which lays out the panel and the grid against this design
    // size.
    resize(HalfUpPx(DesignWidth), HalfUpPx(DesignHeight));
    BuildPanel();
    BuildGrid();
    BuildEditors();
    connect(&writeStatus_, &ProbeWriteStatus::opened, this,
            [this] { statusWindow_ = std::make_unique<frm_stav>(writeStatus_); statusWindow_->show(); });
    connect(&writeStatus_, &ProbeWriteStatus::closed, this, [this] { statusWindow_.reset(); });
    // ShowHold follows the grid's held state for as long as this window lives.
    connect(&station_.setupGrid, &ProbeGrid::heldChanged, this, [this](bool held) { ShowHold(held); });
}

frm_SETUP::~frm_SETUP() = default;

// Each entry's index is both its slot in command1_ and the value ClickButton receives. The entries
// are listed top to bottom, not by index: index 0, "&Měření", sits lowest at 6960 and is moved
// again on every resize.
void frm_SETUP::BuildPanel() {
    picture1_ = new QWidget(this);
    picture1_->setObjectName(QStringLiteral("Picture1"));
    picture1_->setAutoFillBackground(true);
    const struct {
        int index;
        const char* caption;
        int top;
    } buttons[] = {{5, "&Uložit CFG", 120}, {7, "U&ložit CFG jako", 600}, {2, "&Načti CFG", 1080},
                   {1, "&Zápis do sond", 1560}, {3, "QN-HU16", 4200}, {4, "QN-YK4T", 4680},
                   {6, "E-mail", 5160}, {8, "Xport", 5640}, {0, "&Měření", 6960}};
    for (const auto& b : buttons) {
        auto* button = new MyButton(picture1_);
        button->setObjectName(QStringLiteral("Command1(%1)").arg(b.index));
        button->setText(QString::fromUtf8(b.caption));
        button->setGeometry(HalfUpPx(75), HalfUpPx(b.top), HalfUpPx(CommandButtonWidth),
                            HalfUpPx(CommandButtonHeight));
        // The index is captured by value, so each lambda keeps its own button's number after the
        // loop ends.
        connect(button, &QAbstractButton::clicked, this, [this, i = b.index] { ClickButton(i); });
        command1_[size_t(b.index)] = button;
    }
    AddPanelLabel(picture1_, "Label2", QStringLiteral(" DATA "), 120, 2040);
    // Text3, beside "[s]", takes up to 2 typed characters, and Text2, beside "[ms]", takes up to
    // 4. Load fills Text2 from the answer timeout and Text3 from the data period.
    text3_ = AddBox(picture1_, "Text3", 2, 360, 2400, 375);
    AddPanelLabel(picture1_, "Label3(1)", QStringLiteral("[s]"), 840, 2400);
    AddPanelLabel(picture1_, "Label1", QStringLiteral("TIMEOUT"), 120, 2880);
    text2_ = AddBox(picture1_, "Text2", 4, 360, 3240, 615);
    AddPanelLabel(picture1_, "Label3(0)", QStringLiteral("[ms]"), 975, 3240);
    // Both timing boxes report FocusIn to eventFilter, which selects their text.
    for (QLineEdit* box : {text2_, text3_}) box->installEventFilter(this);

    // Both check boxes react to clicked rather than toggled, so the setChecked calls in Load do
    // not write the settings back.
    check1_ = new QCheckBox(QString::fromUtf8("mód BREN"), picture1_);
    check1_->setObjectName(QStringLiteral("Check1"));
    check1_->setToolTip(QString::fromUtf8(
        "nastavení módu ukládání záznamů BREN (vytvoření dvanácti 10s záznamů při překročení "
        "první alarmové úrovně]"));
    check1_->move(HalfUpPx(75), HalfUpPx(3720));
    check2_ = new QCheckBox(QStringLiteral("mapa S"), picture1_);
    check2_->setObjectName(QStringLiteral("Check2"));
    check2_->move(HalfUpPx(120), HalfUpPx(6480));
    // Check2 is built hidden. Load still sets its state from NetMapOption.
    check2_->hide();
    for (QCheckBox* box : {check1_, check2_}) {
        box->setFont(QFont(QStringLiteral("Arial"), 12));
        box->adjustSize();
    }
    connect(check1_, &QCheckBox::clicked, this,
            [this](bool on) { station_.settings.BurstRecordMode = on; });
    connect(check2_, &QCheckBox::clicked, this,
            [this](bool on) { station_.settings.NetMapOption = on; });
}

void frm_SETUP::BuildGrid() {
    // The model is kept in model_ and outlives the view's use of it, since grid_ is a child of
    // this widget.
    model_ = std::make_unique<ProbeGridModel>(station_.setupGrid);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("Grid1"));
    grid_->setModel(model_.get());
    grid_->setItemDelegate(new FixedCellDelegate(grid_));
    new GridCornerCaption(grid_);  // " č." over the slot numbers
    // Row 0 and column 0 are shown by the headers, which stay in sight while the cells scroll.
    for (QHeaderView* header : {grid_->horizontalHeader(), grid_->verticalHeader()}) {
        header->setSectionsClickable(false);
        header->setHighlightSections(false);
        header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // A minimum section size of 0 lets the narrow widths from ProbeGrid::WidthTwips be applied
    // exactly.
    grid_->horizontalHeader()->setMinimumSectionSize(0);
    // Rows of 240 twips, as high as the captions and cells of the grid's font need.
    grid_->horizontalHeader()->setFixedHeight(std::max(HalfUpPx(240), HeaderHeight(*grid_->horizontalHeader())));
    grid_->verticalHeader()->setMinimumSectionSize(0);
    // Rows are the larger of 240 twips and the height the grid's font needs.
    grid_->verticalHeader()->setDefaultSectionSize(std::max(HalfUpPx(240), RowHeight(*grid_)));
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Column 0 is hidden, and the vertical header shows it instead, at column 0's width.
    grid_->verticalHeader()->setFixedWidth(HalfUpPx(ProbeGrid::WidthTwips(0)));
    // Cells never edit in place. Their text changes only through the overlaid editors and the
    // block keys.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setDragDropMode(QAbstractItemView::NoDragDrop);
    grid_->setDragEnabled(false);
    grid_->setAcceptDrops(false);
    // A contiguous selection is one rectangle, which Selection reads as the first range.
    grid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Tab does not move between cells, and GridKey also swallows Ctrl+Tab.
    grid_->setTabKeyNavigation(false);
    grid_->setWordWrap(false);
    LayOutGridSections();
    // A reset (a load, a paste) drops what the view keeps per section: widths and hidden ones.
    connect(model_.get(), &QAbstractItemModel::modelReset, this, [this] { LayOutGridSections(); });
    // The grid's key presses reach GridKey through eventFilter.
    grid_->installEventFilter(this);
    connect(grid_, &QTableView::doubleClicked, this, [this] { OpenEditor(); });
    // The slot numbers are cells of column 0 too: a double-click there meets the same rule.
    connect(grid_->verticalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int row) { OpenEditorAt(row, 0); });
    // A press on a cell hides only the text editor and Combo2. Combo3 and Combo4 stay where they
    // are.
    connect(grid_, &QTableView::pressed, this, [this] {
        text1_->hide();
        combo2_->hide();
    });
}

// Row 0 and column 0 stay hidden, since the headers show them. Columns 1 to ColumnCount-1 get
// their widths from ProbeGrid::WidthTwips. This runs at build time and after every model reset.
void frm_SETUP::LayOutGridSections() {
    grid_->setRowHidden(0, true);
    grid_->setColumnHidden(0, true);
    for (int c = 1; c < ProbeGrid::ColumnCount; ++c)
        grid_->setColumnWidth(c, HalfUpPx(ProbeGrid::WidthTwips(c)));
}

// The editors are children of this window, not of the grid, so PlaceEditor maps a cell's rectangle
// into window coordinates. Each one stays hidden until OpenEditorAt shows it.
void frm_SETUP::BuildEditors() {
    text1_ = new QLineEdit(this);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setFrame(false);
    text1_->setFont(QFont(QStringLiteral("Arial"), 12));
    QPalette yellow = text1_->palette();
    // The text editor has a light yellow base, which sets it apart from the white cells under it.
    yellow.setColor(QPalette::Base, QColor(255, 255, 192));
    text1_->setPalette(yellow);
    text1_->hide();
    text1_->installEventFilter(this);

    // Each combo box is non-editable, so only its listed items can be chosen. Enter and Escape
    // reach eventFilter through the installed filter.
    auto list = [this](const char* name, const QStringList& items) {
        auto* combo = new QComboBox(this);
        combo->setObjectName(QLatin1String(name));
        combo->setEditable(false);
        combo->addItems(items);
        combo->hide();
        combo->installEventFilter(this);
        return combo;
    };
    combo3_ = list("Combo3", ProbeGrid::TypeList());
    combo2_ = list("Combo2", ProbeGrid::ActiveList());
    combo4_ = list("Combo4", ProbeGrid::NotificationList());
}

// LoadProbeSetup's error is returned only after the window is filled. So the grid, the buttons 2
// to 5 ("&Načti CFG", "QN-HU16", "QN-YK4T", "&Uložit CFG") and the boxes are set even when the
// file could not be read. Cell (1,1) is the first cell shown, because row 0 and column 0 are
// hidden.
QString frm_SETUP::Load() {
    const QString error = LoadProbeSetup(station_);
    grid_->setCurrentIndex(model_->index(1, 1));
    grid_->setEnabled(true);
    for (int i : {2, 3, 4, 5}) command1_[size_t(i)]->setEnabled(true);
    const auto texts = setupcommands::CurrentTimingTexts(station_);
    ShowTimingTexts(texts.answerTimeout, texts.dataPeriod);
    check1_->setChecked(station_.settings.BurstRecordMode);
    check2_->setChecked(station_.settings.NetMapOption);
    return error;
}

void frm_SETUP::ShowTimingTexts(const QString& timeout, const QString& period) {
    text2_->setText(timeout);
    text3_->setText(period);
}

// This returns null when the widget is not inside an MDI sub-window, and ShowMaximised then shows
// the widget itself.
QMdiSubWindow* frm_SETUP::SubWindow() const { return qobject_cast<QMdiSubWindow*>(parentWidget()); }

frm_SETUP* frm_SETUP::Open(Station& station, MDI_hlavni& main) {
    // findChild searches the MDI area's descendants, so later calls return the first window
    // instead of creating a second one.
    if (auto* existing = main.MdiArea()->findChild<frm_SETUP*>()) return existing;
    auto* window = new frm_SETUP(station, main);
    QMdiSubWindow* sub = main.MdiArea()->addSubWindow(window);
    sub->setObjectName(QStringLiteral("frm_SETUP"));
    sub->setWindowFlags(sub->windowFlags() & ~Qt::WindowMinimizeButtonHint);
    // The window filters its own sub-window's events, so eventFilter sees its WindowStateChange on
    // minimise.
    sub->installEventFilter(window);
    sub->hide();
    // Every activation of this sub-window, including the one in ShowMaximised, sets status panel
    // 1's text. The connection ends with the window.
    QObject::connect(main.MdiArea(), &QMdiArea::subWindowActivated, window, [&station, sub](QMdiSubWindow* w) {
        if (w == sub) station.status.SetPanelText(1, QStringLiteral("Komunikace je vypnuta."));
    });
    return window;
}

void frm_SETUP::ShowMaximised() {
    QMdiSubWindow* sub = SubWindow();
    if (!sub) {
        showMaximized();
        return;
    }
    // The restore box brings a child window back to the size it last had in normal state. The
    // set-up window is only ever shown maximised and put away minimised, so it would come back
    // as a bare title bar: it is given its form's size at the top left before each showing.
    if (!sub->isVisible()) {
        sub->setWindowState(Qt::WindowNoState);
        formsize::Resize(sub, QSize(HalfUpPx(DesignWidth), HalfUpPx(DesignHeight)));
        sub->move(0, 0);
    }
    sub->showMaximized();
    main_.MdiArea()->setActiveSubWindow(sub);
}

void frm_SETUP::closeEvent(QCloseEvent* event) {
    // Every close request is refused and answered only with the message box.
    event->ignore();
    station_.prompt.Tell(Prompt::Icon::Information, Prompt::WarningTitle(),
                         QString::fromUtf8("Toto okno lze zavřít pouze pomocí tlačítka 'MĚŘENÍ' !"));
}

void frm_SETUP::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int w = width(), h = height();
    picture1_->setGeometry(0, 0, HalfUpPx(PanelWidth), h);
    // std::abs turns a negative difference into its size when the window is narrower or lower than
    // panel plus margin, so no negative size is passed.
    grid_->setGeometry(HalfUpPx(PanelWidth), 0, std::abs(w - HalfUpPx(PanelWidth) - HalfUpPx(GridMargin)),
                       std::abs(h - HalfUpPx(GridMargin)));
    // The "&Měření" button is kept at the bottom of the panel, a button height plus MeasureMargin
    // above the lower edge.
    command1_[0]->move(HalfUpPx(75), std::abs(h - HalfUpPx(CommandButtonHeight) - HalfUpPx(MeasureMargin)));
}

bool frm_SETUP::eventFilter(QObject* watched, QEvent* event) {
    // What still reaches a disabled control here (the grid held by a row import) is not
    // forwarded: it takes no input.
    if (IsInput(event) && Disabled(watched)) return true;
    if (watched == SubWindow() && event->type() == QEvent::WindowStateChange) {
        // Minimised, the window is put away until the setup command shows it again.
        // Hidden once the sub-window has finished minimising, which would show it again.
        if (SubWindow()->isMinimized())
            QMetaObject::invokeMethod(SubWindow(), [sub = SubWindow()] {
                // Minimised state is checked again when the queued call runs, since the window may
                // have been restored in between.
                if (sub->isMinimized()) sub->hide();
            }, Qt::QueuedConnection);
        // Returning false lets the sub-window still handle its own state change.
        return false;
    }
    if ((watched == text2_ || watched == text3_) && event->type() == QEvent::FocusIn) {
        auto* box = static_cast<QLineEdit*>(watched);
        box->raise();
        // selectAll is queued, so it runs after the focus event and the click that caused it are
        // handled. A selection made at once would be undone by that click.
        QMetaObject::invokeMethod(box, &QLineEdit::selectAll, Qt::QueuedConnection);
        return false;
    }
    if (watched == text1_ && event->type() == QEvent::MouseButtonDblClick) {
        // Every double-click in the text editor is consumed. Only the connection column opens the
        // folder chooser.
        if (editColumn_ == ProbeGrid::ColConnection) ChooseFolder();
        return true;
    }
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == grid_) return GridKey(key);
    if (watched == text1_) {
        if (IsEnter(key)) TakeText();
        else if (key->key() == Qt::Key_Escape) DropText();
        else return false;
        return true;
    }
    // Any key press in Combo2 or Combo3 disables the grid until DropList enables it again, while
    // Combo4 leaves the grid alone. Keys other than Enter and Escape return false, so the combo
    // box's own navigation still works.
    for (QComboBox* list : {combo2_, combo3_, combo4_}) {
        if (watched != list) continue;
        if (list != combo4_) grid_->setEnabled(false);
        if (IsEnter(key)) TakeList(list);
        else if (key->key() == Qt::Key_Escape) DropList(list);
        else return false;
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// --- editors

void frm_SETUP::OpenEditor() {
    const QModelIndex current = grid_->currentIndex();
    if (current.isValid()) OpenEditorAt(current.row(), current.column());
}

void frm_SETUP::OpenEditorAt(int row, int column) {
    // Pending events are handled before the edit cell changes.
    QCoreApplication::processEvents();
    text1_->hide();
    // The edit cell is recorded before the rights check, so a refused cell still becomes the cell
    // that DropText and DropList return to.
    editRow_ = row;
    editColumn_ = column;
    const gridediting::Editor editor = gridediting::EditorOf(editColumn_);
    if (!gridediting::MayEdit(station_.setupGrid, station_.AccessLevel, editRow_, editColumn_)) {
        station_.prompt.Tell(Prompt::Icon::Information, gridediting::RefusalTitle(), gridediting::RefusalText());
        grid_->setFocus();
        return;
    }
    // The cell's text is read from the station's grid, not from the view.
    const QString cell = station_.setupGrid.Cell(editRow_, editColumn_);
    if (editor == gridediting::Editor::Text) {
        PlaceEditor(text1_);
        text1_->setText(cell);
        text1_->selectAll();
        text1_->show();
        text1_->raise();
        text1_->setFocus();
        return;
    }
    QComboBox* list = editor == gridediting::Editor::TypeList     ? combo3_
                      : editor == gridediting::Editor::ActiveList ? combo2_
                                                                  : combo4_;
    PlaceEditor(list);
    // ListChoice receives both the cell's text and the list's current text, from which it picks
    // the item to show.
    list->setCurrentText(gridediting::ListChoice(editor, cell, list->currentText()));
    list->show();
    list->raise();
    list->setFocus();
}

void frm_SETUP::PlaceEditor(QWidget* editor) {
    // visualRect is in viewport coordinates, and mapTo turns it into this window's coordinates.
    // The text editor takes the cell's height, while a combo box keeps its own preferred height.
    const QRect cell = grid_->visualRect(model_->index(editRow_, editColumn_));
    const QPoint at = grid_->viewport()->mapTo(this, cell.topLeft());
    const int height = editor == text1_ ? cell.height() : editor->sizeHint().height();
    editor->setGeometry(at.x(), at.y(), cell.width(), height);
}

void frm_SETUP::TakeText() {
    const QString error =
        gridediting::TakeTextEdit(station_, editRow_, editColumn_, text1_->text());
    // On a refusal the editor stays open with the typed text and gets the focus back.
    if (!error.isEmpty()) {
        station_.prompt.Tell(Prompt::Icon::Exclamation, gridediting::RefusalTitle(), error);
        text1_->setFocus();
        return;
    }
    DropText();
}

void frm_SETUP::DropText() {
    text1_->hide();
    // The cursor returns to the edited cell, whether the edit was taken or dropped.
    grid_->setCurrentIndex(model_->index(editRow_, editColumn_));
    grid_->setFocus();
}

void frm_SETUP::TakeList(QComboBox* list) {
    const QString refusal =
        gridediting::TakeListChoice(station_.setupGrid, editRow_, editColumn_, list->currentText());
    if (!refusal.isEmpty()) {
        station_.prompt.Tell(Prompt::Icon::Exclamation, gridediting::RefusalTitle(), refusal);
        list->setFocus();
        return;
    }
    DropList(list);
}

void frm_SETUP::DropList(QComboBox* list) {
    list->hide();
    // This undoes the grid disable made in eventFilter by the key press that opened the list.
    grid_->setEnabled(true);
    grid_->setCurrentIndex(model_->index(editRow_, editColumn_));
    grid_->setFocus();
}

void frm_SETUP::ChooseFolder() {
    Prompt::FileChoice choice;
    choice.title = QString::fromUtf8("Výběr adresáře");
    choice.folder = station_.folder.Root();
    choice.fileName = choice.title;
    // The chosen folder is appended to the text already in the editor. With no choice made, the
    // text is left unchanged.
    if (const auto folder = station_.prompt.ChooseFolder(choice)) text1_->setText(text1_->text() + *folder);
}

// --- block keys

GridBlockKeys::Block frm_SETUP::Selection() const {
    // With no selection the block is the single current cell. Otherwise it is the first range
    // only: rows 3 to 5 by columns 2 to 4 give {3, 2, 5, 4}.
    const QModelIndex current = grid_->currentIndex();
    const QItemSelection selection = grid_->selectionModel()->selection();
    if (selection.isEmpty())
        return {current.row(), current.column(), current.row(), current.column()};
    const QItemSelectionRange& range = selection.front();
    return {range.top(), range.left(), range.bottom(), range.right()};
}

bool frm_SETUP::GridKey(QKeyEvent* key) {
    if (CtrlAlone(key)) {
        switch (key->key()) {
        case Qt::Key_C: CopyBlock(); return true;
        case Qt::Key_V: PasteBlock(); return true;
        case Qt::Key_X:
        // Ctrl+X and Ctrl+Tab are swallowed and do nothing.
        case Qt::Key_Tab: return true;
        default: break;
        }
    }
    // Enter opens the editor with or without Shift or Alt, but not with Ctrl alone.
    if (IsEnter(key) && !CtrlAlone(key)) {
        OpenEditor();
        return true;
    }
    // Delete clears the block whatever modifiers are held.
    if (key->key() == Qt::Key_Delete) {
        DeleteBlock();
        return true;
    }
    // The platform's other copy and paste keys, such as Ctrl+Insert or Shift+Insert, are
    // swallowed, so the view never handles them on its own.
    if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Paste)) return true;
    return false;
}

void frm_SETUP::CopyBlock() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard is cleared before the new text is set, so a failed copy leaves no old text
    // behind.
    clipboard->clear();
    clipboard->setText(blockKeys_.Copy(station_.setupGrid, Selection()));
}

void frm_SETUP::PasteBlock() {
    const QModelIndex current = grid_->currentIndex();
    // The paste is anchored at the current cell and also gets the selected block.
    ShowBlockResult(blockKeys_.Paste(station_.setupGrid, station_.AccessLevel, Selection(),
                                     current.row(), current.column(),
                                     QGuiApplication::clipboard()->text()));
}

void frm_SETUP::DeleteBlock() {
    ShowBlockResult(blockKeys_.Delete(station_.setupGrid, station_.AccessLevel, Selection()));
}

// A refusal is shown and changes nothing. An unchanged result leaves cursor and selection as they
// are. A changed block such as rows 2 to 4 by columns 1 to 3 makes (2,1) current and selects the
// whole rectangle.
void frm_SETUP::ShowBlockResult(const GridBlockKeys::Result& result) {
    if (!result.refusal.isEmpty()) {
        station_.prompt.Tell(Prompt::Icon::Information, gridediting::RefusalTitle(), result.refusal);
        grid_->setFocus();
        return;
    }
    if (!result.changed) return;
    const GridBlockKeys::Block& b = result.block;
    grid_->setCurrentIndex(model_->index(b.Top(), b.Left()));
    grid_->selectionModel()->select(
        QItemSelection(model_->index(b.Top(), b.Left()), model_->index(b.Bottom(), b.Right())),
        QItemSelectionModel::ClearAndSelect);
}

// --- buttons

void frm_SETUP::ClickButton(int index) {
    namespace sc = setupcommands;
    // While TakesButtons is false, every button click is ignored.
    if (!sc::TakesButtons(station_)) return;
    try {
        // "U&ložit CFG jako" checks its rights in SaveAs, after its file dialog.
        if (index != sc::SaveAs) {
            const QString refusal = sc::RightsRefusal(station_.AccessLevel, index);
            if (!refusal.isEmpty()) {
                station_.prompt.Tell(Prompt::Icon::Information, gridediting::RefusalTitle(), refusal);
                return;
            }
        }
        switch (index) {
        case sc::Measure: Measure(); break;
        case sc::WriteProbes: WriteProbes(); break;
        case sc::LoadFile: LoadFile(); break;
        case sc::Save: Save(sc::StationConfigPath(station_)); break;
        case sc::SaveAs: SaveAs(); break;
        case sc::Panels:
        case sc::DataPanels:
        case sc::Email:
        // These four buttons run the main window's command named by WindowOf.
        case sc::Export: main_.RunCommand(sc::WindowOf(index)); break;
        default: break;
        }
    } catch (const std::exception& e) {
        station_.prompt.Tell(Prompt::Icon::Critical, QLatin1String(ApplicationTitle), sc::FailureText(systemerror::OfException(e)));
    }
}

void frm_SETUP::Save(const QString& path) {
    // The grid is hidden while the save runs and shown again afterwards.
    grid_->hide();
    setupcommands::TimingTexts shown;
    const QString error =
        setupcommands::SaveConfig(station_, text2_->text(), text3_->text(), path, shown);
    // The texts SaveConfig reports replace the boxes even when it returns an error.
    ShowTimingTexts(shown.answerTimeout, shown.dataPeriod);
    grid_->show();
    if (!error.isEmpty())
        station_.prompt.Tell(Prompt::Icon::Critical, QLatin1String(ApplicationTitle), setupcommands::FailureText(error));
}

void frm_SETUP::SaveAs() {
    const auto setup = setupcommands::SaveAsDialog();
    const auto file = station_.prompt.SaveFile(
        {setup.title, station_.folder.Root(), setup.filter, setup.fileName});
    // The rights are checked after the dialog, so a refused user who picks a file still gets
    // nothing written.
    const QString refusal = setupcommands::RightsRefusal(station_.AccessLevel, setupcommands::SaveAs);
    if (!refusal.isEmpty()) {
        station_.prompt.Tell(Prompt::Icon::Information, gridediting::RefusalTitle(), refusal);
        return;
    }
    if (!file || file->isEmpty()) return;  // cancelled: nothing is written
    Save(*file);
}

void frm_SETUP::LoadFile() {
    const auto setup = setupcommands::LoadDialog();
    const auto file = station_.prompt.OpenFile(
        {setup.title, station_.folder.Root(), setup.filter, setup.fileName});
    // A cancelled or empty choice returns before LoadConfig, so the boxes keep their text.
    if (!file || file->isEmpty()) return;
    setupcommands::TimingTexts shown;
    const QString error = setupcommands::LoadConfig(station_, *file, shown);
    ShowTimingTexts(shown.answerTimeout, shown.dataPeriod);
    if (!error.isEmpty())
        station_.prompt.Tell(Prompt::Icon::Critical, QLatin1String(ApplicationTitle), setupcommands::FailureText(error));
}

// While a row import holds the grid, the grid, the open editor and the panel's buttons and
// boxes take no input; the editor stays over its cell with the typed text, as it is left
// when the import fails.
void frm_SETUP::ShowHold(bool held) {
    // Disabling picture1_ also disables every button, box and check box on it, because it is their
    // parent.
    for (QWidget* control : std::initializer_list<QWidget*>{grid_, text1_, combo2_, combo3_, combo4_, picture1_})
        control->setEnabled(!held);
}

void frm_SETUP::SetBusy(bool busy) {
    // The editors are hidden rather than disabled. Their cell and typed text are dropped without
    // being taken.
    text1_->hide();
    for (QComboBox* list : {combo2_, combo3_, combo4_}) list->hide();
    picture1_->setEnabled(!busy);
    grid_->setEnabled(!busy);
}

void frm_SETUP::WriteProbes() {
    SetBusy(true);
    probewrite::Report report;
    try {
        // On any exception the status is closed and the controls are enabled again before the
        // rethrow reaches ClickButton's catch.
        report = probewrite::WriteParametersIntoProbes(station_, writeStatus_);
    } catch (...) {
        writeStatus_.Close();
        SetBusy(false);
        throw;
    }
    writeStatus_.Close();
    SetBusy(false);
    // The report's own icon and text are shown only after a write that did not throw.
    station_.prompt.Tell(report.icon, QLatin1String(ApplicationTitle), report.text);
}

void frm_SETUP::Measure() {
    // The host refers to this window's sub-window and lives only for the ResumeMeasuring call.
    MainWindowSetupHost host(station_, main_, SubWindow());
    setupcommands::ResumeMeasuring(station_, host);
}

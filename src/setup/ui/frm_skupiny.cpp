/*
 * Edits the probe groups: a tab bar picks a group, and each group has a name box, a map-file box
 * and a member list, beside List1(0) with all probes. Each group's widgets are created once and
 * stacked at the same place, and ShowSelectedGroup shows only the chosen tab's group. The arrow
 * buttons change members in the GroupEditor and then rebuild that group's list from it. Names and
 * map files are read from the boxes only on "&Ok", where Store writes through the editor and, on
 * success, runs the stored callback before closing.
 */
#include "setup/ui/frm_skupiny.h"
#include "shell/Station.h"
#include "shell/ui/MyButton.h"
#include "shell/ui/Twips.h"
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QTabBar>

using twips::HalfUpPx;

namespace {

QLabel* AddGroupsLabel(QWidget* parent, const QString& text, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->setFont(QFont(QStringLiteral("Arial"), 10));
    label->adjustSize();
    label->move(HalfUpPx(left), HalfUpPx(top));
    return label;
}

// Black lists with green text, as the maps' own colours.
QListWidget* AddList(QWidget* parent, int index, int left, int top, int width, int height) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QStringLiteral("List1(%1)").arg(index));
    list->setFont(QFont(QStringLiteral("Arial"), 12));
    list->setStyleSheet(QStringLiteral("QListWidget { background: black; color: rgb(0, 255, 0); }"));
    list->setGeometry(HalfUpPx(left), HalfUpPx(top), HalfUpPx(width), HalfUpPx(height));
    return list;
}

}  // namespace

frm_skupiny::frm_skupiny(Station& station, std::function<void()> stored, QWidget* parent)
    : QWidget(parent), station_(station), stored_(std::move(stored)), editor_(station) {
    setObjectName(QStringLiteral("frm_skupiny"));
    setWindowTitle(QStringLiteral("Skupiny sond"));
    setFixedSize(HalfUpPx(9630), HalfUpPx(6120));

    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("TabStrip1"));
    tabs_->addTab(QString::fromUtf8("Skupina č.1"));
    tabs_->addTab(QString::fromUtf8("Skupina č.2"));
    tabs_->setGeometry(HalfUpPx(120), HalfUpPx(120), HalfUpPx(9360), HalfUpPx(375));
    connect(tabs_, &QTabBar::currentChanged, this, [this] { ShowSelectedGroup(); });

    AddGroupsLabel(this, QString::fromUtf8("Název skupiny"), 240, 600);
    AddGroupsLabel(this, QStringLiteral("Soubor MAPA :"), 4920, 600);
    // Groups run from 1 to GroupCount. Slot 0 of names_ and maps_ is not filled, and lists_[0]
    // holds all probes.
    for (int g = 1; g <= GroupEditor::GroupCount; ++g) {
        names_[size_t(g)] = new QLineEdit(editor_.Name(g), this);
        names_[size_t(g)]->setObjectName(QStringLiteral("Text1(%1)").arg(g));
        names_[size_t(g)]->setGeometry(HalfUpPx(240), HalfUpPx(900), HalfUpPx(4440), HalfUpPx(360));
        maps_[size_t(g)] = new QLineEdit(editor_.MapFile(g), this);
        maps_[size_t(g)]->setObjectName(QStringLiteral("Text2(%1)").arg(g));
        maps_[size_t(g)]->setGeometry(HalfUpPx(4920), HalfUpPx(900), HalfUpPx(4440), HalfUpPx(360));
        // Both boxes report FocusIn to eventFilter, which selects their text.
        for (QLineEdit* box : {names_[size_t(g)], maps_[size_t(g)]}) box->installEventFilter(this);
    }

    AddGroupsLabel(this, QStringLiteral("Seznam sond"), 240, 1440);
    AddGroupsLabel(this, QStringLiteral("Vybrané sondy"), 5520, 1440);
    lists_[0] = AddList(this, 0, 240, 1740, 3840, 3600);
    lists_[0]->setToolTip(QString::fromUtf8("seznam všech sond"));
    lists_[0]->addItems(editor_.AllProbeEntries());
    for (int g = 1; g <= GroupEditor::GroupCount; ++g) {
        lists_[size_t(g)] = AddList(this, g, 5520, 1740, 3840, 3600);
        RefillMembers(g);
    }

    // Between the lists, top to bottom: add all, add the selected, remove the selected,
    // remove all.
    const struct {
        int index;
        const char* caption;
        void (frm_skupiny::*action)();
    } buttons[] = {{3, ">>", &frm_skupiny::AddAll},
                   {0, ">", &frm_skupiny::AddSelected},
                   {1, "<", &frm_skupiny::RemoveSelected},
                   {2, "<<", &frm_skupiny::RemoveAll}};
    // The buttons are placed 660 twips apart from 2280: at 2280, 2940, 3600 and 4260.
    int top = 2280;
    for (const auto& b : buttons) {
        auto* button = new MyButton(this);
        button->setObjectName(QStringLiteral("MyButton1(%1)").arg(b.index));
        button->setText(QLatin1String(b.caption));
        button->setGeometry(HalfUpPx(4320), HalfUpPx(top), HalfUpPx(960), HalfUpPx(450));
        connect(button, &QAbstractButton::clicked, this, b.action);
        top += 660;
    }

    const struct {
        int index;
        const char* caption;
        int left;
        void (frm_skupiny::*action)();
    } commands[] = {{0, "&Ok", 5520, &frm_skupiny::Store}, {1, "&Zavřít", 7560, &frm_skupiny::CloseWindow}};
    for (const auto& c : commands) {
        auto* button = new MyButton(this);
        button->setObjectName(QStringLiteral("Command1(%1)").arg(c.index));
        button->setText(QString::fromUtf8(c.caption));
        button->setGeometry(HalfUpPx(c.left), HalfUpPx(5460), HalfUpPx(1800), HalfUpPx(420));
        connect(button, &QAbstractButton::clicked, this, c.action);
    }
    // Before any tab change arrives, this hides every group but the first.
    ShowSelectedGroup();
}

bool frm_skupiny::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (auto* box = qobject_cast<QLineEdit*>(watched)) {
            box->raise();
            // selectAll is queued so it runs after the focus event and the click that gave the
            // focus.
            QMetaObject::invokeMethod(box, &QLineEdit::selectAll, Qt::QueuedConnection);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Tab index 0 is group 1.
int frm_skupiny::SelectedGroup() const { return tabs_->currentIndex() + 1; }

void frm_skupiny::ShowSelectedGroup() {
    const int g = SelectedGroup();
    for (int k = 1; k <= GroupEditor::GroupCount; ++k) {
        names_[size_t(k)]->setVisible(k == g);
        maps_[size_t(k)]->setVisible(k == g);
        lists_[size_t(k)]->setVisible(k == g);
    }
}

// The list is rebuilt from the editor after every change, so it always shows the editor's members.
void frm_skupiny::RefillMembers(int group) {
    QListWidget* list = lists_[size_t(group)];
    list->clear();
    list->addItems(editor_.MemberEntries(group));
}

void frm_skupiny::AddAll() {
    const int g = SelectedGroup();
    // The list is refilled even when the add is refused, and the warning stays for 3 on the status
    // bar.
    if (!editor_.AddAll(g)) station_.status.ShowWarning(QString::fromUtf8("Skupina má nejvýše 64 sond."), 3);
    RefillMembers(g);
}

void frm_skupiny::AddSelected() {
    const int g = SelectedGroup();
    // Row -1 is passed when List1(0) has no selected current item.
    const int row = lists_[0]->currentItem() && lists_[0]->currentItem()->isSelected() ? lists_[0]->currentRow() : -1;
    if (!editor_.AddProbe(g, row)) station_.status.ShowWarning(QString::fromUtf8("Skupina má nejvýše 64 sond."), 3);
    RefillMembers(g);
    lists_[0]->setFocus();
}

void frm_skupiny::RemoveSelected() {
    const int g = SelectedGroup();
    QListWidget* list = lists_[size_t(g)];
    // With nothing selected, nothing is removed. Afterwards the first row becomes current, though
    // not selected.
    const int row = list->currentItem() && list->currentItem()->isSelected() ? list->currentRow() : -1;
    if (row >= 0) {
        editor_.RemoveMember(g, row);
        RefillMembers(g);
    }
    list->setFocus();
    if (list->count() > 0) list->setCurrentRow(0);
}

void frm_skupiny::RemoveAll() {
    const int g = SelectedGroup();
    editor_.RemoveAll(g);
    RefillMembers(g);
}

void frm_skupiny::TakeTexts() {
    // The boxes of every group are read, not only the visible one.
    for (int g = 1; g <= GroupEditor::GroupCount; ++g) {
        editor_.SetName(g, names_[size_t(g)]->text());
        editor_.SetMapFile(g, maps_[size_t(g)]->text());
    }
}

void frm_skupiny::Store() {
    TakeTexts();
    const QString error = editor_.Store(station_);
    if (!error.isEmpty()) {
        station_.prompt.Tell(Prompt::Icon::Critical, QString::fromUtf8("Varování"), error);
        return;  // the window keeps its edits
    }
    // The callback runs only after a successful store and before the window closes.
    if (stored_) stored_();
    CloseWindow();
}

void frm_skupiny::CloseWindow() {
    // Inside an MDI area the sub-window is closed, frame and all. Otherwise the widget closes
    // itself.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
    else close();
}

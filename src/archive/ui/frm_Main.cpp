/*
 * Builds the "Seznam sond" dialog: a checkable list row for each probe slot, two date-time
 * pickers, two check boxes and three buttons. RunQuery turns the ticks and the range into an
 * archive query. When the query can start, it first copies the graph options into station_.archive
 * and emits queryStarting. After the query it emits queryFinished. Double-clicking any of the
 * three labels sets the range to the last 30 days. resizeEvent keeps the bottom panel anchored and
 * the width fixed, so only the list grows or shrinks.
 */
#include "archive/ui/frm_Main.h"
#include "archive/DayCount.h"
#include "shell/Station.h"
#include "shell/ui/FormSize.h"
#include "shell/ui/MyButton.h"
#include "shell/ui/Twips.h"
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPointer>

using twips::Px;
using twips::Rect;

namespace {
QFont Arial12Bold() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(12);
    font.setBold(true);
    return font;
}
}  // namespace

frm_Main::frm_Main(Station& station, QWidget* parent) : QWidget(parent), station_(station) {
    setObjectName(QStringLiteral("frm_Main"));
    setWindowTitle(QStringLiteral("Seznam sond"));
    setWindowFlags(windowFlags() | Qt::Tool);
    // Esc closes the frame, and this attribute then deletes the form; "&Zavřít" only hides it, so
    // the ticks survive.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    resize(Px(DesignWidth), Px(DesignHeight));

    Label1[0] = new QLabel(QStringLiteral("Sonda :"), this);
    Label1[0]->setGeometry(Rect(120, 120, 975, 255));
    Label1[0]->setAlignment(Qt::AlignCenter);

    seznam = new QListWidget(this);
    seznam->setObjectName(QStringLiteral("seznam"));
    seznam->setFont(QFont(QStringLiteral("Courier New"), 14));
    seznam->setGeometry(Rect(1200, 120, 7215, 4170));

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    Picture1->setPalette(QWidget::palette());

    Label1[1] = new QLabel(QStringLiteral("Od:"), Picture1);
    Label1[1]->setGeometry(Rect(240, 160, 735, 255));
    Label1[1]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1[2] = new QLabel(QStringLiteral("Do:"), Picture1);
    Label1[2]->setGeometry(Rect(240, 645, 735, 375));
    // All three labels share the bold Arial 12 font, but only "Do:" (index 2) is underlined. The
    // event filter goes on every label, so a double-click on any of them resets the range.
    for (int i = 0; i < 3; ++i) {
        QFont font = Arial12Bold();
        font.setUnderline(i == 2);
        Label1[std::size_t(i)]->setFont(font);
        Label1[std::size_t(i)]->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        Label1[std::size_t(i)]->installEventFilter(this);
    }

    for (int i = 0; i < 2; ++i) {
        auto* picker = new QDateTimeEdit(Picture1);
        picker->setObjectName(QStringLiteral("DTPicker1(%1)").arg(i));
        picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
        picker->setCalendarPopup(true);
        picker->setGeometry(Rect(1200, i == 0 ? 120 : 600, 2775, 375));
        DTPicker1[std::size_t(i)] = picker;
    }
    DTPicker1[0]->setDateTime(station.settings.ArchiveFrom);
    DTPicker1[1]->setDateTime(station.settings.ArchiveTo);

    Check1 = new QCheckBox(QStringLiteral("zobrazit v grafu limity"), Picture1);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(Rect(1200, 1080, 3015, 195 + 60));
    Check2 = new QCheckBox(QStringLiteral("Y-ová osa dle typu sondy"), Picture1);
    Check2->setObjectName(QStringLiteral("Check2"));
    Check2->setToolTip(QStringLiteral("každý typ sondy má v grafu vlastní Y-ovou osu"));
    Check2->setGeometry(Rect(1200, 1320, 3015, 195 + 60));

    auto button = [&](const char* name, const char* text, int top) {
        auto* b = new MyButton(Picture1);
        b->setObjectName(QLatin1String(name));
        b->setText(QString::fromUtf8(text));
        b->SetSkin(MyButton::DefaultSkin());
        b->setGeometry(Rect(6720, top, 1575, 375));
        return b;
    };
    Command1 = button("Command1", "&Ok", 120);
    Command2 = button("Command2", "&Export dat", 600);
    cmdExit = button("cmdExit", "&Zavřít", 1080);
    // The lambda drops RunQuery's returned outcome; listeners learn of it through queryFinished.
    connect(Command1, &QAbstractButton::clicked, this, [this] { RunQuery(); });
    connect(Command2, &QAbstractButton::clicked, this, &frm_Main::exportRequested);
    connect(cmdExit, &QAbstractButton::clicked, this, &frm_Main::HideDialog);

    FillList();
    move(0, 0);
}

void frm_Main::FillList() {
    seznam->clear();
    // List row r holds slot r + 1; TickSlot and TickedSlots both rely on this offset.
    for (int slot = 1; slot <= station_.probes.ProbeSlotCount; ++slot) {
        auto* item = new QListWidgetItem(QStringLiteral(" - %1\t%2").arg(slot).arg(station_.probes[slot].Name), seznam);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    seznam->setCurrentRow(0);
}

void frm_Main::TickSlot(int slot) {
    // A slot outside 1..ProbeSlotCount has no item, so nothing is ticked, but the list still takes
    // focus.
    if (QListWidgetItem* item = seznam->item(slot - 1)) {
        item->setCheckState(Qt::Checked);
        seznam->setCurrentItem(item);
    }
    seznam->setFocus();
}

std::vector<int> frm_Main::TickedSlots() const {
    std::vector<int> ticked;
    for (int row = 0; row < seznam->count(); ++row)
        if (seznam->item(row)->checkState() == Qt::Checked) ticked.push_back(row + 1);
    return ticked;
}

ArchiveGraphOptions frm_Main::GraphOptions() const {
    // AxisMode is 1 when "Y-ová osa dle typu sondy" is checked and 0 otherwise.
    return {daycount::FromDateTime(DTPicker1[0]->dateTime()), daycount::FromDateTime(DTPicker1[1]->dateTime()),
            Check1->isChecked(), Check2->isChecked() ? 1 : 0};
}

QWidget* frm_Main::Frame() {
    QWidget* frame = parentWidget();
    // Inside an MDI area, hiding or closing has to act on the sub-window, otherwise an empty frame
    // would stay behind.
    return frame && frame->inherits("QMdiSubWindow") ? frame : this;
}

void frm_Main::HideDialog() { Frame()->hide(); }

ArchiveQueryOutcome frm_Main::RunQuery() {
    const ArchiveQueryRequest request{DTPicker1[0]->dateTime(), DTPicker1[1]->dateTime(), TickedSlots()};
    // The query lets waiting events run between rows; this window may be closed meanwhile.
    QPointer<frm_Main> self(this);
    // A query only counts as starting with at least one ticked slot and no query already running.
    // Otherwise no options are stored and no queryStarting is sent.
    const bool starting = !request.TickedSlots.empty() && !station_.archive.QueryRunning;
    if (starting) {
        const ArchiveGraphOptions options = GraphOptions();
        ArchiveState& archive = station_.archive;
        // The options are kept in the archive state, so they outlive this dialog once Esc has
        // destroyed it.
        archive.LastQueryFrom = options.RangeStart;
        archive.LastQueryTo = options.RangeEnd;
        archive.LastQueryLimitLines = options.LimitLines;
        archive.LastQueryAxisMode = options.AxisMode;
        emit queryStarting();
    }
    const ArchiveQueryOutcome outcome = RunArchiveQuery(station_, request);
    // A query that started and then read nothing still ends, so that its window goes.
    if (self && (outcome.Ran || starting)) emit queryFinished(outcome);
    return outcome;
}

void frm_Main::SetLastMonth() {
    // For example, with the clock at 10.05.2024 12:00, the range becomes 10.04.2024 12:00 to
    // 10.05.2024 12:00.
    const QDateTime now = station_.clock.Now();
    DTPicker1[1]->setDateTime(now);
    DTPicker1[0]->setDateTime(now.addDays(-30));
}

void frm_Main::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        Frame()->close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool frm_Main::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick &&
        std::find(Label1.begin(), Label1.end(), watched) != Label1.end()) {
        SetLastMonth();
        // Returning true consumes the double-click, so the label gets no further handling.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frm_Main::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The bottom panel is 1695 twips high and spans the full width. At the design height of 6150
    // twips the list gets 6150 − 120 − 1695 = 4335 twips.
    const int panelHeight = Px(1695);
    Picture1->setGeometry(0, height() - panelHeight, width(), panelHeight);
    // The list takes what the bottom panel leaves; never less than nothing.
    seznam->resize(seznam->width(), std::max(0, height() - seznam->y() - panelHeight));
    // Only the height changes: the form keeps its design width inside the window's frame.
    if (width() == Px(DesignWidth)) return;
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) formsize::Resize(frame, QSize(Px(DesignWidth), height()));
    else resize(Px(DesignWidth), height());
}

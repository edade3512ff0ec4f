/*
 * A subwindow mirrors the station's CommMonitor in two read-only panes, requests above and answers
 * below. The constructor renders each pane's whole text once and then follows the monitor's
 * signals: appended text goes to the end of a pane, a trimmed pane is rendered anew from the
 * monitor, and a clear empties both. Check1 writes CommLogEnabled on each click, and it is set
 * back from that value on construction, on show and on activation. Geometry is laid out by hand in
 * resizeEvent from twips constants.
 */
#include "comm/ui/frm_Kom.h"
#include "comm/TransactionState.h"
#include "shell/Station.h"
#include "shell/ui/FormSize.h"
#include "shell/ui/Twips.h"
#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>

namespace {

constexpr int PaneMarginTwips = 40;
constexpr int CheckHeightTwips = 285;

QPlainTextEdit* MakePane(QWidget* parent, int index, const QColor& back, const QColor& fore) {
    auto* pane = new QPlainTextEdit(parent);
    pane->setObjectName(QStringLiteral("txtTerm(%1)").arg(index));
    pane->setReadOnly(true);
    pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9.75);
    pane->setFont(font);
    QPalette palette = pane->palette();
    palette.setColor(QPalette::Base, back);
    palette.setColor(QPalette::Text, fore);
    pane->setPalette(palette);
    return pane;
}

QString Shown(const QString& text) {
    QString shown = text;
    // CRLF pairs become single newlines, so each pair breaks the line once in the pane.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

// The newest traffic stays in view.
void ShowEnd(QPlainTextEdit* box) {
    // The pane's own cursor is moved, so ensureCursorVisible scrolls the pane to its last line.
    QTextCursor end = box->textCursor();
    end.movePosition(QTextCursor::End);
    box->setTextCursor(end);
    box->ensureCursorVisible();
}

}  // namespace

frm_Kom::frm_Kom(Station& station, QWidget* parent) : QWidget(parent), station_(station) {
    setObjectName(QStringLiteral("frm_Kom"));
    setWindowTitle(QStringLiteral("Zobrazení komunikace"));
    picture1_ = new QWidget(this);
    picture1_->setObjectName(QStringLiteral("Picture1"));
    picture1_->setAutoFillBackground(true);
    QPalette white = picture1_->palette();
    white.setColor(QPalette::Window, Qt::white);
    picture1_->setPalette(white);

    check1_ = new QCheckBox(QStringLiteral("LOG komunikace"), picture1_);
    check1_->setObjectName(QStringLiteral("Check1"));
    text1_ = new QLineEdit(picture1_);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->hide();
    panes_[0] = MakePane(picture1_, 0, Qt::white, Qt::blue);
    panes_[1] = MakePane(picture1_, 1, QColor(0xE0, 0xE0, 0xE0), Qt::red);

    const CommMonitor& monitor = station_.comm.monitor;
    // The text already in the monitor is shown before the signals are connected; later traffic
    // arrives by appending.
    Render(CommMonitor::RequestsPane);
    Render(CommMonitor::AnswersPane);
    connect(&monitor, &CommMonitor::requestAppended, this,
            [this](const QString& t) { Append(CommMonitor::RequestsPane, t); });
    connect(&monitor, &CommMonitor::answerAppended, this,
            [this](const QString& t) { Append(CommMonitor::AnswersPane, t); });
    // A trimmed pane has lost text at its start, which appending cannot undo, so the whole pane is
    // rendered again.
    connect(&monitor, &CommMonitor::paneTrimmed, this, &frm_Kom::Render);
    connect(&monitor, &CommMonitor::panesCleared, this, &frm_Kom::Clear);
    connect(check1_, &QCheckBox::clicked, this,
            [this](bool on) { station_.comm.CommLogEnabled = on ? 1 : 0; });
    SyncCheckBox();
    resize(WidthTwips / twips::PerPixel, HeightTwips / twips::PerPixel);
}

QMdiSubWindow* frm_Kom::Open(Station& station, QMdiArea* area) {
    // A subwindow whose form is named frm_Kom is returned as found, so a second Open makes no
    // second monitor.
    for (QMdiSubWindow* w : area->subWindowList())
        if (w->widget() && w->widget()->objectName() == QLatin1String("frm_Kom")) return w;
    auto* form = new frm_Kom(station);
    QMdiSubWindow* sub = area->addSubWindow(form);
    sub->setObjectName(QStringLiteral("frm_Kom"));
    formsize::Resize(sub, QSize(WidthTwips / twips::PerPixel, HeightTwips / twips::PerPixel));
    // Minimised, the monitor is hidden rather than left as an icon in the area; the hide
    // waits until the minimising has shown the window as an icon.
    connect(sub, &QMdiSubWindow::windowStateChanged, sub,
            [sub](Qt::WindowStates, Qt::WindowStates now) {
                if (now & Qt::WindowMinimized)
                    QTimer::singleShot(0, sub, [sub] { if (sub->isMinimized()) sub->hide(); });
            });
    // It starts minimised: hidden until shown from the toolbar.
    sub->setWindowState(Qt::WindowMinimized);
    sub->hide();
    return sub;
}

void frm_Kom::Append(int pane, const QString& text) {
    // Empty text neither changes the pane nor scrolls it.
    if (text.isEmpty()) return;
    QPlainTextEdit* box = panes_.at(size_t(pane));
    QTextCursor end = box->textCursor();
    end.movePosition(QTextCursor::End);
    // A copy of the cursor inserts at the end, wherever the operator's cursor or selection stands.
    end.insertText(Shown(text));
    ShowEnd(box);
}

void frm_Kom::Render(int pane) {
    const CommMonitor& monitor = station_.comm.monitor;
    QPlainTextEdit* box = panes_.at(size_t(pane));
    // Any pane other than RequestsPane shows the answers.
    box->setPlainText(Shown(pane == CommMonitor::RequestsPane ? monitor.Requests() : monitor.Answers()));
    ShowEnd(box);
}

void frm_Kom::Clear() {
    for (QPlainTextEdit* pane : panes_) pane->clear();
}

void frm_Kom::SyncCheckBox() { check1_->setChecked(station_.comm.CommLogEnabled != 0); }

void frm_Kom::changeEvent(QEvent* event) {
    // Only the change that makes this window active re-reads the switch, not the one that
    // deactivates it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) SyncCheckBox();
    QWidget::changeEvent(event);
}

void frm_Kom::showEvent(QShowEvent* event) {
    SyncCheckBox();
    QWidget::showEvent(event);
}

void frm_Kom::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    picture1_->setGeometry(0, 0, width(), height());
    const int top = CheckHeightTwips / twips::PerPixel;
    check1_->setGeometry(4, 0, width() - 8, top);
    // The width is clamped at 0 for a window narrower than the right margin.
    const int paneWidth = std::max(0, width() - PaneMarginTwips / twips::PerPixel);
    // Each pane takes half the height below the check row. With top 19 and height 363, half is
    // 172, so the panes start at 19 and 191 and end at 363; an odd leftover pixel is dropped.
    const int half = (height() - top) / 2;
    panes_[0]->setGeometry(0, top, paneWidth, half);
    panes_[1]->setGeometry(0, top + half, paneWidth, half);
}

/*
 * Builds a fixed-size window that floats above the others, with its controls placed by design
 * coordinates converted through the twips helpers, and keeps it in step with the station's
 * information model. Render copies the model into the widgets whenever the model signals a change,
 * and the controls forward clicks, Escape and closing to the info functions rather than acting
 * themselves. Follow ties window lifetime to the model: each "opened" creates a window and each
 * "closed" closes the latest one, tracked through a shared guarded pointer.
 */
#include "displays/ui/frm_Info.h"
#include "displays/InfoWindow.h"
#include "shell/Station.h"
#include "shell/ui/Twips.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <cmath>

using twips::RoundedPx;
using twips::RoundedRect;

namespace {
QFont Bold975() {
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(9.75);
    f.setBold(true);
    return f;
}
constexpr int FormWidth = 4755, FormHeight = 5565;
}  // namespace

// The tool and stay-on-top flags keep the window above the main window, and WA_DeleteOnClose makes
// every close delete it, which Follow's QPointer relies on.
frm_Info::frm_Info(Station& station, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      station_(station) {
    setObjectName(QStringLiteral("frm_Info"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(RoundedPx(FormWidth), RoundedPx(FormHeight));
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);

    label1_ = new QLabel(this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setAlignment(Qt::AlignCenter);
    label1_->setGeometry(RoundedRect(1800, 120, 1125, 195));
    text1_ = new QPlainTextEdit(this);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setReadOnly(true);
    text1_->setFont(Bold975());
    text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text1_->setGeometry(RoundedRect(120, 360, 4455, 3615));
    const char* axes[] = {"X-souřadnice :", "Y-souřadnice :"};
    for (int i = 0; i < 2; ++i) {
        auto* label = new QLabel(QString::fromUtf8(axes[i]), this);
        label->setObjectName(QStringLiteral("Label2(%1)").arg(i));
        label->setFont(Bold975());
        label->setGeometry(RoundedRect(120, 4200 + 360 * i, 1575, 255));
        text2_[size_t(i)] = new QLineEdit(this);
        text2_[size_t(i)]->setObjectName(QStringLiteral("Text2(%1)").arg(i));
        text2_[size_t(i)]->setGeometry(RoundedRect(1800, 4200 + 360 * i, 975, 285));
    }
    check1_ = new QCheckBox(QStringLiteral("Poloha myší"), this);
    check1_->setObjectName(QStringLiteral("Check1"));
    check1_->setGeometry(RoundedRect(3120, 4320, 1455, 375));
    command2_ = new QPushButton(QStringLiteral("&Přesun"), this);
    command2_->setObjectName(QStringLiteral("Command2"));
    command2_->setGeometry(RoundedRect(120, 5040, 1335, 375));
    command3_ = new QPushButton(QStringLiteral("&Servis"), this);
    command3_->setObjectName(QStringLiteral("Command3"));
    command3_->setGeometry(RoundedRect(1680, 5040, 1335, 375));
    command1_ = new QPushButton(QStringLiteral("&Zavřít"), this);
    command1_->setObjectName(QStringLiteral("Command1"));
    command1_->setGeometry(RoundedRect(3240, 5040, 1335, 375));
    command1_->setDefault(true);
    command1_->setAutoDefault(true);
    for (QPushButton* b : {command1_, command2_, command3_}) b->setCursor(Qt::PointingHandCursor);

    // Uses clicked rather than toggled, so Render's setChecked never echoes back into the model;
    // only a user click reaches SetDragCheck.
    connect(check1_, &QCheckBox::clicked, this, [this] {
        info::SetDragCheck(station_, check1_->checkState() == Qt::Checked ? 1 : 0);
    });
    connect(command1_, &QPushButton::clicked, this, [this] { info::PressClose(station_); });
    connect(command3_, &QPushButton::clicked, this, [this] { info::PressService(station_); });
    // The connection uses this as context, so it ends when the window is deleted and a stale
    // window is never rendered.
    connect(&station_.displays.Info, &InfoWindowModel::changed, this, &frm_Info::Render);
    Render();
}

void frm_Info::Render() {
    const InfoWindowModel& m = station_.displays.Info;
    setWindowTitle(m.Caption);
    label1_->setText(m.Label1);
    // The model keeps CRLF line ends while the edit returns LF, so "a\r\nb" is compared as "a\nb";
    // replacing the text only on a real change keeps the scroll position and selection between
    // renders.
    if (text1_->toPlainText() != QString(m.Text1).replace(QStringLiteral("\r\n"), QStringLiteral("\n")))
        text1_->setPlainText(QString(m.Text1).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    for (int i = 0; i < 2; ++i)
        if (text2_[size_t(i)]->text() != m.Text2[size_t(i)]) text2_[size_t(i)]->setText(m.Text2[size_t(i)]);
    check1_->setChecked(m.Check1);
    command1_->setEnabled(m.Command1Enabled);
    command2_->setEnabled(m.Command2Enabled);
    command3_->setEnabled(m.Command3Enabled);
}

void frm_Info::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    info::CloseInfoWindow(station_);  // the close box too: nothing stays served for it
}

void frm_Info::keyPressEvent(QKeyEvent* event) {
    // Escape goes to the model instead of QWidget's default handling; the model decides whether
    // the window closes.
    if (event->key() == Qt::Key_Escape) {
        info::PressEscape(station_);
        return;
    }
    QWidget::keyPressEvent(event);
}

void frm_Info::Follow(Station& station, QWidget* mainWindow, QWidget* innerArea) {
    // Both lambdas share one guarded pointer, which becomes null by itself once the window deletes
    // itself on close.
    auto current = std::make_shared<QPointer<frm_Info>>();
    InfoWindowModel& model = station.displays.Info;
    // The main window is the context, so these connections end with it; a second "opened" creates
    // another window without closing the first.
    QObject::connect(&model, &InfoWindowModel::opened, mainWindow, [&station, mainWindow, innerArea, current] {
        auto* window = new frm_Info(station, mainWindow);
        *current = window;
        // Top right of the main window's inner area.
        const QPoint origin = innerArea->mapTo(mainWindow, QPoint(0, 0));
        // The offset is the width difference, putting the form's right edge at the area's right
        // edge: an 800-pixel area and a 300-pixel form give 500.
        const int left = std::abs(innerArea->width() - RoundedPx(FormWidth));
        // The window is top-level, so the point inside the main window is converted to screen
        // coordinates.
        window->move(mainWindow->mapToGlobal(origin + QPoint(left, 0)));
        window->show();
        window->raise();
    });
    QObject::connect(&model, &InfoWindowModel::closed, mainWindow, [current] {
        // close runs closeEvent and then deletion; a window that is already gone is skipped.
        if (*current) (*current)->close();
        *current = nullptr;
    });
}

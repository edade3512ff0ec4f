/*
 * A frameless start-up window that stays on top and deletes itself when closed. The constructor
 * lays white labels over a fixed-size area, centres the window on the primary screen, and starts a
 * single-shot timer of ShowMs whose timeout closes the window. paintEvent draws the background
 * from SplashBackground, which is rebuilt only when the size changes.
 */
#include "shell/ui/frm_Splash.h"
#include "shell/ProgramInfo.h"
#include "shell/ui/ProgramPictures.h"
#include "shell/ui/Twips.h"
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <cmath>

using twips::RoundedPx;

namespace {
QLabel* WhiteText(QWidget* parent, const char* name, const QString& text, const QFont& font,
                  Qt::Alignment align, QRect place) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    label->setAlignment(align);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    // Places are given in the same units as setFixedSize's arguments and converted by
    // twips::RoundedRect, so the labels keep their places relative to the window.
    label->setGeometry(twips::RoundedRect(place.x(), place.y(), place.width(), place.height()));
    return label;
}
}  // namespace

frm_Splash::frm_Splash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frm_Splash"));
    // With this attribute, the timer's close also frees the window and its timer child.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(RoundedPx(7380), RoundedPx(4425));

    QFont title(QStringLiteral("Times New Roman"), 48, QFont::Bold, true);
    // The title's area has width 7380, the window's own width, so AlignCenter centres it across
    // the whole window.
    WhiteText(this, "lblProductName", programinfo::Title(), title, Qt::AlignCenter,
              QRect(0, 1200, 7380, 1400));
    QFont small(QStringLiteral("MS Sans Serif"));
    small.setPointSizeF(8.25);
    small.setBold(true);
    WhiteText(this, "lblVersion", QStringLiteral("Verze: ") + programinfo::Version(), small,
              Qt::AlignRight | Qt::AlignTop, QRect(3600, 180, 3600, 300));
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(8.25);
    // The build carries no comment of its own: the label stays empty.
    WhiteText(this, "lblComment", QString(), arial, Qt::AlignLeft | Qt::AlignBottom,
              QRect(180, 3900, 3600, 300));
    WhiteText(this, "lblCompany", programinfo::Maker(), arial, Qt::AlignRight | Qt::AlignBottom,
              QRect(3600, 3900, 3600, 300));

    // Without a primary screen the window stays at its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("F_Timer1"));
    timer_->setSingleShot(true);
    timer_->setInterval(ShowMs);
    // The timer calls close rather than hide, so WA_DeleteOnClose takes effect.
    connect(timer_, &QTimer::timeout, this, &QWidget::close);
    timer_->start();
}

void frm_Splash::paintEvent(QPaintEvent*) {
    // A default QImage has size 0 by 0, so the first paint always builds the background; later
    // paints reuse it unless the widget's size has changed.
    if (background_.size() != size()) background_ = SplashBackground(size());
    QPainter p(this);
    p.drawImage(0, 0, background_);
}

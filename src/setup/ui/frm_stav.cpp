/*
 * Builds a small frameless window that stays on top and shows five parameter rows, each with a red
 * cross, a green check mark or both, drawn at run time. It keeps the rows in step with a
 * ProbeWriteStatus. The constructor lays out the heading, the marks and the labels in twips
 * converted to pixels and centres the window on the primary screen. It then connects markChanged
 * to Render and renders every row once. Render hides the cross of a written row and the check of a
 * failed row, so a row with any other mark shows both.
 */
#include "setup/ui/frm_stav.h"
#include "setup/ProbeWriteStatus.h"
#include "shell/ui/Twips.h"
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

using twips::HalfUpPx;

namespace {

// The pixmaps and the labels that hold them both use this size, so each mark fills its label
// exactly.
constexpr int MarkSize = 255;  // twips

QPixmap CrossMark() {
    QPixmap p(HalfUpPx(MarkSize), HalfUpPx(MarkSize));
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(220, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
    // The lines are inset 3 pixels at the start and 4 at the end, because the last pixel of a row
    // sits at width minus one; the 3-pixel pen then stays inside the pixmap.
    painter.drawLine(3, 3, p.width() - 4, p.height() - 4);
    painter.drawLine(p.width() - 4, 3, 3, p.height() - 4);
    return p;
}

QPixmap CheckMark() {
    QPixmap p(HalfUpPx(MarkSize), HalfUpPx(MarkSize));
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 160, 0), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const int w = p.width(), h = p.height();
    // The stroke runs from the middle of the left side down to two fifths of the width at the
    // bottom, then up to the top right. A 20-pixel-wide mark bends at x 8.
    painter.drawPolyline(QPolygon({QPoint(3, h / 2), QPoint(w * 2 / 5, h - 4), QPoint(w - 3, 3)}));
    return p;
}

}  // namespace

frm_stav::frm_stav(const ProbeWriteStatus& status, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      status_(status) {
    setObjectName(QStringLiteral("frm_stav"));
    setFixedSize(HalfUpPx(4920), HalfUpPx(3090));
    setAutoFillBackground(true);

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    // The frame takes its size from width() and height(), so it must come after setFixedSize to
    // outline the whole window.
    frame->setGeometry(0, 0, width(), height());

    auto* heading = new QLabel(QString::fromUtf8("Stav zápisu parametrů ..."), this);
    heading->setObjectName(QStringLiteral("Label2"));
    QFont bold(QStringLiteral("Arial"), 10);
    bold.setBold(true);
    heading->setFont(bold);
    heading->setAlignment(Qt::AlignCenter);
    heading->setGeometry(HalfUpPx(120), HalfUpPx(180), width() - HalfUpPx(240), HalfUpPx(360));

    const char* labels[] = {"nastavení limitu č.1", "nastavení limitu č.2", "nastavení limitu č.3",
                            "nastavení T NORM.", "nastavení T ALARM"};
    const QPixmap cross = CrossMark();
    const QPixmap check = CheckMark();
    // The rows are 420 twips apart from 780: row 0 starts at 780 twips and row 4 at 2460.
    for (int row = 0; row < ProbeWriteStatus::RowCount; ++row) {
        const int top = HalfUpPx(780 + 420 * row);
        // Both marks of a row sit at the same place, the cross under index row and the check under
        // row + 5. Only visibility decides which one shows; the check, created second, lies above
        // the cross.
        for (int k : {row, row + 5}) {
            auto* image = new QLabel(this);
            image->setObjectName(QStringLiteral("Image1(%1)").arg(k));
            image->setPixmap(k < 5 ? cross : check);
            image->setGeometry(HalfUpPx(600), top, HalfUpPx(MarkSize), HalfUpPx(MarkSize));
            // Render relies on this indexing: cross at row, check at row + 5.
            images_[size_t(k)] = image;
        }
        auto* label = new QLabel(QString::fromUtf8(labels[row]), this);
        label->setObjectName(QStringLiteral("Label1(%1)").arg(row));
        label->setFont(QFont(QStringLiteral("Arial"), 10));
        // The text starts right of the marks (600 + 255 twips) and sits 30 twips higher to line up
        // with them.
        label->setGeometry(HalfUpPx(1080), top - HalfUpPx(30), HalfUpPx(3500), HalfUpPx(315));
    }

    // Without a primary screen the window keeps its default position.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.center() - rect().center());
    }
    connect(&status_, &ProbeWriteStatus::markChanged, this, &frm_stav::Render);
    // This runs once for every row, so the window shows the status as it already stands and not
    // only rows changed after it opened.
    for (int row = 0; row < ProbeWriteStatus::RowCount; ++row) Render(row);
}

void frm_stav::Render(int row) {
    // The signal carries any int, and this check keeps images_ from being indexed out of range.
    if (row < 0 || row >= ProbeWriteStatus::RowCount) return;
    const ProbeWriteStatus::Mark mark = status_.MarkOf(row);
    images_[size_t(row)]->setVisible(mark != ProbeWriteStatus::Mark::Written);
    images_[size_t(row + 5)]->setVisible(mark != ProbeWriteStatus::Mark::Failed);
}

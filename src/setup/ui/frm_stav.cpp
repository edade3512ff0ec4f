#include "setup/ui/frm_stav.h"
#include "setup/ProbeWriteStatus.h"
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

namespace {

constexpr double TwipsPerPixel = 15;
int Px(int twips) { return int(twips / TwipsPerPixel + 0.5); }

constexpr int MarkSize = 255;  // twips

QPixmap CrossMark() {
    QPixmap p(Px(MarkSize), Px(MarkSize));
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(220, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(3, 3, p.width() - 4, p.height() - 4);
    painter.drawLine(p.width() - 4, 3, 3, p.height() - 4);
    return p;
}

QPixmap CheckMark() {
    QPixmap p(Px(MarkSize), Px(MarkSize));
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 160, 0), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const int w = p.width(), h = p.height();
    painter.drawPolyline(QPolygon({QPoint(3, h / 2), QPoint(w * 2 / 5, h - 4), QPoint(w - 3, 3)}));
    return p;
}

}  // namespace

frm_stav::frm_stav(const ProbeWriteStatus& status, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      status_(status) {
    setObjectName(QStringLiteral("frm_stav"));
    setFixedSize(Px(4920), Px(3090));
    setAutoFillBackground(true);

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setGeometry(0, 0, width(), height());

    auto* heading = new QLabel(QString::fromUtf8("Stav zápisu parametrů ..."), this);
    heading->setObjectName(QStringLiteral("Label2"));
    QFont bold(QStringLiteral("Arial"), 10);
    bold.setBold(true);
    heading->setFont(bold);
    heading->setAlignment(Qt::AlignCenter);
    heading->setGeometry(Px(120), Px(180), width() - Px(240), Px(360));

    const char* labels[] = {"nastavení limitu č.1", "nastavení limitu č.2", "nastavení limitu č.3",
                            "nastavení T NORM.", "nastavení T ALARM"};
    const QPixmap cross = CrossMark();
    const QPixmap check = CheckMark();
    for (int row = 0; row < ProbeWriteStatus::RowCount; ++row) {
        const int top = Px(780 + 420 * row);
        for (int k : {row, row + 5}) {
            auto* image = new QLabel(this);
            image->setObjectName(QStringLiteral("Image1(%1)").arg(k));
            image->setPixmap(k < 5 ? cross : check);
            image->setGeometry(Px(600), top, Px(MarkSize), Px(MarkSize));
            images_[size_t(k)] = image;
        }
        auto* label = new QLabel(QString::fromUtf8(labels[row]), this);
        label->setObjectName(QStringLiteral("Label1(%1)").arg(row));
        label->setFont(QFont(QStringLiteral("Arial"), 10));
        label->setGeometry(Px(1080), top - Px(30), Px(3500), Px(315));
    }

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.center() - rect().center());
    }
    connect(&status_, &ProbeWriteStatus::markChanged, this, &frm_stav::Render);
    for (int row = 0; row < ProbeWriteStatus::RowCount; ++row) Render(row);
}

void frm_stav::Render(int row) {
    if (row < 0 || row >= ProbeWriteStatus::RowCount) return;
    const ProbeWriteStatus::Mark mark = status_.MarkOf(row);
    images_[size_t(row)]->setVisible(mark != ProbeWriteStatus::Mark::Written);
    images_[size_t(row + 5)]->setVisible(mark != ProbeWriteStatus::Mark::Failed);
}

/*
 * Paints a label whose every line is elided in the middle to its current width, while capping the
 * width it asks the layout for at mostWidth_.
 */
#include "shell/ui/MiddleElidedLabel.h"
#include <QPainter>
#include <QStyle>

void MiddleElidedLabel::SetMostWidth(int pixels) {
    mostWidth_ = pixels;
    // Makes the layout fetch the capped size hints again.
    updateGeometry();
}

QString MiddleElidedLabel::ShownText() const {
    // Each line is elided on its own, so the short lines stay whole beside a long one.
    const int width = contentsRect().width() - 2 * margin();
    QStringList lines = text().split(u'\n');
    for (QString& line : lines) line = fontMetrics().elidedText(line, Qt::ElideMiddle, width);
    return lines.join(u'\n');
}

QSize MiddleElidedLabel::sizeHint() const {
    QSize size = QLabel::sizeHint();
    size.setWidth(std::min(size.width(), mostWidth_));
    return size;
}

QSize MiddleElidedLabel::minimumSizeHint() const {
    QSize size = QLabel::minimumSizeHint();
    size.setWidth(std::min(size.width(), mostWidth_));
    return size;
}

void MiddleElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // Visual alignment swaps left and right in a right-to-left layout.
    style()->drawItemText(&painter, area, int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                          isEnabled(), ShownText(), foregroundRole());
}

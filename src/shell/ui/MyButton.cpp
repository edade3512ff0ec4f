#include "shell/ui/MyButton.h"
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <cmath>

namespace {

// Magenta marks the transparent pixels of a skin's corners.
QImage WithMagentaTransparent(const QImage& skin) {
    QImage image = skin.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == 0xFF00FF) line[x] = 0;
    }
    return image;
}

// Copies source unchanged across target, whole tiles from its top left; the last row and
// column may reach past it and are clipped.
void Tile(QPainter& p, const QRect& target, const QImage& skin, const QRect& source) {
    if (source.width() <= 0 || source.height() <= 0 || target.isEmpty()) return;
    p.save();
    p.setClipRect(target, Qt::IntersectClip);
    for (int y = target.top(); y <= target.bottom(); y += source.height())
        for (int x = target.left(); x <= target.right(); x += source.width())
            p.drawImage(QPoint(x, y), skin, source);
    p.restore();
}

}  // namespace

MyButton::MyButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    SetSkin(DefaultSkin());
}

QImage MyButton::DefaultSkin() {
    QImage skin(150, 21, QImage::Format_RGB32);
    skin.fill(QColor(0xFF, 0x00, 0xFF));
    QPainter p(&skin);
    const QColor faces[] = {QColor(0xF4, 0xF4, 0xF0), QColor(0xF4, 0xF4, 0xF0),
                            QColor(0xF4, 0xF4, 0xF0), QColor(0xE0, 0xE0, 0xDA),
                            QColor(0xF4, 0xF4, 0xF0)};
    const QColor borders[] = {QColor(0x00, 0x3C, 0x74), QColor(0x00, 0x3C, 0x74),
                              QColor(0x00, 0x3C, 0x74), QColor(0x00, 0x3C, 0x74),
                              QColor(0xC9, 0xC7, 0xBA)};
    const QColor inner[] = {Qt::transparent, QColor(0x98, 0xB4, 0xE8), QColor(0xF8, 0xB3, 0x30),
                            Qt::transparent, Qt::transparent};
    for (int s = 0; s < 5; ++s) {
        const QRect frame(s * 30, 0, 30, 21);
        p.setPen(Qt::NoPen);
        p.setBrush(faces[s]);
        p.drawRect(frame.adjusted(1, 1, -1, -1));
        p.setPen(borders[s]);
        p.setBrush(Qt::NoBrush);
        // A rounded border: the corner pixels stay magenta.
        p.drawLine(frame.left() + 2, frame.top(), frame.right() - 2, frame.top());
        p.drawLine(frame.left() + 2, frame.bottom(), frame.right() - 2, frame.bottom());
        p.drawLine(frame.left(), frame.top() + 2, frame.left(), frame.bottom() - 2);
        p.drawLine(frame.right(), frame.top() + 2, frame.right(), frame.bottom() - 2);
        p.drawPoint(frame.left() + 1, frame.top() + 1);
        p.drawPoint(frame.right() - 1, frame.top() + 1);
        p.drawPoint(frame.left() + 1, frame.bottom() - 1);
        p.drawPoint(frame.right() - 1, frame.bottom() - 1);
        if (inner[s] != Qt::transparent) {
            p.setPen(inner[s]);
            p.drawRect(frame.adjusted(2, 2, -3, -3));
        }
    }
    return skin;
}

void MyButton::PlaceDefaultSkin(QWidget* window) {
    auto* box = new QLabel(window);
    box->setObjectName(QStringLiteral("MyButtonDefSkin"));
    box->setPixmap(QPixmap::fromImage(DefaultSkin()));
    box->hide();
}

void MyButton::SetSkin(const QImage& skin) {
    skin_ = skin.isNull() ? QImage() : WithMagentaTransparent(skin);
    update();
}

int MyButton::ButtonState() const {
    if (!isEnabled()) return 5;
    if (isDown()) return 4;
    if (underMouse() && !DisableHover) return 3;
    if (hasFocus()) return 2;
    return 1;
}

QSize MyButton::sizeHint() const {
    const QSize caption = fontMetrics().size(Qt::TextShowMnemonic, text());
    return QSize(caption.width() + 2 * SizeCW + 16, qMax(21, caption.height() + 2 * SizeCH + 4));
}

void MyButton::DrawSkin(QPainter& p, int state) const {
    const int w = width(), h = height();
    const int H = skin_.height();
    const int F = int(std::nearbyint(skin_.width() / 5.0));
    const int L = F * (state - 1), R = F * state;
    const int cw = SizeCW, ch = SizeCH;
    if (F <= 2 * cw || H <= 2 * ch) return;  // a skin narrower than its borders: flat face

    if (FillWithColor)
        p.fillRect(QRect(QPoint(cw, ch), QPoint(w - cw - 1, h - ch - 1)),
                   QColor::fromRgb(skin_.pixel(L + cw + 1, ch + 1)));
    else
        Tile(p, QRect(QPoint(cw, ch), QPoint(w - cw - 1, h - ch - 1)), skin_,
             QRect(QPoint(L + cw, ch), QPoint(R - cw - 1, H - ch - 1)));
    if (cw <= 0 || ch <= 0) return;
    Tile(p, QRect(cw, 0, w - cw, ch), skin_, QRect(L + cw, 0, F - 2 * cw, ch));
    Tile(p, QRect(cw, h - ch, w - cw, ch), skin_, QRect(L + cw, H - ch, F - 2 * cw, ch));
    Tile(p, QRect(0, 0, cw, h), skin_, QRect(L, ch, cw, H - 2 * ch));
    Tile(p, QRect(w - cw, ch, cw, h - 2 * ch), skin_, QRect(R - cw, ch, cw, H - 2 * ch));
    // Corners last, over whatever the edges left there, magenta transparent.
    p.fillRect(QRect(0, 0, cw, ch), palette().color(QPalette::Button));
    p.drawImage(QPoint(0, 0), skin_, QRect(L, 0, cw, ch));
    p.drawImage(QPoint(0, h - ch), skin_, QRect(L, H - ch, cw, ch));
    p.drawImage(QPoint(w - cw, 0), skin_, QRect(R - cw, 0, cw, ch));
    p.drawImage(QPoint(w - cw, h - ch), skin_, QRect(R - cw, H - ch, cw, ch));
}

void MyButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int state = ButtonState();
    p.fillRect(rect(), palette().color(QPalette::Button));
    QRect caption = rect();
    if (!skin_.isNull()) {
        DrawSkin(p, state);
        caption = QRect(QPoint(SizeCW, SizeCH), QPoint(width() - SizeCW - 3 - 1, height() - SizeCH - 1));
        if (state == 4) caption.translate(DisplaceText, DisplaceText);
    }
    int flags = Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
    flags |= TextAlign == 1 ? Qt::AlignRight : TextAlign == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, caption.width(),
                                                   Qt::TextShowMnemonic);
    if (!icon().isNull()) {
        const QSize size = iconSize();
        const QPoint at(caption.left() + 3, (height() - size.height()) / 2);
        icon().paint(&p, QRect(at, size), Qt::AlignCenter,
                     state == 5 ? QIcon::Disabled : QIcon::Normal);
        caption.setLeft(at.x() + size.width() + 3);
    }
    if (state == 5) {
        if (TextColorDisabled2 != TextColorDisabled) {
            p.setPen(TextColorDisabled2);
            p.drawText(caption.translated(1, 1), flags, shown);
        }
        p.setPen(TextColorDisabled);
    } else {
        p.setPen(TextColorEnabled);
    }
    p.drawText(caption, flags, shown);
    if (DrawFocus > 0 && (state == 2 || state == 4)) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(DrawFocus, DrawFocus, -DrawFocus, -DrawFocus);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}

void MyButton::keyPressEvent(QKeyEvent* event) {
    // Enter clicks at once, without the pressed look.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void MyButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    update();
}

void MyButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    update();
}

/*
 * Paints the skinned button and turns mouse, key and focus events into its states. Every input
 * goes through the ButtonStateTable, and Follow turns its answer into a repaint and, when the
 * answer says so, a click. paintEvent asks the table which state to draw, paints the skin's frame
 * for that state, then the caption and the picture in an order that depends on the state. The skin
 * is kept twice, once as loaded and once with magenta keyed out for the corners, and it is looked
 * up by the name of a picture box each time the button is shown.
 */
#include "shell/ui/MyButton.h"
#include "shell/ButtonLayout.h"
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace {

// The pixels of one colour left out: magenta in skin corners, PictureTColor in pictures.
QImage WithTransparent(const QImage& image, QColor colour) {
    // Converted to ARGB so that matched pixels can get alpha 0; the comparison masks out alpha, so
    // a pixel matches on its colour alone.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = colour.rgb() & 0xFFFFFF;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
    }
    return out;
}

QRect ToRect(const buttonlayout::Box& b) { return QRect(b.left, b.top, b.Width(), b.Height()); }

// The picture's ink in one colour: every pixel that is neither white nor transparent.
QImage Ink(const QImage& picture, QColor colour) {
    // Every pixel starts transparent and only ink pixels get the colour, so the white and
    // transparent parts drop out of the embossed picture.
    QImage ink(picture.size(), QImage::Format_ARGB32);
    ink.fill(Qt::transparent);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb px = picture.pixel(x, y);
            if (qAlpha(px) != 0 && (px & 0xFFFFFF) != 0xFFFFFF) ink.setPixel(x, y, colour.rgba());
        }
    return ink;
}

}  // namespace

MyButton::MyButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    SetSkin(DefaultSkin());
}

QImage MyButton::DefaultSkin() {
    // Frame index s is state s + 1 and spans x = 30*s to 30*s + 29; for example the pressed frame
    // (index 3) spans 90 to 119.
    QImage skin(150, 21, QImage::Format_RGB32);
    skin.fill(QColor(0xFF, 0x00, 0xFF));
    QPainter p(&skin);
    // The pressed frame has the darker face, the disabled frame the grey border, and the focus and
    // hover frames (indexes 1 and 2) an extra inner ring.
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
        // The diagonal point closes the curve, so the outer three pixels of each corner, e.g.
        // (0,0), (1,0) and (0,1) of a frame, stay magenta.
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
    // Hidden: it only holds the picture that buttons fetch by their default skinPictureName_.
    auto* box = new QLabel(window);
    box->setObjectName(QStringLiteral("MyButtonDefSkin"));
    box->setPixmap(QPixmap::fromImage(DefaultSkin()));
    box->hide();
}

void MyButton::SetSkin(const QImage& skin) {
    // The corner copy is keyed from the image as given; a null skin leaves both images null, which
    // paintEvent draws as a flat face.
    skin_ = skin.isNull() ? QImage() : skin.convertToFormat(QImage::Format_RGB32);
    skinCorners_ = skin.isNull() ? QImage() : WithTransparent(skin, QColor(0xFF, 0x00, 0xFF));
    update();
}

void MyButton::SetSkinPicture(QLabel* box) {
    // The box's name is kept so that the next show looks the same box up again.
    skinPictureName_ = box ? box->objectName() : QString();
    SetSkin(box ? box->pixmap().toImage() : QImage());
}

void MyButton::SetSkinPictureName(const QString& name) {
    if (name.isEmpty()) {
        SetSkinPicture(nullptr);
        return;
    }
    skinPictureName_ = name;
    // A name that is not found keeps the old skin; the lookup runs again on every show.
    if (auto* box = window()->findChild<QLabel*>(name)) SetSkinPicture(box);
}

void MyButton::setText(const QString& text) {
    QAbstractButton::setText(text);
    // Qt would take the first "&x"; the station's windows were laid out for the last one.
    const QChar key = buttonlayout::AccessKeyOf(text);
    // mnemonic yields the Alt plus key shortcut; a caption without an access key clears any
    // earlier shortcut.
    setShortcut(key.isNull() ? QKeySequence() : QKeySequence::mnemonic(QStringLiteral("&") + key));
}

void MyButton::SetPicture(const QImage& bitmap) {
    picture_ = bitmap;
    update();
}

bool MyButton::HasPicture() const { return !picture_.isNull() || !icon().isNull(); }

QSize MyButton::PictureSize() const { return picture_.isNull() ? iconSize() : picture_.size(); }

QSize MyButton::sizeHint() const {
    // Caption plus both corners and 16 pixels across, at least 21 high; for example a 40 x 13
    // caption with 3-pixel corners gives 62 x 23.
    const QSize caption = fontMetrics().size(Qt::TextShowMnemonic, text());
    return QSize(caption.width() + 2 * SizeCW + 16, qMax(21, caption.height() + 2 * SizeCH + 4));
}

bool MyButton::DrawSkin(QPainter& p, int state) {
    const auto paint = buttonlayout::PaintSkin(width(), height(), skin_.size(), state, SizeCW,
                                               SizeCH, FillWithColor);
    // A skin the layout cannot place, or a fill colour read from outside the skin, drops the skin
    // until one is set again, so later paints go flat straight away.
    if (!paint || (paint->fill && !skin_.valid(paint->fillColourAt))) {
        SetSkin({});
        return false;
    }
    // The centre's single colour is the skin pixel the layout names.
    if (paint->fill) p.fillRect(ToRect(*paint->fill), QColor::fromRgb(skin_.pixel(paint->fillColourAt)));
    for (const buttonlayout::Copy& c : paint->copies)
        p.drawImage(c.at, c.transparent ? skinCorners_ : skin_, ToRect(c.source));
    return true;
}

void MyButton::DrawCaption(QPainter& p, const QRect& box, int state) {
    int flags = Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
    // TextAlign 1 is right, 2 is centred, and any other value is left.
    flags |= TextAlign == 1 ? Qt::AlignRight : TextAlign == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    const QString shown =
        fontMetrics().elidedText(text(), Qt::ElideRight, qMax(0, box.width()), Qt::TextShowMnemonic);
    if (state == 5) {
        // The second disabled colour goes one pixel down and right, under the main one, and is
        // drawn only when the two colours differ.
        if (TextColorDisabled2 != TextColorDisabled) {
            p.setPen(TextColorDisabled2);
            p.drawText(box.translated(1, 1), flags, shown);
        }
        p.setPen(TextColorDisabled);
    } else {
        p.setPen(TextColorEnabled);
    }
    p.drawText(box, flags, shown);
}

void MyButton::DrawPicture(QPainter& p, QPoint at, int state) {
    const QSize size = PictureSize();
    QImage image;
    // A bitmap is keyed on PictureTColor at every paint; an icon is rendered into a transparent
    // image of iconSize.
    if (!picture_.isNull()) {
        image = WithTransparent(picture_, PictureTColor);
    } else {
        image = QImage(size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter ip(&image);
        icon().paint(&ip, image.rect());
    }
    if (state != 5) {
        p.drawImage(at, image);
        return;
    }
    // Embossed: the ink in the highlight colour one pixel down and right, then in the
    // shadow colour over it.
    p.drawImage(at + QPoint(1, 1), Ink(image, palette().color(QPalette::Light)));
    p.drawImage(at, Ink(image, palette().color(QPalette::Dark)));
}

void MyButton::paintEvent(QPaintEvent*) {
    states_.DisableHover = DisableHover;
    const int state = states_.StateToPaint(isEnabled());
    QPainter p(this);
    // This colour shows through the skin's transparent corners.
    p.fillRect(rect(), palette().color(QPalette::Button));
    if (skin_.isNull() || !DrawSkin(p, state)) {
        // A flat face: the caption over the whole button in the fore colour.
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine,
                   fontMetrics().elidedText(text(), Qt::ElideRight, width(), Qt::TextShowMnemonic));
        return;
    }
    const std::optional<QSize> picture = HasPicture() ? std::optional(PictureSize()) : std::nullopt;
    const buttonlayout::CaptionPlace place =
        buttonlayout::PlaceCaption(width(), height(), SizeCW, SizeCH, state, DisplaceText, picture,
                                   PicturePos, fontMetrics().height());
    // When disabled the embossed picture lies under the caption; in the other states the picture
    // is drawn over it.
    if (picture && state == 5) DrawPicture(p, place.picture, state);
    if (place.caption) DrawCaption(p, ToRect(place.text), state);
    if (picture && state != 5) DrawPicture(p, place.picture, state);
    // The focus frame is inset by DrawFocus pixels and drawn only in the focus and pressed states.
    if (DrawFocus > 0 && (state == 2 || state == 4)) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(DrawFocus, DrawFocus, -DrawFocus, -DrawFocus);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}

void MyButton::showEvent(QShowEvent* event) {
    QAbstractButton::showEvent(event);
    // The window holding the skin's picture box exists by now.
    SetSkinPictureName(skinPictureName_);
}

bool MyButton::Inside(const QPointF& pos) const {
    // Inclusive of width and height, so a point on the far edge still counts as inside.
    return pos.x() >= 0 && pos.y() >= 0 && pos.x() <= width() && pos.y() <= height();
}

// Every answer repaints; a click is emitted only when the table raises one.
void MyButton::Follow(const ButtonStateTable::Raised& raised) {
    // DisableHover is a public field that can change at any time, so it is copied into the table
    // before the table is asked.
    states_.DisableHover = DisableHover;
    update();
    if (raised.click) click();
}

void MyButton::mousePressEvent(QMouseEvent* event) {
    states_.DisableHover = DisableHover;
    Follow(states_.MouseDown(event->button() == Qt::LeftButton, Inside(event->position())));
}

void MyButton::mouseMoveEvent(QMouseEvent* event) {
    states_.DisableHover = DisableHover;
    Follow(states_.MouseMove(Inside(event->position())));
}

void MyButton::mouseReleaseEvent(QMouseEvent* event) {
    Follow(states_.MouseUp(event->button() == Qt::LeftButton, Inside(event->position())));
}

void MyButton::mouseDoubleClickEvent(QMouseEvent*) { Follow(states_.DoubleClick()); }

void MyButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    // Without a held button no move reports the pointer outside; leaving says it.
    if (!states_.MouseIsDown()) Follow(states_.MouseMove(false));
}

void MyButton::keyPressEvent(QKeyEvent* event) {
    const bool space = event->key() == Qt::Key_Space;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Space goes to the table as a key held down and Enter as a press; what each raises is the
    // table's decision.
    states_.KeyDown(space);
    Follow(states_.KeyPress(enter));
    // Other keys go on to the window (Escape closes a dialog).
    if (!space && !enter) QWidget::keyPressEvent(event);
}

void MyButton::keyReleaseEvent(QKeyEvent* event) {
    // Auto-repeated releases are skipped, so a held Space is not released over and over.
    if (event->isAutoRepeat()) return;
    const bool space = event->key() == Qt::Key_Space;
    Follow(states_.KeyUp(space));
    if (!space) QWidget::keyReleaseEvent(event);
}

void MyButton::focusInEvent(QFocusEvent* event) {
    states_.FocusIn();
    update();
    QWidget::focusInEvent(event);
}

void MyButton::focusOutEvent(QFocusEvent* event) {
    states_.FocusOut();
    update();
    QWidget::focusOutEvent(event);
}

void MyButton::changeEvent(QEvent* event) {
    // The table learns of enabling changes here, so the next state drawn follows them.
    if (event->type() == QEvent::EnabledChange) {
        states_.SetEnabled(isEnabled());
        update();
    }
    QAbstractButton::changeEvent(event);
}

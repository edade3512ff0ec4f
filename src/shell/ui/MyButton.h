#pragma once
#include "shell/ButtonStateTable.h"
#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QImage>

class QLabel;

// The program's skinned push button. A skin is a strip of five equally wide frames, one
// per state (1 normal, 2 focus, 3 hover, 4 pressed, 5 disabled), stretched to any size by
// nine-slice drawing: fixed corners (magenta pixels transparent), tiled edges, and a centre
// that is tiled or filled with one colour of the skin. Without a skin the face is flat in
// the back colour. Click comes from the mouse, Space and Enter; the last "&x" of the
// caption is the access key. A picture (a bitmap with a transparent colour, or an icon)
// goes left, above, below, right of the caption or alone.
//
// Each window that holds buttons carries a hidden picture box "MyButtonDefSkin" with the
// default skin (PlaceDefaultSkin); a button finds its skin there by name when shown.
class MyButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit MyButton(QWidget* parent = nullptr);

    // The default skin: 150 x 21 pixels, five frames of 30 x 21.
    static QImage DefaultSkin();
    // Puts the hidden picture box "MyButtonDefSkin" with the default skin on a window.
    static void PlaceDefaultSkin(QWidget* window);

    void SetSkin(const QImage& skin);  // a null image: no skin
    const QImage& Skin() const { return skin_; }
    // The picture box on the parent window whose picture is the skin; none: no skin.
    void SetSkinPicture(QLabel* box);
    // Looks the skin's picture box up by name on the window; an empty name drops the skin,
    // a name that is not there leaves the skin as it was.
    void SetSkinPictureName(const QString& name);
    const QString& SkinPictureName() const { return skinPictureName_; }

    // Stores the caption and takes its access key (the last "&x").
    void setText(const QString& text);

    // The picture: a bitmap drawn with PictureTColor transparent, or an icon (setIcon, at
    // iconSize). Embossed while the button is disabled.
    void SetPicture(const QImage& bitmap);
    const QImage& Picture() const { return picture_; }

    int SizeCW = 3;  // corner width and height in pixels
    int SizeCH = 3;
    bool FillWithColor = true;
    bool DisableHover = false;
    int DisplaceText = 0;
    int DrawFocus = 0;
    int TextAlign = 2;  // 0 left, 1 right, 2 centre
    int PicturePos = 0; // 0 left, 1 top, 2 bottom, 3 right, 4 centre without caption
    QColor PictureTColor = QColor(0xFF, 0x00, 0xFF);
    QColor TextColorEnabled = Qt::black;
    QColor TextColorDisabled = Qt::black;
    QColor TextColorDisabled2 = Qt::black;

    // The state last drawn (1..5).
    int ButtonState() const { return states_.ButtonState(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool Inside(const QPointF& pos) const;
    void Follow(const ButtonStateTable::Raised& raised);
    // False when the skin cannot be drawn; it is then dropped until one is set again.
    bool DrawSkin(QPainter& p, int state);
    void DrawCaption(QPainter& p, const QRect& box, int state);
    void DrawPicture(QPainter& p, QPoint at, int state);
    bool HasPicture() const;
    QSize PictureSize() const;

    ButtonStateTable states_;
    QImage skin_;         // as set: tiles and the centre are copied unchanged
    QImage skinCorners_;  // the same with magenta transparent, for the corners
    QString skinPictureName_ = QStringLiteral("MyButtonDefSkin");
    QImage picture_;
};

#pragma once
#include <QAbstractButton>
#include <QColor>
#include <QImage>

// The program's skinned push button. A skin is a strip of five equally wide frames, one
// per state (1 normal, 2 focus, 3 hover, 4 pressed, 5 disabled), stretched to any size by
// nine-slice drawing: fixed corners (magenta pixels transparent), tiled edges, and a centre
// that is tiled or filled with one colour of the skin. Without a skin the face is flat in
// the back colour. Click comes from the mouse, Space and Enter; "&" in the caption marks
// the access key.
class MyButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit MyButton(QWidget* parent = nullptr);

    // The default skin: 150 x 21 pixels, five frames of 30 x 21.
    static QImage DefaultSkin();

    // Puts the hidden picture box "MyButtonDefSkin" with the default skin on a window, where
    // its buttons find it by name.
    static void PlaceDefaultSkin(QWidget* window);

    void SetSkin(const QImage& skin);  // a null image: no skin
    const QImage& Skin() const { return skin_; }

    int SizeCW = 3;  // corner width and height in pixels
    int SizeCH = 3;
    bool FillWithColor = true;
    bool DisableHover = false;
    int DisplaceText = 0;
    int DrawFocus = 0;
    int TextAlign = 2;  // 0 left, 1 right, 2 centre
    QColor TextColorEnabled = Qt::black;
    QColor TextColorDisabled = Qt::black;
    QColor TextColorDisabled2 = Qt::black;

    // The state the next paint shows (1..5).
    int ButtonState() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void DrawSkin(QPainter& p, int state) const;
    QImage skin_;
};

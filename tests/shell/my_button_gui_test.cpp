/*
 * Drives MyButton through Qt events and renders it into images to check its pixels, states,
 * clicks, access key, skin lookup and picture drawing. Render paints the widget into an ARGB image
 * the size of the button, and Rgb drops the alpha byte so that comparisons see colour alone. Enter
 * reaches states 2 to 5 by a focus-in, a plain mouse move, a left press and disabling. It leaves
 * state 1 as constructed. NineSlice builds the expected image apart from the button, from one 30 x
 * 21 frame that the tests cut out of the skin at x = 30 * (state - 1). The last test lays out both
 * widths in every state for SaveScreen.
 */
#include "shell/ui/MyButton.h"
#include "support/Screens.h"
#include <QDialog>
#include <QFocusEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>

namespace {

QImage Render(MyButton& b) {
    QImage image(b.size(), QImage::Format_ARGB32);
    b.render(&image);
    return image;
}

// Masks off the alpha byte, so a rendered ARGB pixel and an RGB32 skin pixel compare equal when
// their colours match.
QRgb Rgb(QRgb px) { return px & 0xFFFFFF; }

// Brings a button into a state by the events an operator would cause.
void Enter(MyButton& b, int state) {
    // Any value outside 2..5, 1 included, sends nothing; a new button already reports 1, as the
    // states test checks.
    switch (state) {
    case 2: {
        QFocusEvent in(QEvent::FocusIn);
        QCoreApplication::sendEvent(&b, &in);
        break;
    }
    case 3: {
        // A move with no button held, at (5, 5) inside the button; the global position is mapped
        // from the same point so both positions agree.
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), b.mapToGlobal(QPointF(5, 5)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&b, &move);
        break;
    }
    case 4: QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(5, 5)); break;
    case 5: b.setEnabled(false); break;
    default: break;
    }
}

// What the skin's frame looks like on a w x h button with 3 x 3 corners, worked out pixel
// by pixel in the order of the drawing: back colour, centre tiles, top, bottom, left and
// right edge tiles (the last ones reaching past their place), corners without magenta.
QImage NineSlice(const QImage& frame, int w, int h, QRgb back) {
    // Every output pixel is later covered by some tile, so the back colour only matters where a
    // caller's frame leaves gaps.
    QImage out(w, h, QImage::Format_RGB32);
    out.fill(back);
    const int F = frame.width(), H = frame.height();
    // Repeats the source block across the target from its top-left corner in whole steps of the
    // source size. The last copy in each direction may run past the target and is cut only at the
    // output's border, so tiles drawn later decide what overlapping pixels end as.
    auto tile = [&](QRect target, QRect source, bool transparent) {
        for (int ty = target.top(); ty <= target.bottom(); ty += source.height())
            for (int tx = target.left(); tx <= target.right(); tx += source.width())
                for (int dy = 0; dy < source.height(); ++dy)
                    for (int dx = 0; dx < source.width(); ++dx) {
                        const QRgb px = Rgb(frame.pixel(source.x() + dx, source.y() + dy));
                        if (transparent && px == 0xFF00FF) continue;
                        if (out.rect().contains(tx + dx, ty + dy)) out.setPixel(tx + dx, ty + dy, px);
                    }
    };
    // On a 120-wide button the centre target is 114 wide and the source 24, so copies start at x =
    // 3, 27, 51, 75 and 99, the last clipped at 119; at 30 wide the 24-pixel target takes the
    // frame one to one.
    tile(QRect(3, 3, w - 6, h - 6), QRect(3, 3, F - 6, H - 6), false);
    tile(QRect(3, 0, w - 3, 3), QRect(3, 0, F - 6, 3), false);
    tile(QRect(3, h - 3, w - 3, 3), QRect(3, H - 3, F - 6, 3), false);
    // The left edge repeats the frame's rows 3..17 from y = 0, so on a 21-high button rows 0..14
    // get one copy and rows 15..20 a second one, cut at the bottom.
    tile(QRect(0, 0, 3, h), QRect(0, 3, 3, H - 6), false);
    tile(QRect(w - 3, 3, 3, h - 6), QRect(F - 3, 3, 3, H - 6), false);
    // Corner tiles go last and skip magenta, so a magenta corner pixel keeps what an edge tile put
    // there: the left edge covers both left corners, the top edge reaches the top-right corner and
    // the bottom edge the bottom-right one.
    tile(QRect(0, 0, 3, 3), QRect(0, 0, 3, 3), true);
    tile(QRect(0, h - 3, 3, 3), QRect(0, H - 3, 3, 3), true);
    tile(QRect(w - 3, 0, 3, 3), QRect(F - 3, 0, 3, 3), true);
    tile(QRect(w - 3, h - 3, 3, 3), QRect(F - 3, H - 3, 3, 3), true);
    return out;
}

TEST(MyButton, ANormalButtonOfOneFrameShowsThatFrameExactly) {
    MyButton b;
    // FillWithColor is turned off so the centre shows the frame's own pixels; at 30 x 21 the
    // button is exactly one frame, so no slice repeats.
    b.FillWithColor = false;
    b.resize(30, 21);
    const QImage shown = Render(b);
    const QImage frame = MyButton::DefaultSkin().copy(0, 0, 30, 21);
    // Magenta corner pixels show what lies under them; every other pixel is the skin's.
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 30; ++x) {
            if ((frame.pixel(x, y) & 0xFFFFFF) == 0xFF00FF) continue;
            ASSERT_EQ(shown.pixel(x, y) & 0xFFFFFF, frame.pixel(x, y) & 0xFFFFFF) << x << "," << y;
        }
}

TEST(MyButton, StatesFollowEnabledPressedAndFocus) {
    MyButton b;
    b.resize(80, 21);
    // A new button is in state 1. Pressing gives 4, and releasing returns to 2 rather than 1, the
    // same value a focus-in gives. Disabling gives 5.
    EXPECT_EQ(b.ButtonState(), 1);
    Enter(b, 4);
    EXPECT_EQ(b.ButtonState(), 4);
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(b.ButtonState(), 2);
    b.setEnabled(false);
    EXPECT_EQ(b.ButtonState(), 5);
}

TEST(MyButton, WithoutASkinTheFaceIsFlat) {
    MyButton b;
    b.SetSkin({});
    b.resize(40, 21);
    b.setText({});
    const QImage shown = Render(b);
    // With no skin and no caption, a corner pixel and the centre pixel match.
    EXPECT_EQ(shown.pixel(0, 0), shown.pixel(20, 10));
}

TEST(MyButton, PixelsOfNarrowAndWideButtonsInAllFiveStates) {
    const QImage skin = MyButton::DefaultSkin();
    for (const int width : {30, 120})
        for (int state = 1; state <= 5; ++state) {
            SCOPED_TRACE(testing::Message() << width << " wide, state " << state);
            MyButton b;
            b.FillWithColor = false;
            b.resize(width, 21);
            Enter(b, state);
            // Checks that Enter reached the state, so a pixel failure below points at drawing
            // rather than at state handling.
            ASSERT_EQ(b.ButtonState(), state);
            const QImage shown = Render(b);
            const QImage frame = skin.copy(30 * (state - 1), 0, 30, 21);
            const QImage expected = NineSlice(frame, width, 21, b.palette().color(QPalette::Button).rgb());
            for (int y = 0; y < 21; ++y)
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(Rgb(shown.pixel(x, y)), Rgb(expected.pixel(x, y))) << x << "," << y;
        }
}

TEST(MyButton, FillWithColorPaintsTheCentreInOneSkinPixel) {
    MyButton b;
    b.resize(120, 21);
    const QImage shown = Render(b);
    // The reference is skin pixel (4, 4), inside the first frame's centre; (3, 3) and (116, 17)
    // are the first and last centre pixels of a 120 x 21 button, 3 in from each side.
    const QRgb centre = Rgb(MyButton::DefaultSkin().pixel(4, 4));
    for (const QPoint at : {QPoint(3, 3), QPoint(60, 10), QPoint(116, 17)})
        EXPECT_EQ(Rgb(shown.pixel(at)), centre) << at.x() << "," << at.y();
}

// The box around the caption's dark pixels.
QRect InkBox(const QImage& image) {
    // Unites a 1 x 1 rectangle for every pixel with a grey level under 80; an image without such a
    // pixel gives a null rectangle, which the caption test rejects through isValid.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 80) box |= QRect(x, y, 1, 1);
    return box;
}

TEST(MyButton, ALeftCaptionMovesRightAndDownWhilePressed) {
    MyButton b;
    b.SetSkin({});
    QImage flat(150, 21, QImage::Format_RGB32);  // a skin of one light colour, no border
    flat.fill(QColor(240, 240, 240));
    b.SetSkin(flat);
    b.TextAlign = 0;
    b.DisplaceText = 1;
    b.setText("Tlačítko");
    b.resize(120, 21);
    Enter(b, 2);
    // Focus comes first and then a press on the same button, so the two measurements differ only
    // by the press; with DisplaceText 1 the whole ink box must move one pixel right and one down.
    const QRect normal = InkBox(Render(b));
    Enter(b, 4);
    const QRect pressed = InkBox(Render(b));
    ASSERT_TRUE(normal.isValid());
    EXPECT_EQ(pressed, normal.translated(1, 1));
    EXPECT_LE(normal.left(), 3 + 2);  // aligned left, at the caption rectangle's left
}

TEST(MyButton, ClickComesFromMouseSpaceAndEnterButNotFromADragOut) {
    MyButton b;
    b.setText("&Zavřít");
    b.resize(80, 21);
    b.show();
    QSignalSpy clicks(&b, &QAbstractButton::clicked);
    QTest::mouseClick(&b, Qt::LeftButton);
    QTest::keyClick(&b, Qt::Key_Space);
    QTest::keyClick(&b, Qt::Key_Return);
    // A mouse click, a Space tap and a Return tap each give one click.
    EXPECT_EQ(clicks.count(), 3);
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(5, 5));
    // While held, the mouse moves to x = 200, outside the 80-wide button, which shows state 3;
    // releasing there emits no click and leaves state 2.
    QTest::mouseMove(&b, QPoint(200, 5));
    EXPECT_EQ(b.ButtonState(), 3);
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(200, 5));
    EXPECT_EQ(clicks.count(), 3);
    EXPECT_EQ(b.ButtonState(), 2);
    // Space, another key, Space up: the other key took the press back.
    QTest::keyPress(&b, Qt::Key_Space);
    QTest::keyClick(&b, Qt::Key_Down);
    QTest::keyRelease(&b, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 3);
}

TEST(MyButton, TheAccessKeyIsTheLastMarkedLetter) {
    // A doubled ampersand stands for a literal one in Qt captions, so "&& x" has no marked letter
    // and its shortcut stays empty.
    const std::pair<const char*, QKeySequence> cases[] = {
        {"&Zavřít", QKeySequence(Qt::ALT | Qt::Key_Z)},
        {"&& x", QKeySequence()},
        {"a&b&c", QKeySequence(Qt::ALT | Qt::Key_C)},  // Qt alone would take B
    };
    for (const auto& [caption, key] : cases) {
        MyButton b;
        b.setText(QString::fromUtf8(caption));
        EXPECT_EQ(b.shortcut(), key) << caption;
    }
}

TEST(MyButton, TheSkinIsFoundByNameOnTheWindowAndDroppedWhenItCannotBeDrawn) {
    QDialog window;
    QImage green(150, 21, QImage::Format_RGB32);
    green.fill(Qt::green);
    auto* box = new QLabel(&window);
    box->setObjectName("MyButtonDefSkin");
    box->setPixmap(QPixmap::fromImage(green));
    // The label is hidden; it only carries the picture that the button finds by its object name.
    box->hide();
    auto* b = new MyButton(&window);
    b->resize(60, 21);
    window.show();
    // Once the window is shown the button has taken the green picture as its skin, so the middle
    // of its face is green.
    EXPECT_EQ(Rgb(Render(*b).pixel(30, 10)), Rgb(QColor(Qt::green).rgb()));

    b->SetSkinPictureName("NoSuchBox");  // leaves the skin as it was
    EXPECT_EQ(b->Skin().pixel(0, 0), green.convertToFormat(QImage::Format_RGB32).pixel(0, 0));
    // Ten pixels split over five frames leave two per frame, fewer than the 3-pixel borders on
    // both sides; the next render drops the skin rather than draw it.
    b->SetSkin(QImage(10, 21, QImage::Format_RGB32));  // frames narrower than their borders
    Render(*b);
    EXPECT_TRUE(b->Skin().isNull());
    const QImage flat = Render(*b);
    EXPECT_EQ(flat.pixel(0, 0), flat.pixel(30, 10));  // a flat face from now on
    // Naming the box again brings the skin back, and an empty name removes it.
    b->SetSkinPictureName("MyButtonDefSkin");
    EXPECT_FALSE(b->Skin().isNull());
    b->SetSkinPictureName("");
    EXPECT_TRUE(b->Skin().isNull());
}

TEST(MyButton, APictureIsDrawnWithItsTransparentColourAndEmbossedWhenDisabled) {
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(QColor(0xFF, 0x00, 0xFF));
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x) picture.setPixel(x, y, qRgb(200, 0, 0));
    MyButton b;
    // The picture is magenta with an 8 x 8 red square at 4..11 each way.
    b.SetPicture(picture);
    b.PicturePos = 4;
    b.resize(30, 21);
    const QImage shown = Render(b);
    // Centred: (30 - 16) / 2 = 7, (21 - 16) / 2 gives 2.
    EXPECT_EQ(Rgb(shown.pixel(7 + 8, 2 + 8)), 0xC80000u);
    // (8, 3) is picture pixel (1, 1), which is magenta, so the skin's centre colour shows through.
    EXPECT_EQ(Rgb(shown.pixel(7 + 1, 2 + 1)), Rgb(MyButton::DefaultSkin().pixel(4, 4)));  // transparent
    b.setEnabled(false);
    const QImage disabled = Render(b);
    // Disabled, the square's inside turns to the palette's Dark colour, and picture pixel (12,
    // 12), one past the square's bottom-right corner, turns to Light, as a copy moved one pixel
    // each way.
    EXPECT_EQ(Rgb(disabled.pixel(7 + 8, 2 + 8)), Rgb(b.palette().color(QPalette::Dark).rgb()));
    EXPECT_EQ(Rgb(disabled.pixel(7 + 12, 2 + 12)), Rgb(b.palette().color(QPalette::Light).rgb()));
}

TEST(MyButton, ButtonsInEveryStateAreRendered) {
    QWidget sheet;
    // Five rows 26 pixels apart; each holds a 30-wide plain button at x = 4 and a 120-wide one
    // with caption and icon at x = 44, both in that row's state.
    sheet.resize(280, 5 * 26 + 4);
    QPixmap icon(16, 16);
    icon.fill(Qt::darkGreen);
    for (int state = 1; state <= 5; ++state) {
        auto* narrow = new MyButton(&sheet);
        narrow->setGeometry(4, 4 + 26 * (state - 1), 30, 21);
        auto* wide = new MyButton(&sheet);
        wide->setText(QStringLiteral("&Zavřít"));
        wide->setIcon(QIcon(icon));
        wide->setIconSize(QSize(16, 16));
        wide->setGeometry(44, 4 + 26 * (state - 1), 120, 21);
        Enter(*narrow, state);
        Enter(*wide, state);
    }
    EXPECT_TRUE(SaveScreen(&sheet, "MyButton"));
    screen::ExpectControlsShown(&sheet);
}

}  // namespace

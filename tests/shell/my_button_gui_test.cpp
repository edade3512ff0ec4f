#include "shell/ui/MyButton.h"
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QImage Render(MyButton& b) {
    QImage image(b.size(), QImage::Format_ARGB32);
    b.render(&image);
    return image;
}

TEST(MyButton, ANormalButtonOfOneFrameShowsThatFrameExactly) {
    MyButton b;
    b.FillWithColor = false;
    b.resize(30, 21);
    const QImage shown = Render(b);
    const QImage frame = MyButton::DefaultSkin().copy(0, 0, 30, 21);
    // Magenta corner pixels show the face colour behind them; every other pixel is the skin's.
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 30; ++x) {
            if ((frame.pixel(x, y) & 0xFFFFFF) == 0xFF00FF) continue;
            ASSERT_EQ(shown.pixel(x, y) & 0xFFFFFF, frame.pixel(x, y) & 0xFFFFFF) << x << "," << y;
        }
}

TEST(MyButton, StatesFollowEnabledPressedAndFocus) {
    MyButton b;
    b.resize(80, 21);
    EXPECT_EQ(b.ButtonState(), 1);
    b.setDown(true);
    EXPECT_EQ(b.ButtonState(), 4);
    b.setDown(false);
    b.setEnabled(false);
    EXPECT_EQ(b.ButtonState(), 5);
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
    EXPECT_EQ(clicks.count(), 3);
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(200, 5));
    EXPECT_EQ(clicks.count(), 3);
    EXPECT_EQ(b.shortcut(), QKeySequence(Qt::ALT | Qt::Key_Z));
}

TEST(MyButton, WithoutASkinTheFaceIsFlat) {
    MyButton b;
    b.SetSkin({});
    b.resize(40, 21);
    b.setText({});
    const QImage shown = Render(b);
    EXPECT_EQ(shown.pixel(0, 0), shown.pixel(20, 10));
}

}  // namespace

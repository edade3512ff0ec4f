#include "shell/WindowLayoutFile.h"
#include "support/TempStation.h"
#include "support/ShellGolden.h"
#include <QFile>
#include <gtest/gtest.h>

namespace {

using shellgolden::Golden;

WindowLayout GoldenLayout() {
    WindowLayout l;
    l.MainWindowState = 2;
    l.MainTop = 1140;
    l.MainLeft = 1200.5f;
    l.MainWidth = 15360;
    l.MainHeight = 11520;
    l.BarGraphWindowState = 0;
    l.Map1WindowState = 1;
    l.Map2WindowState = 1;
    l.WindowArrangement = 2;
    return l;
}

// The golden file's lines with value line n (1-based) replaced, or the file cut after n lines.
QByteArray WithValue(int lineNumber, const QByteArray& value) {
    QList<QByteArray> lines = Golden("ZOLT.INI").split('\n');
    lines[lineNumber - 1] = value + '\r';
    return lines.join('\n');
}
QByteArray CutAfter(int lineCount) {
    QList<QByteArray> lines = Golden("ZOLT.INI").split('\n').mid(0, lineCount);
    return lines.join('\n') + '\n';
}

}  // namespace

TEST(WindowLayoutFile, ReadsAndWritesTheGoldenFileByteForByte) {
    TempStation t;
    t.WriteFile("ZOLT.INI", Golden("ZOLT.INI"));
    WindowLayout layout;
    EXPECT_EQ(LoadSaveWindowLayout(*t.station, 1, layout), QString());
    EXPECT_EQ(layout, GoldenLayout());
    EXPECT_EQ(t.station->settings.WindowArrangement, 2);

    QFile::remove(t.File("ZOLT.INI"));
    EXPECT_EQ(LoadSaveWindowLayout(*t.station, 0, layout), QString());
    EXPECT_EQ(t.ReadFile("ZOLT.INI"), Golden("ZOLT.INI"));
}

TEST(WindowLayoutFile, TheArrangementIsWrittenFromTheStationSettings) {
    TempStation t;
    WindowLayout layout = GoldenLayout();
    layout.WindowArrangement = 0;
    t.station->settings.WindowArrangement = 2;
    EXPECT_EQ(LoadSaveWindowLayout(*t.station, 0, layout), QString());
    EXPECT_EQ(t.ReadFile("ZOLT.INI"), Golden("ZOLT.INI"));
}

TEST(WindowLayoutFile, OnlyAFileNamedExactlyZoltIniIsRestored) {
    TempStation t;
    t.station->settings.WindowArrangement = 1;
    WindowLayout layout = GoldenLayout();
    EXPECT_EQ(LoadSaveWindowLayout(*t.station, 1, layout), QString());  // missing: not read
    EXPECT_EQ(layout, WindowLayout());

    t.WriteFile("zolt.ini", Golden("ZOLT.INI"));
    EXPECT_EQ(LoadSaveWindowLayout(*t.station, 1, layout), QString());
    EXPECT_EQ(layout, WindowLayout());
    EXPECT_EQ(t.station->settings.WindowArrangement, 1);
    EXPECT_TRUE(t.prompt.asked.isEmpty());
}

// A damaged file: the values it holds are kept, each missing or garbled one stays empty (the
// window is left as it is) and the banner says which, never a value from another line.
TEST(WindowLayoutFile, DamagedFiles) {
    struct Case {
        const char* what;
        QByteArray content;
        WindowLayout expected;
        bool reported;
    };
    const auto golden = GoldenLayout();
    auto without = [&](auto member) { WindowLayout l = golden; (l.*member).reset(); return l; };
    auto firstValues = [&](int count) {
        WindowLayout l;
        if (count > 0) l.MainWindowState = golden.MainWindowState;
        if (count > 1) l.MainTop = golden.MainTop;
        if (count > 2) l.MainLeft = golden.MainLeft;
        if (count > 3) l.MainWidth = golden.MainWidth;
        return l;
    };
    WindowLayout halfState = golden;
    halfState.MainWindowState = 2;  // 2.5 rounds half to even
    WindowLayout negativeArrangement = golden;
    negativeArrangement.WindowArrangement = -1;  // kept as read; the main window clamps it
    WindowLayout commaTop = golden;
    commaTop.MainTop = 1140;  // a comma is not a decimal point here
    WindowLayout farLeft = golden;
    farLeft.MainLeft = -15000000;  // a million pixels off to the left: still a place
    const Case cases[] = {
        {"cut after 9 lines", CutAfter(9), firstValues(4), true},
        {"cut in the middle of a pair", CutAfter(3), firstValues(1), true},
        {"empty file", QByteArray(), WindowLayout(), true},
        {"garbled state", WithValue(2, "maximised"), without(&WindowLayout::MainWindowState), true},
        {"garbled width", WithValue(8, "wide"), without(&WindowLayout::MainWidth), true},
        {"state out of 16-bit range", WithValue(12, " 99999 "),
         without(&WindowLayout::BarGraphWindowState), true},
        {"state with a half", WithValue(2, " 2.5 "), halfState, false},
        {"arrangement below 0", WithValue(18, "-1 "), negativeArrangement, false},
        {"decimal comma", WithValue(4, " 1140,7 "), commaTop, false},
        // Values no screen can show are skipped like garbled ones, so that no window is
        // sent where no whole number of pixels reaches.
        {"top far beyond any screen", WithValue(4, " 1E+30 "), without(&WindowLayout::MainTop), true},
        {"left far before any screen", WithValue(6, "-1.500001E+07 "), without(&WindowLayout::MainLeft),
         true},
        {"width far beyond any screen", WithValue(8, " 3E+09 "), without(&WindowLayout::MainWidth), true},
        {"negative height", WithValue(10, "-15 "), without(&WindowLayout::MainHeight), true},
        {"left a million pixels off", WithValue(6, "-1.5E+07 "), farLeft, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempStation t;
        t.WriteFile("ZOLT.INI", c.content);
        WindowLayout layout;
        const QString result = LoadSaveWindowLayout(*t.station, 1, layout);
        EXPECT_EQ(layout, c.expected);
        EXPECT_EQ(!result.isEmpty(), c.reported) << result.toStdString();
        EXPECT_EQ(t.station->settings.WindowArrangement, c.expected.WindowArrangement.value_or(0));
    }
}

TEST(WindowLayoutFile, AFileThatCannotBeWrittenIsReported) {
    TempStation t;
    ASSERT_TRUE(QDir(t.dir.path()).mkdir("ZOLT.INI"));
    WindowLayout layout = GoldenLayout();
    EXPECT_FALSE(LoadSaveWindowLayout(*t.station, 0, layout).isEmpty());
    EXPECT_EQ(LoadSaveWindowLayout(*t.station, 5, layout), QString());
}

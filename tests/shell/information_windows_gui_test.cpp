#include "common/AlarmSoundPlayer.h"
#include "cycle/DemoValues.h"
#include "shell/ProgramInfo.h"
#include "shell/Station.h"
#include "shell/ui/MDI_hlavni.h"
#include "shell/ui/frm_About.h"
#include "shell/ui/frm_Splash.h"
#include "support/PatientWait.h"
#include "support/Screens.h"
#include "support/TempStation.h"
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
QString LabelText(QWidget* w, const char* name) {
    auto* label = w->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
}

void Click(QWidget* w, const char* name) {
    QTest::mouseClick(w->findChild<QWidget*>(QString::fromLatin1(name)), Qt::LeftButton);
}

// Keeps what the station asks its sound output to play.
class ToneRecorder final : public AlarmSoundPlayer {
public:
    void PlayToEnd(const QString& path) override { files << path; }
    void PlayTones(const QList<Tone>& asked) override { tones << asked; }
    QStringList files;
    QList<QList<Tone>> tones;
};

// Takes the URLs the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};
}  // namespace

TEST(AboutWindow, ShowsTheProgramAndClosesOnEnterAndEscape) {
    TempStation ts;
    QPointer<frm_About> about = frm_About::Open(*ts.station);
    ASSERT_FALSE(about.isNull());
    EXPECT_EQ(about->windowTitle(), QStringLiteral("O programu ZOLT"));
    EXPECT_EQ(LabelText(about, "lblTitle"), "ZOLT");
    EXPECT_EQ(LabelText(about, "lblVersion"), QStringLiteral("Verze ") + programinfo::Version());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"))
                    .match(programinfo::Version())
                    .hasMatch());
    EXPECT_EQ(LabelText(about, "lblDescription"),
              QStringLiteral("Program na komunikaci se sítí VEX sestavené ze sond produkce HVT"));
    EXPECT_EQ(about->findChild<QPushButton*>("cmdOK")->text(), "OK");
    EXPECT_TRUE(about->windowFlags() & Qt::WindowStaysOnTopHint);
    // A second opening brings the same window back.
    EXPECT_EQ(frm_About::Open(*ts.station), about.data());
    EXPECT_TRUE(SaveScreen(about, QStringLiteral("frm_About")));
    // The maker's line stands above the OK button, right-aligned to its edge, clear of the
    // notice beside the button; every text is drawn.
    auto* label1 = about->findChild<QLabel*>("Label1");
    auto* ok = about->findChild<QPushButton*>("cmdOK");
    auto* disclaimer = about->findChild<QLabel*>("lblDisclaimer");
    ASSERT_TRUE(label1 && ok && disclaimer);
    EXPECT_LE(label1->geometry().bottom(), ok->geometry().top());
    EXPECT_GE(label1->geometry().right(), ok->geometry().left());
    EXPECT_FALSE(label1->geometry().intersects(disclaimer->geometry()));
    EXPECT_FALSE(ok->geometry().intersects(disclaimer->geometry()));
    EXPECT_TRUE(about->rect().contains(disclaimer->geometry()));
    const QImage picture = about->grab().toImage();
    for (const char* name : {"lblTitle", "lblVersion", "lblDescription", "lblDisclaimer", "Label1"})
        EXPECT_TRUE(screen::ShowsText(picture, about, about->findChild<QLabel*>(name))) << name;
    // Right-aligned: the label's ink ends in the column of the OK button.
    const QRect okColumn(ok->x(), label1->y(), ok->width(), label1->height());
    EXPECT_GT(screen::InkPixels(picture, okColumn), 8);

    QTest::keyClick(about, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(about.isNull());

    about = frm_About::Open(*ts.station);
    QTest::keyClick(about, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(about.isNull());
}

TEST(AboutWindow, IconAndLabelScaleProbeOnesDemonstrationValues) {
    TempStation ts;
    float& factor = ts.station->cycle.DemoFactor[1];
    frm_About* about = frm_About::Open(*ts.station);
    const struct {
        float before;
        const char* control;
        int clicks;
        float after;
    } cases[] = {
        {1, "picIcon", 3, 1000},
        {1000, "Label1", 1, 100},
        {1, "Label1", 2, 1},
        {5, "Label1", 1, 1},
        {1e37f, "picIcon", 1, 1e38f},
        {1e38f, "picIcon", 1, 1e38f},  // a click that would pass 1E+38 changes nothing
    };
    for (const auto& c : cases) {
        factor = c.before;
        for (int i = 0; i < c.clicks; ++i) Click(about, c.control);
        EXPECT_FLOAT_EQ(factor, c.after) << c.control << " from " << c.before;
    }
    // The next demonstration value of probe 1 follows the factor: 1 to 101 times it.
    factor = 1;
    for (int i = 0; i < 3; ++i) Click(about, "picIcon");
    std::mt19937 random(7);
    for (int i = 0; i < 20; ++i) {
        const DemoReading r = MakeDemoReading(random, factor, 1, false);
        EXPECT_GE(r.value, 1000.0f);
        EXPECT_LE(r.value, 101000.0f);
    }
    about->close();
    // The window goes before its station does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(SplashWindow, ShowsItsTextsAndClosesByItself) {
    QPointer<frm_Splash> splash = new frm_Splash();
    splash->show();
    EXPECT_EQ(LabelText(splash, "lblProductName"), "ZOLT");
    EXPECT_EQ(LabelText(splash, "lblVersion"), QStringLiteral("Verze: ") + programinfo::Version());
    EXPECT_EQ(LabelText(splash, "lblCompany"), programinfo::Maker());
    EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(splash->F_Timer1()->interval(), 5000);
    EXPECT_TRUE(splash->F_Timer1()->isActive());
    SaveScreen(splash, QStringLiteral("frm_Splash"));
    EXPECT_EQ(screen::NotShown(splash, {"lblProductName", "lblVersion", "lblCompany"}), QStringList());
    // Stepped rather than waited: the timer's interval is shortened.
    splash->F_Timer1()->start(20);
    EXPECT_TRUE(RunEventsPatiently([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return splash.isNull();
    }));
}

// Without the manual the station sounds two short tones, a high one and then a low one,
// through the alarm's sound output; without a sound device it stays silent. With the manual
// the manual opens and nothing sounds.
TEST(HelpFile, OpensTheManualOrSoundsTwoTones) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    struct Case {
        const char* name;
        bool soundDevice;
        const char* manual;  // the help file's name in the station folder, if there is one
        QList<QList<Tone>> tones;
    };
    const QList<Tone> twoTones = {{200, 100}, {100, 100}};
    const Case cases[] = {
        {"no manual", true, nullptr, {twoTones}},
        {"no manual, no sound device", false, nullptr, {}},
        {"the manual", true, "MANUAL.chm", {}},
        {"the manual brought over in capitals", true, "MANUAL.CHM", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempStation ts;
        if (c.manual) ts.WriteFile(c.manual, "manual");
        ts.station->HasSoundDevice = c.soundDevice;
        MDI_hlavni window(*ts.station, [](int) {});
        ToneRecorder player;
        ts.station->alarmSound = &player;
        catcher.opened.clear();
        for (const char* item : {"m61", "Toolbar1_help"}) {
            SCOPED_TRACE(item);
            player.tones.clear();
            QAction* help = window.findChild<QAction*>(QString::fromLatin1(item));
            ASSERT_NE(help, nullptr);
            help->trigger();
            EXPECT_EQ(player.tones, c.tones);
            EXPECT_EQ(player.files, QStringList());
        }
        if (c.manual)
            EXPECT_EQ(catcher.opened, QList<QUrl>(2, QUrl::fromLocalFile(ts.File(c.manual))));
        else
            EXPECT_TRUE(catcher.opened.isEmpty());
        ts.station->alarmSound = nullptr;
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

#include "information_windows_gui_test.moc"

/*
 * Builds the About dialog at fixed, twip-based positions and keeps one such window per station.
 * Open looks for a shown window of the same station before it makes a new, self-deleting one. The
 * icon and the maker's label are watched by eventFilter, whose mouse releases change the station's
 * DemoFactor[1] value through programinfo.
 */
#include "shell/ui/frm_About.h"
#include "shell/ProgramInfo.h"
#include "shell/Station.h"
#include "shell/ui/FormTracking.h"
#include "shell/ui/ProgramPictures.h"
#include "shell/ui/Twips.h"
#include <QFrame>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <cmath>

using twips::RoundedPx;

namespace {
QLabel* Text(QWidget* parent, const char* name, const QString& text, QRect place) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    // The place is given in twips and rounded to the nearest pixel: QRect(1050, 240, 4400, 480)
    // gives 70, 16, 293, 32.
    label->setGeometry(twips::RoundedRect(place.x(), place.y(), place.width(), place.height()));
    return label;
}

// Uses the primary screen's whole geometry, not the parent's screen. With no screen the window
// stays where it is.
void CentreOnPrimaryScreen(QWidget* window) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        window->move(area.x() + (area.width() - window->width()) / 2,
                     area.y() + (area.height() - window->height()) / 2);
    }
}
}  // namespace

frm_About::frm_About(Station& station, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      station_(station) {
    setObjectName(QStringLiteral("frm_About"));
    setWindowTitle(QStringLiteral("O programu ") + programinfo::Title());
    // 5730 x 3750 twips give 382 x 250 pixels.
    setFixedSize(RoundedPx(5730), RoundedPx(3750));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    picIcon_ = new QLabel(this);
    picIcon_->setObjectName(QStringLiteral("picIcon"));
    picIcon_->setPixmap(ProgramIcon(32));
    // The position is in twips, but the size is 32 pixels to match the pixmap.
    picIcon_->setGeometry(RoundedPx(240), RoundedPx(240), 32, 32);
    picIcon_->setCursor(Qt::PointingHandCursor);
    picIcon_->installEventFilter(this);

    QLabel* title = Text(this, "lblTitle", programinfo::Title(), QRect(1050, 240, 4400, 480));
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    title->setFont(big);
    Text(this, "lblVersion", QStringLiteral("Verze ") + programinfo::Version(),
         QRect(1050, 780, 4400, 300));
    Text(this, "lblDescription", programinfo::Description(), QRect(1050, 1150, 4400, 800));
    for (int i = 0; i < 2; ++i) {
        auto* line = new QFrame(this);
        line->setObjectName(QStringLiteral("Line1(%1)").arg(i));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(i == 0 ? QFrame::Sunken : QFrame::Plain);
        // The two lines sit one pixel apart, at y 136 and 137, each 2 pixels high and 366 wide.
        line->setGeometry(RoundedPx(120), RoundedPx(2040) + i, RoundedPx(5490), 2);
        line->setVisible(i == 0);  // a sunken frame already draws the etched pair
    }
    // The maker's line stands above the buttons, ending where the OK button ends.
    label1_ = Text(this, "Label1", programinfo::Maker(), QRect(240, 2160, 5265, 300));
    // Unlike the helper's default, this text stays on one line within its 20-pixel height.
    label1_->setWordWrap(false);
    label1_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QLabel* disclaimer =
        Text(this, "lblDisclaimer", programinfo::Disclaimer(), QRect(240, 2520, 3800, 1100));
    QFont small = disclaimer->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    disclaimer->setFont(small);
    label1_->installEventFilter(this);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setGeometry(RoundedPx(4245), RoundedPx(2625), RoundedPx(1260), RoundedPx(375));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    // Enter presses the default button; QDialog's Esc rejects, which closes as OK does.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    TrackForm(station_, this);
}

frm_About* frm_About::Open(Station& station, QWidget* parent) {
    // One window per station: a second opening brings the same one back.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* open = qobject_cast<frm_About*>(w);
        // A window of another station is passed over, and so is a hidden one, such as one closed
        // but not yet deleted; in either case a new window is made.
        if (open && &open->station_ == &station && !open->isHidden()) {
            open->raise();
            open->activateWindow();
            return open;
        }
    }
    auto* window = new frm_About(station, parent);
    // Closing deletes the window, so the next Open builds a fresh one.
    window->setAttribute(Qt::WA_DeleteOnClose);
    CentreOnPrimaryScreen(window);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

bool frm_About::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        // The factor is changed in place through the reference. The two labels are checked
        // separately, and any other object or event leaves the factor alone.
        float& factor = station_.cycle.DemoFactor[1];
        if (watched == picIcon_) factor = programinfo::DemoFactorAfterIconClick(factor);
        if (watched == label1_) factor = programinfo::DemoFactorAfterLabelClick(factor);
    }
    // Returns the base class's answer, so this filter itself never consumes the release.
    return QDialog::eventFilter(watched, event);
}

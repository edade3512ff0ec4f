#include "shell/ui/MDI_hlavni.h"
#include "shell/Station.h"
#include "shell/ui/Twips.h"
#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

// The status bar's seven panels and the warning banner, each drawn from the station's status.

namespace {
// The banner's height for one line of its text (495 twips), and how many such heights a
// long text may take.
constexpr int BannerLineHeight = 495 / twips::PerPixel;
constexpr int BannerLinesShown = 4;
}  // namespace

void MDI_hlavni::BuildBanner() {
    banner_ = new QWidget(this);
    banner_->setObjectName(QStringLiteral("Varovani"));
    banner_->setAutoFillBackground(true);
    QPalette pal = banner_->palette();
    pal.setColor(QPalette::Window, Qt::white);
    banner_->setPalette(pal);
    // One line high; a longer text wraps within the window's width, the banner growing to
    // show it up to a bound, so that no text ever sets the main window's width.
    banner_->setMinimumHeight(BannerLineHeight);
    banner_->setMaximumHeight(BannerLinesShown * BannerLineHeight);
    bannerText_ = new QLabel(QStringLiteral("Ok!"), banner_);
    bannerText_->setObjectName(QStringLiteral("Varo"));
    bannerText_->setAlignment(Qt::AlignCenter);
    bannerText_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bannerText_->setWordWrap(true);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(13.5);
    font.setBold(true);
    bannerText_->setFont(font);
    bannerText_->setStyleSheet(QStringLiteral("color: red; background: transparent;"));
    auto* layout = new QVBoxLayout(banner_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bannerText_);
    banner_->hide();
}

void MDI_hlavni::BuildStatusBar() {
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    StatusModel& status = station_.status;
    status.SetPanelText(5, QStringLiteral("NET ON"));
    status.SetPanelText(6, QStringLiteral("NET OFF"));
    status.SetPanelText(7, QStringLiteral("HUR"));
    status.SetPanelVisible(7, false);
    const QHash<int, QString> tips{
        {5, QStringLiteral("Data úspěšně kopírována do Archivu .")},
        {6, QStringLiteral("Nastala chyba při pokusu kopírovat data do NET archivu !")},
        {7, QStringLiteral("posílání dat do QN-HUR20")}};
    for (int p = 1; p <= StatusModel::PanelCount; ++p) {
        auto* label = new QLabel(statusBar());
        label->setObjectName(QStringLiteral("StatusBar1_%1").arg(p));
        label->setToolTip(tips.value(p));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setMinimumWidth(p == 1 ? 300 : 60);
        // The messages panel shows what fits: a long message must not widen the window.
        if (p == 1) label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
        if (p == 1)
            statusBar()->addWidget(label, 1);
        else
            statusBar()->addPermanentWidget(label);
        panels_[size_t(p)] = label;
        RenderPanel(p);
    }
}

void MDI_hlavni::RenderPanel(int panel) {
    if (panel < 1 || panel > StatusModel::PanelCount || !panels_[size_t(panel)]) return;
    QLabel* label = panels_[size_t(panel)];
    label->setText(station_.status.PanelText(panel));
    label->setVisible(station_.status.PanelVisible(panel));
}

void MDI_hlavni::RenderWarning() {
    const bool visible = station_.status.WarningVisible();
    if (visible) bannerText_->setText(station_.status.WarningText());
    banner_->setVisible(visible);
}

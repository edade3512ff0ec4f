/*
 * Makes a self-deleting tool window that loads pages in a web view, sized in twips rounded to
 * pixels by the local Px. The toolbar actions are found by object name and wired to the view. The
 * view's load signals drive the caption, and LayOut places every part again on each resize.
 */
#include "shell/ui/frm_Browser.h"
#include <QAction>
#include <QCoreApplication>
#include <QComboBox>
#include <QLabel>
#include <QStyle>
#include <QToolBar>
#include <QWebEngineHistory>
#include <QWebEngineView>
#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace {
constexpr double TwipsPerPixel = 15;
int Px(double twips) { return int(std::lround(twips / TwipsPerPixel)); }
}  // namespace

frm_Browser::frm_Browser(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName(QStringLiteral("frm_Browser"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(Px(9600), Px(7200));

    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("tbToolBar"));
    struct Button {
        const char* key;
        const char* tip;
        QStyle::StandardPixmap icon;
    };
    const Button buttons[] = {{"Back", "Zpět", QStyle::SP_ArrowBack},
                              {"Forward", "Dopředu", QStyle::SP_ArrowForward},
                              {"Stop", "Stop", QStyle::SP_BrowserStop},
                              {"Refresh", "Znovunačtení", QStyle::SP_BrowserReload},
                              {"Home", "Domu", QStyle::SP_DirHomeIcon}};
    for (const Button& b : buttons) {
        // The action text stays empty, so the bar shows only the icon. The Czech text becomes the
        // tool tip, and the key becomes the object name that the lookup below relies on.
        QAction* action = toolbar_->addAction(style()->standardIcon(b.icon), QString());
        action->setObjectName(QString::fromLatin1(b.key));
        action->setToolTip(QString::fromUtf8(b.tip));
    }

    picAddress_ = new QWidget(this);
    picAddress_->setObjectName(QStringLiteral("picAddress"));
    lblAddress_ = new QLabel(QStringLiteral("&Address:"), picAddress_);
    lblAddress_->setObjectName(QStringLiteral("lblAddress"));
    address_ = new QComboBox(picAddress_);
    address_->setObjectName(QStringLiteral("cboAddress"));
    address_->setEditable(true);
    // Text entered with Enter goes to the top of the list; by the combo box's default a duplicate
    // is not added twice.
    address_->setInsertPolicy(QComboBox::InsertAtTop);
    lblAddress_->setBuddy(address_);
    view_ = new QWebEngineView(this);
    view_->setObjectName(QStringLiteral("brwWebBrowser"));

    // Enter in the box and a choice from its list both activate the text: one load each.
    connect(address_, &QComboBox::textActivated, this, &frm_Browser::Navigate);
    connect(view_, &QWebEngineView::loadStarted, this,
            [this] { setWindowTitle(QStringLiteral("Working...")); });
    connect(view_, &QWebEngineView::loadFinished, this, &frm_Browser::ShowLocationName);
    // While a load runs, title changes leave "Working..." in the caption; loadFinished then puts
    // the page's name in.
    connect(view_, &QWebEngineView::titleChanged, this, [this] {
        if (windowTitle() != QLatin1String("Working...")) ShowLocationName();
    });
    // A key missing from buttons gives a null action, and its connect below then does nothing.
    const auto action = [this](const char* key) {
        return toolbar_->findChild<QAction*>(QString::fromLatin1(key));
    };
    connect(action("Back"), &QAction::triggered, view_, &QWebEngineView::back);
    connect(action("Forward"), &QAction::triggered, view_, &QWebEngineView::forward);
    connect(action("Refresh"), &QAction::triggered, view_, &QWebEngineView::reload);
    connect(action("Home"), &QAction::triggered, this, [this] { view_->load(HomePage()); });
    // The caption is set from the page at once rather than left to a load signal.
    connect(action("Stop"), &QAction::triggered, this, [this] {
        view_->stop();
        ShowLocationName();
    });
    LayOut();
}

void frm_Browser::PrepareEngine() {
    // The engine shares its drawing contexts with the window's.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The attribute above is set for every user; the sandbox is switched off only when the
    // effective user is root.
    if (::geteuid() != 0) return;
    std::fprintf(stderr, "zolt-browser: running as root, the web engine runs without its sandbox\n");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

QUrl frm_Browser::HomePage() { return QUrl(QStringLiteral("about:blank")); }

void frm_Browser::Navigate(const QString& address) {
    // fromUserInput turns a bare name such as example.org into a web address. A blank entry gives
    // an invalid URL, so nothing loads and the caption does not change.
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    if (!url.isValid()) return;
    setWindowTitle(QStringLiteral("Working..."));
    view_->load(url);
}

// The page's location name: its title, else its address.
void frm_Browser::ShowLocationName() {
    const QString title = view_->title();
    setWindowTitle(title.isEmpty() ? view_->url().toString() : title);
}

void frm_Browser::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

// The address box and the page take the inner width less 100 twips; the page the height
// under the address panel less 100 twips.
void frm_Browser::LayOut() {
    const int top = toolbar_->sizeHint().height();
    toolbar_->setGeometry(0, 0, width(), top);
    picAddress_->setGeometry(0, top, width(), Px(675));
    const QSize label = lblAddress_->sizeHint();
    // The label sits at 3, 2 (50 and 30 twips), and the box starts one pixel (15 twips) below the
    // label.
    lblAddress_->setGeometry(Px(50), Px(30), label.width(), label.height());
    address_->setGeometry(Px(50), lblAddress_->geometry().bottom() + 1 + Px(15),
                          std::max(0, width() - Px(100)), address_->sizeHint().height());
    // With a 30-pixel toolbar in a 640 x 480 window, the page starts at 75 and is 633 wide (640 −
    // 7) and 398 high (480 − 75 − 7).
    const int pageTop = top + Px(675);
    view_->setGeometry(Px(50), pageTop, std::max(0, width() - Px(100)),
                       std::abs(height() - pageTop - Px(100)));
}

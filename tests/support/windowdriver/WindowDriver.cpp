// Preloaded into the station under test (and so into every program it starts), this library
// does what an operator at the screen would do, when the test asks for it:
//
//   ZOLT_DRIVER_PRESS=FILE    when FILE appears, it is removed and the button named in it
//                             (its objectName, e.g. "Command1(8)") is clicked, wherever it is;
//                             or the menu item of that name (e.g. "m115") is chosen; "Yes"
//                             answers the question on the screen with its Yes button;
//   ZOLT_DRIVER_REPORT=FILE   a line "browser <pid>" is appended once a browser window
//                             (objectName "frm_Browser") is shown, then "title <caption>" each
//                             time its caption settles after the page asked for is loaded;
//   ZOLT_DRIVER_PAGE=URL      the address typed into that browser's address box.
//
// It needs no help from the program: it finds the widgets by the names the program gives them.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <unistd.h>

namespace {

constexpr int PollMs = 100;

void Report(const QByteArray& line) {
    const QString path = qEnvironmentVariable("ZOLT_DRIVER_REPORT");
    if (path.isEmpty()) return;
    QFile file(path);
    if (file.open(QIODevice::Append)) file.write(line + '\n');
}

template <class T>
T* FindWidget(const QString& name) {
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == name)
            if (auto* found = qobject_cast<T*>(w)) return found;
    return nullptr;
}

// Chosen once this poll has returned: the item may ask a question, which a later poll answers.
bool ChooseMenuItem(const QString& name) {
    for (QWidget* w : QApplication::allWidgets())
        for (QAction* action : w->actions())
            if (action->objectName() == name) {
                QTimer::singleShot(0, action, &QAction::trigger);
                return true;
            }
    return false;
}

bool AnswerYes(const QString& name) {
    if (name != QLatin1String("Yes")) return false;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
                yes->click();
                return true;
            }
    return false;
}

void PressWhenAsked() {
    const QString path = qEnvironmentVariable("ZOLT_DRIVER_PRESS");
    if (path.isEmpty() || !QFile::exists(path)) return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    const QString name = QString::fromUtf8(file.readAll().trimmed());
    file.close();
    QFile::remove(path);
    if (QAbstractButton* button = FindWidget<QAbstractButton>(name)) button->click();
    else if (!ChooseMenuItem(name) && !AnswerYes(name)) Report("no button " + name.toUtf8());
}

// The browser window, once: asks for the page and reports each settled caption.
void DriveBrowser() {
    static QPointer<QWidget> driven;
    if (driven) return;
    QWidget* browser = FindWidget<QWidget>(QStringLiteral("frm_Browser"));
    if (!browser || !browser->isVisible()) return;
    driven = browser;
    Report("browser " + QByteArray::number(::getpid()));
    const QString page = qEnvironmentVariable("ZOLT_DRIVER_PAGE");
    auto* box = browser->findChild<QComboBox*>(QStringLiteral("cboAddress"));
    if (page.isEmpty() || !box || !box->lineEdit()) return;
    QTest::keyClicks(box->lineEdit(), page);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    auto* watch = new QTimer(browser);
    QObject::connect(watch, &QTimer::timeout, browser, [browser, last = QString()]() mutable {
        const QString title = browser->windowTitle();
        if (title == last || title == QLatin1String("Working...") || title.isEmpty()) return;
        last = title;
        Report("title " + title.toUtf8());
    });
    watch->start(PollMs);
}

void StartPolling() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;  // no windows here
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, qApp, [] {
        PressWhenAsked();
        DriveBrowser();
    });
    timer->start(PollMs);
}

// Runs while the program's application object is being made; the polls begin in its loop.
void Install() {
    QMetaObject::invokeMethod(QCoreApplication::instance(), StartPolling, Qt::QueuedConnection);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(Install)

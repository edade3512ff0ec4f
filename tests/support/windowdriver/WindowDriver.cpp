// Preloaded into the station under test (and so into every program it starts), this library
// does what an operator at the screen would do, when the test asks for it:
//
//   ZOLT_DRIVER_PRESS=FILE    when FILE appears, it is removed and the button named in it
//                             (its objectName, e.g. "Command1(8)") is clicked, wherever it is
//                             ("frm_Kom/Check1": the one inside the window of that name, where
//                             several windows name a button alike);
//                             or the menu item of that name (e.g. "m115") is chosen; "Yes"
//                             answers the question on the screen with its Yes button; a line
//                             "<name>=<text>" types the text into the box of that name, or
//                             ticks the check box of that name ("1") or clears it ("0"), or
//                             with "<list>:<row>" for the name the box of that row (from 0)
//                             of the list box of that name; the
//                             lines of the file are done in their order; the file is taken
//                             the moment it is seen, so it is written beside and renamed in;
//   ZOLT_DRIVER_REPORT=FILE   for each button, menu item or "Yes" asked for, a line "pressed
//                             <name>" (found, enabled and pressed), "disabled <name>" (found
//                             but not enabled, so not pressed: an operator's click there does
//                             nothing) or "no button <name>" (not there); a line "browser
//                             <pid>" is appended once a browser window
//                             (objectName "frm_Browser") is shown, then "title <caption>" each
//                             time its caption settles after the page asked for is loaded;
//   ZOLT_DRIVER_PAGE=URL      the address typed into that browser's address box;
//   ZOLT_DRIVER_CHILDREN=FILE what the main window shows, rewritten whole (beside, then
//                             renamed) whenever it changes, one thing a line, places in pixels
//                             of the main window:
//                             "<name> <state> <x> <y> <w> <h> <form w> <form h> <close x> <close y>
//                             <maximise x> <maximise y> <minimise x> <minimise y>" a shown child
//                             window (state normal, maximised or minimised; the middles of its
//                             close, maximise and minimise boxes, -1 -1 without one);
//                             "restore <x> <y>" where a maximised child's restore box is;
//                             "button <form> <name> <x> <y> <w> <h>" each named button shown in
//                             a child window that is not minimised;
//                             "area|hscroll|vscroll <x> <y> <w> <h>" the part of the MDI area a
//                             child window is seen in and its scroll bars, each while shown;
//                             "banner <x> <y> <w> <h> <text>" the warning banner while shown;
//                             "seen <text>" each text the banner has shown since the start, in
//                             turn (a banner shown for seconds is over before a busy test looks);
//                             "focus <name> <cursor> <text>" the widget with the keyboard focus,
//                             with a line edit's cursor position and text;
//                             "item <name> <1|0>" each named menu item of the main window's
//                             menus and pop-ups, and whether it can be chosen now (it and
//                             every menu it lies in enabled);
//                             "ticked <name>" each named menu item that shows a tick;
//                             "minimised <name>" each time a window of its own (objectName) was
//                             minimised since the start, in turn (it may be back at once);
//                             "menu <name>" each menu dropped down now (its objectName, "-"
//                             for a menu without one);
//                             "text <window> <name> <text>" each named text box (QPlainTextEdit)
//                             shown in a window named in ZOLT_DRIVER_TEXTS, with its window's
//                             objectName, its lines joined by "\n" and a backslash written "\\";
//   ZOLT_DRIVER_TEXTS=NAMES   the windows (objectNames, comma-separated) whose text boxes the
//                             report above shows: only those, as a box's whole text is read at
//                             every poll.
//
// It needs no help from the program: it finds the widgets by the names the program gives them.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QScrollBar>
#include <QStyle>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <unistd.h>

#include "../TitleBar.h"

namespace {

constexpr int PollMs = 100;

void Report(const QByteArray& line) {
    const QString path = qEnvironmentVariable("ZOLT_DRIVER_REPORT");
    if (path.isEmpty()) return;
    QFile file(path);
    if (file.open(QIODevice::Append)) file.write(line + '\n');
}

// The widget of that name in the modal window on the screen first: several forms name their
// controls alike (Text1, Command1(1)).
template <class T>
T* FindWidget(const QString& name) {
    if (QWidget* modal = QApplication::activeModalWidget())
        for (T* found : modal->findChildren<T*>(name)) return found;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == name)
            if (auto* found = qobject_cast<T*>(w)) return found;
    return nullptr;
}

// What came of a press.
enum class Pressed { Done, Disabled, Missing };

// Chosen once this poll has returned: the item may ask a question, which a later poll answers.
Pressed ChooseMenuItem(const QString& name) {
    for (QWidget* w : QApplication::allWidgets())
        for (QAction* action : w->actions())
            if (action->objectName() == name) {
                if (!action->isEnabled()) return Pressed::Disabled;
                QTimer::singleShot(0, action, &QAction::trigger);
                return Pressed::Done;
            }
    return Pressed::Missing;
}

QAbstractButton* FindButton(const QString& name) {
    const qsizetype slash = name.indexOf(u'/');
    if (slash < 0) return FindWidget<QAbstractButton>(name);
    QWidget* window = FindWidget<QWidget>(name.left(slash));
    return window ? window->findChild<QAbstractButton*>(name.mid(slash + 1)) : nullptr;
}

QAbstractButton* YesOnTheScreen() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            if (QAbstractButton* yes = box->button(QMessageBox::Yes)) return yes;
    return nullptr;
}

// A click on a disabled button does nothing, as an operator's does: said so, not pressed.
Pressed Click(QAbstractButton* button) {
    if (!button->isEnabled()) return Pressed::Disabled;
    button->click();
    return Pressed::Done;
}

// "<name>=<text>": the box's text, the check box's state, or the state of a list row's box.
bool Fill(const QString& step) {
    const qsizetype equals = step.indexOf(u'=');
    if (equals < 0) return false;
    const QString name = step.left(equals), text = step.mid(equals + 1);
    const Qt::CheckState state = text == QLatin1String("1") ? Qt::Checked : Qt::Unchecked;
    if (const qsizetype colon = name.lastIndexOf(u':'); colon > 0)
        if (auto* list = FindWidget<QListWidget>(name.left(colon)))
            if (QListWidgetItem* item = list->item(name.mid(colon + 1).toInt())) {
                item->setCheckState(state);
                return true;
            }
    if (auto* box = FindWidget<QLineEdit>(name)) {
        box->setText(text);
        return true;
    }
    if (auto* check = FindWidget<QAbstractButton>(name); check && check->isCheckable()) {
        check->setChecked(state == Qt::Checked);
        return true;
    }
    Report("no box " + name.toUtf8());
    return true;
}

Pressed PressNamed(const QString& name) {
    if (QAbstractButton* button = FindButton(name)) return Click(button);
    if (name == QLatin1String("Yes"))
        if (QAbstractButton* yes = YesOnTheScreen()) return Click(yes);
    return ChooseMenuItem(name);
}

void Press(const QString& name) {
    static const char* const said[] = {"pressed ", "disabled ", "no button "};
    Report(said[int(PressNamed(name))] + name.toUtf8());
}

// The modal window on the screen closed as its close box would, said with its kind: a dialog
// that holds its own event loop (a file dialog) is left only so.
void Dismiss() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
        Report("no modal window");
        return;
    }
    Report("dismissed " + QByteArray(modal->metaObject()->className()));
    modal->close();
}

// A step of the test: "<name>=<text>" fills, "later:<name>" presses once this poll has
// returned (a button whose window runs an event loop of its own would hold the driver's polls
// inside the click), "dismiss" closes the modal window, anything else is pressed now.
void Step(const QString& step) {
    if (Fill(step)) return;
    if (step == QLatin1String("dismiss")) return Dismiss();
    if (step.startsWith(QLatin1String("later:"))) {
        QTimer::singleShot(0, qApp, [name = step.mid(6)] { Press(name); });
        return;
    }
    Press(step);
}

void PressWhenAsked() {
    const QString path = qEnvironmentVariable("ZOLT_DRIVER_PRESS");
    if (path.isEmpty() || !QFile::exists(path)) return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    const QStringList steps = QString::fromUtf8(file.readAll().trimmed()).split(u'\n', Qt::SkipEmptyParts);
    file.close();
    QFile::remove(path);
    for (const QString& step : steps) Step(step.trimmed());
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

QByteArray StateOf(const QMdiSubWindow* sub) {
    if (sub->isMinimized()) return "minimised";
    return sub->isMaximized() ? "maximised" : "normal";
}

QByteArray Numbers(std::initializer_list<int> values) {
    QByteArray line;
    for (int v : values) line += ' ' + QByteArray::number(v);
    return line;
}

// A maximised child's boxes stand at the right of the main window's menu bar: the restore box
// left of the close box (and right of a minimise box where the child has one).
QByteArray RestoreBoxLine(QMdiSubWindow* sub) {
    QWidget* main = sub->window();
    auto* bar = main->findChild<QMenuBar*>();
    QWidget* boxes = bar ? bar->cornerWidget(Qt::TopRightCorner) : nullptr;
    if (!boxes || !boxes->isVisible()) return {};
    QStyleOptionComplex option;
    option.initFrom(boxes);
    option.subControls = QStyle::SC_MdiNormalButton | QStyle::SC_MdiCloseButton;
    if (sub->windowFlags() & Qt::WindowMinimizeButtonHint) option.subControls |= QStyle::SC_MdiMinButton;
    const QRect box = boxes->style()->subControlRect(QStyle::CC_MdiControls, &option, QStyle::SC_MdiNormalButton, boxes);
    const QPoint at = boxes->mapTo(main, box.center());
    return "restore" + Numbers({at.x(), at.y()}) + '\n';
}

// The middle of a title bar's box in the main window's pixels; -1 -1 without one.
QPoint BoxMiddle(QMdiSubWindow* sub, QWidget* top, QStyle::SubControl which) {
    const QRect box = TitleBarBox(sub, which);
    return box.isEmpty() ? QPoint(-1, -1) : sub->mapTo(top, box.center());
}

// "<what> <x> <y> <w> <h>" of a shown widget, in the pixels of `top`.
QByteArray PlaceLine(const QByteArray& what, const QWidget* w, QWidget* top) {
    if (!w || !w->isVisible()) return {};
    const QPoint at = w->mapTo(top, QPoint(0, 0));
    return what + Numbers({at.x(), at.y(), w->width(), w->height()}) + '\n';
}

QByteArray ButtonLines(QMdiSubWindow* sub, const QString& form, QWidget* top) {
    QByteArray lines;
    if (sub->isMinimized() || !sub->widget()) return lines;
    for (QAbstractButton* button : sub->widget()->findChildren<QAbstractButton*>())
        if (!button->objectName().isEmpty() && button->isVisible())
            lines += PlaceLine("button " + form.toUtf8() + ' ' + button->objectName().toUtf8(), button, top);
    return lines;
}

QByteArray ChildLines(QMdiSubWindow* sub, QWidget* top) {
    const QString name = sub->widget() && !sub->widget()->objectName().isEmpty() ? sub->widget()->objectName()
                                                                                  : sub->objectName();
    const QPoint at = sub->mapTo(top, QPoint(0, 0));
    const QPoint closeAt = BoxMiddle(sub, top, QStyle::SC_TitleBarCloseButton);
    const QPoint maxAt = BoxMiddle(sub, top, QStyle::SC_TitleBarMaxButton);
    const QPoint minAt = BoxMiddle(sub, top, QStyle::SC_TitleBarMinButton);
    const QSize form = sub->widget() ? sub->widget()->size() : QSize();
    QByteArray lines = name.toUtf8() + ' ' + StateOf(sub) +
                       Numbers({at.x(), at.y(), sub->width(), sub->height(), form.width(), form.height(),
                                closeAt.x(), closeAt.y(), maxAt.x(), maxAt.y(), minAt.x(), minAt.y()}) +
                       '\n';
    if (sub->isMaximized()) lines += RestoreBoxLine(sub);
    return lines + ButtonLines(sub, name, top);
}

QByteArray BannerLine(QWidget* top) {
    const QByteArray place = PlaceLine("banner", top->findChild<QWidget*>(QStringLiteral("Varovani")), top);
    const auto* text = top->findChild<QLabel*>(QStringLiteral("Varo"));
    return place.isEmpty() || !text ? place : place.chopped(1) + ' ' + text->text().toUtf8() + '\n';
}

QByteArray FocusLine() {
    const QWidget* focus = QApplication::focusWidget();
    if (!focus) return {};
    const auto* box = qobject_cast<const QLineEdit*>(focus);
    return "focus " + focus->objectName().toUtf8() + ' ' + QByteArray::number(box ? box->cursorPosition() : -1) +
           ' ' + (box ? box->text().toUtf8() : QByteArray()) + '\n';
}

QByteArray Escaped(const QString& text) {
    return text.toUtf8().replace('\\', "\\\\").replace('\n', "\\n");
}

// Each showing of the banner seen at a poll since the start, its text a line, the latest last.
QByteArray SeenBannerLines(QWidget* top) {
    static QByteArray seen;
    static QString showing;  // empty while the banner is hidden
    const QWidget* banner = top->findChild<QWidget*>(QStringLiteral("Varovani"));
    const auto* text = top->findChild<QLabel*>(QStringLiteral("Varo"));
    const QString now = banner && text && banner->isVisible() ? text->text() : QString();
    if (!now.isEmpty() && now != showing) seen += "seen " + Escaped(now) + '\n';
    showing = now;
    return seen;
}

// What the text boxes of the windows asked for show: the texts the station's cycle writes.
QByteArray TextLines() {
    static const QStringList windows = qEnvironmentVariable("ZOLT_DRIVER_TEXTS").split(u',', Qt::SkipEmptyParts);
    QByteArray lines;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || !windows.contains(top->objectName())) continue;
        for (const QPlainTextEdit* box : top->findChildren<QPlainTextEdit*>())
            if (box->isVisible() && !box->objectName().isEmpty())
                lines += "text " + top->objectName().toUtf8() + ' ' + box->objectName().toUtf8() + ' ' +
                         Escaped(box->toPlainText()) + '\n';
    }
    return lines;
}

// Whether an item can be chosen: a disabled menu (the menu bar's menus locked while the station
// is busy) leaves its items out of reach, enabled or not.
bool Choosable(const QAction* action, const QMenu* menu) {
    if (!action->isEnabled()) return false;
    for (const QMenu* m = menu; m; m = qobject_cast<const QMenu*>(m->parentWidget()))
        if (!m->menuAction()->isEnabled()) return false;
    return true;
}

QByteArray ItemLines(QWidget* top) {
    QByteArray lines;
    for (const QMenu* menu : top->findChildren<QMenu*>())
        for (const QAction* action : menu->actions())
            if (!action->objectName().isEmpty() && !action->isSeparator() && !action->menu()) {
                lines += "item " + action->objectName().toUtf8() + (Choosable(action, menu) ? " 1\n" : " 0\n");
                if (action->isChecked()) lines += "ticked " + action->objectName().toUtf8() + '\n';
            }
    return lines;
}

// A menu the program drops down itself (as pausing the cycle does with "&Příkazy") must be
// seen before a key to close it can go.
QByteArray MenuLines() {
    QByteArray lines;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<QMenu*>(top) && top->isVisible())
            lines += "menu " + (top->objectName().isEmpty() ? QByteArray("-") : top->objectName().toUtf8()) + '\n';
    return lines;
}

// Every minimising of a window of its own, as the window manager or the program did it.
QByteArray& MinimisedLines() {
    static QByteArray lines;
    return lines;
}

class MinimisedWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange && watched->isWidgetType())
            if (auto* w = static_cast<QWidget*>(watched); w->isWindow() && w->isMinimized())
                MinimisedLines() += "minimised " + w->objectName().toUtf8() + '\n';
        return false;
    }
};

QByteArray ChildrenReport() {
    QByteArray report = TextLines() + MenuLines();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* area = top->isVisible() ? top->findChild<QMdiArea*>() : nullptr;
        if (!area) continue;
        report += PlaceLine("area", area->viewport(), top) + PlaceLine("hscroll", area->horizontalScrollBar(), top) +
                  PlaceLine("vscroll", area->verticalScrollBar(), top) +
                  BannerLine(top) + SeenBannerLines(top) + ItemLines(top);
        for (QMdiSubWindow* sub : area->subWindowList())
            if (sub->isVisible()) report += ChildLines(sub, top);
    }
    return report + MinimisedLines() + FocusLine();
}

void ReportChildren() {
    static QByteArray last;
    const QString path = qEnvironmentVariable("ZOLT_DRIVER_CHILDREN");
    if (path.isEmpty()) return;
    const QByteArray now = ChildrenReport();
    if (now == last && QFile::exists(path)) return;
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(now) == now.size() && file.commit()) last = now;
}

void StartPolling() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;  // no windows here
    qApp->installEventFilter(new MinimisedWatch(qApp));
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, qApp, [] {
        PressWhenAsked();
        DriveBrowser();
        ReportChildren();
    });
    timer->start(PollMs);
}

// Runs while the program's application object is being made; the polls begin in its loop.
void Install() {
    QMetaObject::invokeMethod(QCoreApplication::instance(), StartPolling, Qt::QueuedConnection);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(Install)

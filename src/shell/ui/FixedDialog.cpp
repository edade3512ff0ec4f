#include "shell/ui/FixedDialog.h"
#include "shell/ui/MyButton.h"
#include "shell/ui/Twips.h"
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>

namespace {
// Selects the box's text on focus, after the click that gave the focus placed the cursor.
class SelectAllOnFocus : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn)
            if (auto* box = qobject_cast<QLineEdit*>(watched))
                QTimer::singleShot(0, box, &QLineEdit::selectAll);
        return false;
    }
};

// Centres the window on its screen each time it is shown.
class CentreWhenShown : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QDialog*>(watched)) CentreOnScreen(*dialog);
        return false;
    }
};

// Offers no minimise box, and a window manager that minimises it anyway (its window list, a
// key of its own) gets it back at once: minimising a box that holds the station modal hides
// the main window with it, and the operator would find the station gone.
class NeverMinimised : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange)
            if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isMinimized())
                QTimer::singleShot(0, dialog, [dialog] { Unminimise(*dialog); });
        return false;
    }

private:
    static void Unminimise(QDialog& dialog) {
        QWidget* owner = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
        if (owner && owner->isMinimized()) owner->setWindowState(owner->windowState() & ~Qt::WindowMinimized);
        dialog.setWindowState(dialog.windowState() & ~Qt::WindowMinimized);
        dialog.show();
        dialog.activateWindow();
    }
};
}  // namespace

void SetUpFixedDialog(QDialog& dialog, const QString& name, const QString& caption,
                      int widthTwips, int heightTwips) {
    dialog.setObjectName(name);
    dialog.setWindowTitle(caption);
    dialog.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog.setModal(true);
    dialog.setAutoFillBackground(true);
    QPalette pal = dialog.palette();
    pal.setColor(QPalette::Window, Qt::white);
    dialog.setPalette(pal);
    dialog.setFixedSize(widthTwips / twips::PerPixel, heightTwips / twips::PerPixel);
    MyButton::PlaceDefaultSkin(&dialog);
    dialog.installEventFilter(new CentreWhenShown(&dialog));
    dialog.installEventFilter(new NeverMinimised(&dialog));
}

void ShowModalWithoutOwnLoop(QDialog& dialog) {
    dialog.setModal(true);
    dialog.setAttribute(Qt::WA_DeleteOnClose);
    dialog.show();
}

void CentreOnScreen(QDialog& dialog) {
    QScreen* screen = dialog.screen() ? dialog.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = dialog.frameGeometry();
    frame.moveCenter(screen->geometry().center());
    dialog.move(frame.topLeft());
}

QLineEdit* NewPasswordBox(QDialog& dialog, const QString& name, int maxLength) {
    auto* box = new QLineEdit(&dialog);
    box->setObjectName(name);
    box->setEchoMode(QLineEdit::Password);
    box->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    if (maxLength > 0) box->setMaxLength(maxLength);
    SelectWholeTextOnFocus(box);
    return box;
}

void SelectWholeTextOnFocus(QLineEdit* box) { box->installEventFilter(new SelectAllOnFocus(box)); }

MyButton* NewDialogButton(QDialog& dialog, const QString& name, const QString& caption,
                          const QRect& place) {
    auto* button = new MyButton(&dialog);
    button->setObjectName(name);
    button->setText(caption);
    button->setGeometry(place);
    return button;
}

/*
 * A password dialog that hands what is typed to its Login member and closes once Login accepts it
 * or the operator leaves. The constructor builds the password box, a drawn eye and two buttons. Ok
 * clicks and Return in the box go to Ok, and the close button goes to Close. An event filter on
 * the box and on the eye adds Escape as Close, and shows the typed text only while the left button
 * is held on the eye. Open allocates the dialog on the heap and hands it to
 * ShowModalWithoutOwnLoop.
 */
#include "shell/ui/frm_Login.h"
#include "shell/ui/FixedDialog.h"
#include "shell/ui/MyButton.h"
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace {
// An eye, drawn rather than shipped as a picture file.
QPixmap EyePicture() {
    // 22 by 16 pixels, the same size the label gets in the constructor; filled transparent so only
    // the drawn eye covers the dialog's background.
    QPixmap eye(22, 16);
    eye.fill(Qt::transparent);
    QPainter p(&eye);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x20, 0x30, 0x60), 1.5));
    p.setBrush(Qt::white);
    QPainterPath outline;
    outline.moveTo(1, 8);
    // The two quadratic curves meet at (1, 8) and (21, 8), the eye's corners; the control points
    // at y -3 and y 19 bend them into the upper and lower lid.
    outline.quadTo(11, -3, 21, 8);
    outline.quadTo(11, 19, 1, 8);
    p.drawPath(outline);
    p.setBrush(QColor(0x30, 0x60, 0xB0));
    // Iris and pupil are concentric at the lids' centre (11, 8), the pupil drawn last so it lies
    // on top.
    p.drawEllipse(QPointF(11, 8), 4, 4);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(11, 8), 1.6, 1.6);
    return eye;
}
}  // namespace

frm_Login::frm_Login(Station& station, std::function<void()> applyRights, QWidget* parent)
    : QDialog(parent), login_(station, std::move(applyRights)) {
    SetUpFixedDialog(*this, QStringLiteral("frm_Login"), QStringLiteral("Zadej heslo"), 4335, 1110);
    txtPassword_ = NewPasswordBox(*this, QStringLiteral("txtPassword"), 0);
    QFont font = txtPassword_->font();
    font.setPointSizeF(9.75);
    txtPassword_->setFont(font);
    txtPassword_->setGeometry(10, 24, 150, 26);
    // Installed on the box itself, so eventFilter sees Escape before the line edit handles it.
    txtPassword_->installEventFilter(this);

    image2_ = new QLabel(this);
    image2_->setObjectName(QStringLiteral("Image2"));
    image2_->setPixmap(EyePicture());
    image2_->setGeometry(166, 29, 22, 16);
    // QLabel has no click signal; presses on the eye reach the dialog only through this filter.
    image2_->installEventFilter(this);

    auto* ok = NewDialogButton(*this, QStringLiteral("Command1(0)"), QStringLiteral("&Ok"),
                          QRect(200, 8, 80, 24));
    auto* close = NewDialogButton(*this, QStringLiteral("Command1(1)"), QStringLiteral("&Zavřít"),
                          QRect(200, 40, 80, 24));
    connect(ok, &QAbstractButton::clicked, this, &frm_Login::Ok);
    connect(close, &QAbstractButton::clicked, this, &frm_Login::Close);
    connect(txtPassword_, &QLineEdit::returnPressed, this, &frm_Login::Ok);
    txtPassword_->setFocus();
}

void frm_Login::Open(Station& station, std::function<void()> applyRights, QWidget* parent) {
    ShowModalWithoutOwnLoop(*new frm_Login(station, std::move(applyRights), parent));
}

bool frm_Login::eventFilter(QObject* watched, QEvent* event) {
    // The event is cast to QKeyEvent only after its type is checked as KeyPress, thanks to the &&
    // short-circuit.
    if (watched == txtPassword_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        Close();
        // Returning true consumes Escape, so the box never handles it itself.
        return true;
    }
    // The eye's events are only observed, never consumed: after the echo mode is switched, the
    // call falls through to QDialog::eventFilter. Qt gives the release to the label that got the
    // press even when the pointer has left it, so the text is hidden again either way.
    if (watched == image2_) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The mouse pointer is read only after the type test proves a button event.
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
            txtPassword_->setEchoMode(QLineEdit::Normal);
        else if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
            txtPassword_->setEchoMode(QLineEdit::Password);
    }
    return QDialog::eventFilter(watched, event);
}

void frm_Login::Ok() {
    // A refused password leaves the dialog open, with focus back in the box for another try.
    if (login_.Submit(txtPassword_->text())) {
        accept();
        return;
    }
    txtPassword_->setFocus();
}

void frm_Login::Close() {
    // login_.Close runs before accept, while the dialog and its Login member still exist.
    login_.Close();
    accept();
}

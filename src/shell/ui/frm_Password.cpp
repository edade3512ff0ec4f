/*
 * A dialog for a new password. It shows the user's name and the old-password text in framed
 * labels, takes the new password twice, and passes both to its PasswordChange member. Ok closes
 * the dialog only when Apply returns true. Storno rejects the dialog without calling
 * PasswordChange at all.
 */
#include "shell/ui/frm_Password.h"
#include "shell/ui/FixedDialog.h"
#include "shell/ui/MyButton.h"
#include <QLabel>
#include <QLineEdit>

namespace {
// Framed, unlike the plain captions above them, and indented 4 pixels so the text clears the
// border.
QLabel* NewBorderedLabel(QDialog& dialog, const QString& name, const QString& text) {
    auto* label = new QLabel(text, &dialog);
    label->setObjectName(name);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setIndent(4);
    return label;
}
}  // namespace

frm_Password::frm_Password(Station& station, const QString& userName,
                           const QString& oldPasswordText, QWidget* parent)
    : QDialog(parent), change_(station, userName) {
    SetUpFixedDialog(*this, QStringLiteral("frm_Password"), QStringLiteral("Změna hesla"), 4380, 2655);
    (new QLabel(QStringLiteral("Uživatel"), this))->setGeometry(10, 6, 270, 16);
    // The object names Label2(0) and Label2(1) tell the two framed labels apart.
    NewBorderedLabel(*this, QStringLiteral("Label2(0)"), userName)->setGeometry(8, 22, 276, 22);
    (new QLabel(QStringLiteral("Původní heslio"), this))->setGeometry(10, 50, 270, 16);
    NewBorderedLabel(*this, QStringLiteral("Label2(1)"), oldPasswordText)->setGeometry(8, 66, 276, 22);
    (new QLabel(QStringLiteral("Nové heslo"), this))->setGeometry(10, 94, 270, 16);
    // Both boxes take at most PasswordChange::MaxLength characters, so neither can hold more than
    // Apply accepts.
    text1_ = NewPasswordBox(*this, QStringLiteral("Text1"), PasswordChange::MaxLength);
    text1_->setGeometry(8, 110, 134, 24);
    // Typed a second time, as nobody sees what was typed.
    text2_ = NewPasswordBox(*this, QStringLiteral("Text2"), PasswordChange::MaxLength);
    text2_->setGeometry(150, 110, 134, 24);
    text2_->setToolTip(QStringLiteral("Nové heslo znovu"));

    auto* ok = NewDialogButton(*this, QStringLiteral("Command1(0)"), QStringLiteral("&Ok"),
                          QRect(112, 144, 80, 24));
    auto* cancel = NewDialogButton(*this, QStringLiteral("Command1(1)"), QStringLiteral("&Storno"),
                          QRect(204, 144, 80, 24));
    connect(ok, &QAbstractButton::clicked, this, &frm_Password::Ok);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    // Focus starts in the first new-password box, since the name and old password are only shown.
    text1_->setFocus();
}

void frm_Password::Open(Station& station, const QString& userName,
                        const QString& oldPasswordText, QWidget* parent) {
    ShowModalWithoutOwnLoop(*new frm_Password(station, userName, oldPasswordText, parent));
}

void frm_Password::Ok() {
    // Whether the two entries agree and the password is taken is decided by Apply. On false the
    // dialog stays open with what was typed.
    if (change_.Apply(text1_->text(), text2_->text())) accept();
}

/*
 * Shows the station's user accounts. Choosing a user fills in that user's level and password,
 * read-only, and enables Změnit only where the account allows it. Změnit opens the password dialog
 * for the chosen user, and Ok saves the accounts through accounts_ and closes the dialog.
 */
#include "shell/ui/frm_LogMe.h"
#include "shell/Station.h"
#include "shell/ui/FixedDialog.h"
#include "shell/ui/MyButton.h"
#include "shell/ui/frm_Password.h"
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

frm_LogMe::frm_LogMe(Station& station, QWidget* parent)
    : QDialog(parent), station_(station), accounts_(station) {
    SetUpFixedDialog(*this, QStringLiteral("frm_LogMe"), QStringLiteral("Uživatel / Heslo"), 5190, 2415);
    auto* user = new QGroupBox(QStringLiteral("User"), this);
    user->setGeometry(8, 4, 190, 52);
    combo1_ = new QComboBox(user);
    combo1_->setObjectName(QStringLiteral("Combo1"));
    combo1_->setGeometry(8, 20, 174, 24);
    auto* passwordLabel = new QLabel(QStringLiteral("Password"), this);
    passwordLabel->setGeometry(10, 62, 186, 16);
    text1_ = new QLineEdit(this);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setReadOnly(true);
    text1_->setGeometry(8, 80, 190, 24);

    auto* level = new QGroupBox(QStringLiteral("Úroveň"), this);
    level->setGeometry(208, 4, 130, 100);
    // Option i stands for level i + 1.
    const char* levels[3] = {"Operátor", "Údržba", "Uživatel"};
    for (int i = 0; i < 3; ++i) {
        auto* option = new QRadioButton(QString::fromUtf8(levels[i]), level);
        option->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        option->setGeometry(10, 22 + 24 * i, 114, 20);
        option1_[size_t(i)] = option;
    }

    change_ = NewDialogButton(*this, QStringLiteral("Command2(1)"), QStringLiteral("&Změnit"),
                          QRect(166, 124, 80, 24));
    auto* ok = NewDialogButton(*this, QStringLiteral("Command2(3)"), QStringLiteral("&Ok"),
                          QRect(258, 124, 80, 24));

    combo1_->addItems(accounts_.Names());
    // Connected after the list is filled, so the index change made by addItems does not call
    // ShowChosenUser. setCurrentIndex(0) then changes nothing, hence the direct call below. With
    // no names the index stays −1, and the call runs with empty text.
    connect(combo1_, &QComboBox::currentIndexChanged, this, &frm_LogMe::ShowChosenUser);
    connect(change_, &QAbstractButton::clicked, this, &frm_LogMe::ChangePassword);
    connect(ok, &QAbstractButton::clicked, this, &frm_LogMe::Ok);
    combo1_->setCurrentIndex(0);
    ShowChosenUser();
}

void frm_LogMe::Open(Station& station, QWidget* parent) {
    ShowModalWithoutOwnLoop(*new frm_LogMe(station, parent));
}

void frm_LogMe::ShowChosenUser() {
    const UserAccounts::Choice choice = accounts_.Choose(combo1_->currentText());
    // The level is shown, never chosen here: only the user's own option is usable.
    for (int i = 0; i < 3; ++i) {
        QRadioButton* option = option1_[size_t(i)];
        const bool own = choice.level == i + 1;
        // An auto-exclusive button refuses to be unchecked while it is the checked one, so
        // exclusivity is off while the state is set. A level outside 1 to 3 leaves every option
        // unchecked and disabled.
        option->setAutoExclusive(false);
        option->setChecked(own);
        option->setAutoExclusive(true);
        option->setEnabled(own);
    }
    text1_->setText(choice.passwordText);
    change_->setEnabled(choice.canChange);
}

void frm_LogMe::ChangePassword() {
    frm_Password::Open(station_, combo1_->currentText(), text1_->text(), this);
}

void frm_LogMe::Ok() {
    // Save reports a problem as text, empty on success; the dialog closes either way, after the
    // warning.
    if (const QString problem = accounts_.Save(); !problem.isEmpty())
        station_.prompt.Tell(Prompt::Icon::Critical, QStringLiteral("Varování"), problem);
    accept();
}

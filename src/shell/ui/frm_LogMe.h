#pragma once
#include "shell/UserAccounts.h"
#include <QDialog>
#include <array>

class QComboBox;
class QLineEdit;
class QRadioButton;
class MyButton;
class Station;

// "Uživatel / Heslo": the users, the chosen user's level, "&Změnit" for a new password and
// "&Ok" that saves the users. The logic is UserAccounts'.
class frm_LogMe : public QDialog {
    Q_OBJECT
public:
    explicit frm_LogMe(Station& station, QWidget* parent = nullptr);
    // Shows the window modally, centred on the screen, and returns at once.
    static void Open(Station& station, QWidget* parent);

private:
    void ShowChosenUser();
    void ChangePassword();
    void Ok();

    Station& station_;
    UserAccounts accounts_;
    QComboBox* combo1_ = nullptr;
    QLineEdit* text1_ = nullptr;
    std::array<QRadioButton*, 3> option1_{};
    MyButton* change_ = nullptr;
};

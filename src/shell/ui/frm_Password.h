#pragma once
#include "shell/PasswordChange.h"
#include <QDialog>

class QLineEdit;
class Station;

// "Změna hesla": the user, the old password (never shown) and the new one typed twice.
// The logic is PasswordChange's.
class frm_Password : public QDialog {
    Q_OBJECT
public:
    frm_Password(Station& station, const QString& userName, const QString& oldPasswordText,
                 QWidget* parent = nullptr);
    // Shows the window modally over `parent` and returns at once.
    static void Open(Station& station, const QString& userName, const QString& oldPasswordText,
                     QWidget* parent);

private:
    void Ok();

    PasswordChange change_;
    QLineEdit* text1_ = nullptr;
    QLineEdit* text2_ = nullptr;
};

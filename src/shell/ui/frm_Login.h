#pragma once
#include "shell/Login.h"
#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class MyButton;
class Station;

// "Zadej heslo": the password box, the eye that shows the typed text while it is held
// down, "&Ok" and "&Zavřít". The login itself is Login's.
class frm_Login : public QDialog {
    Q_OBJECT
public:
    frm_Login(Station& station, std::function<void()> applyRights, QWidget* parent = nullptr);
    // Shows the window modally, centred on the screen, and returns at once; the login takes
    // effect when "&Ok" or "&Zavřít" is pressed.
    static void Open(Station& station, std::function<void()> applyRights, QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Ok();
    void Close();

    Login login_;
    QLineEdit* txtPassword_ = nullptr;
    QLabel* image2_ = nullptr;
};

#pragma once
#include "shell/MailForm.h"
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Station;

// "Nastavení odesílání E-mail": renders the e-mail controls of the station and writes the
// operator's edits back into them; the sending and the settings file are logic's. Controls
// are named for the tests that find them (txtServer, Text1, ddlAuthenticationType,
// txtUsername, txtPassword, txtPOPServer, chkSSL, txtMailFrom, txtSendTo, txtSendTo2,
// txtMessageSubject, txtMessageText, txtStatus, Check1, Command1..Command3).
class frm_mail : public QWidget {
    Q_OBJECT
public:
    explicit frm_mail(Station& station, QWidget* parent = nullptr);
    ~frm_mail() override;

    // The one window, created (and loaded) on first use, shown in the given state; a normal
    // window stands centred on the screen.
    static frm_mail* Open(Station& station, MailForm::WindowState state);
    static frm_mail* Find();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildControls();
    void Render();
    void RenderStatus();
    void CentreOnScreen();
    void WireEdits();

    Station& station_;
    QLineEdit* txtServer_ = nullptr;
    QLineEdit* text1_ = nullptr;
    QComboBox* ddlAuthenticationType_ = nullptr;
    QLineEdit* txtUsername_ = nullptr;
    QLineEdit* txtPassword_ = nullptr;
    QLineEdit* txtPOPServer_ = nullptr;
    QCheckBox* chkSSL_ = nullptr;
    QLineEdit* txtMailFrom_ = nullptr;
    QPlainTextEdit* txtSendTo_ = nullptr;
    QPlainTextEdit* txtSendTo2_ = nullptr;
    QLineEdit* txtMessageSubject_ = nullptr;
    QPlainTextEdit* txtMessageText_ = nullptr;
    QPlainTextEdit* txtStatus_ = nullptr;
    QCheckBox* check1_ = nullptr;
    bool rendering_ = false;
};

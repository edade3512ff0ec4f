/*
 * A single top-level window for the station's e-mail settings, working as a view over
 * station.mail. The MailForm's field c holds the state, and the widgets only mirror it. Render
 * copies every field into the widgets on construction and on each controlsChanged. The handlers
 * made in WireEdits write operator edits back into c, and rendering_ stops Render's own changes
 * from being written back. RenderStatus follows statusChanged. The constructor loads the form
 * before the first Render, closing unloads it and deletes the window, and Open reuses whatever
 * window Find locates among the top-level widgets.
 */
#include "shell/ui/frm_mail.h"
#include "shell/EmailSending.h"
#include "shell/EmailSettingsFile.h"
#include "shell/Station.h"
#include "shell/ui/FormTracking.h"
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Multi-line boxes show their breaks as the editor keeps them.
QString ForEditor(const QString& text) {
    // \r\n is replaced first; doing lone \r first would turn each \r\n into two breaks. For
    // example, "a\r\nb\rc" becomes "a\nb\nc".
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

void SetLine(QLineEdit* edit, const QString& text) {
    // Setting only on a difference avoids resetting the cursor of a box the operator is typing in
    // when Render runs after their edit.
    if (edit->text() != text) edit->setText(text);
}

void SetPlain(QPlainTextEdit* edit, const QString& text) {
    const QString shown = ForEditor(text);
    // Compared after ForEditor because the editor hands back \n breaks; comparing text that has
    // \r\n would always differ and reset the box.
    if (edit->toPlainText() != shown) edit->setPlainText(shown);
}

QLineEdit* NewLine(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QPlainTextEdit* NewPlain(QWidget* parent, const char* name, int lines) {
    auto* e = new QPlainTextEdit(parent);
    e->setObjectName(QLatin1String(name));
    // Tab moves to the next control instead of inserting a tab character into the box.
    e->setTabChangesFocus(true);
    // Height is fixed to the given number of text lines plus 12 pixels for frame and margins, e.g.
    // 2 lines for each address box and 6 for the message text.
    e->setFixedHeight(e->fontMetrics().lineSpacing() * lines + 12);
    return e;
}

}  // namespace

frm_mail::frm_mail(Station& station, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      station_(station) {
    setObjectName(QStringLiteral("frm_mail"));
    setWindowTitle(QStringLiteral("Nastavení odesílání E-mail"));
    // Each close destroys the window, so afterwards Find returns nullptr and Open builds a fresh
    // one.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    BuildControls();
    WireEdits();
    TrackForm(station, this);

    // The form is loaded before Render reads c. The signals are connected only after the first
    // Render and RenderStatus have run.
    LoadMailForm(station_);
    Render();
    RenderStatus();
    // With this window as context object, both connections end when the window is destroyed.
    connect(&station_.mail, &MailForm::controlsChanged, this, &frm_mail::Render);
    connect(&station_.mail, &MailForm::statusChanged, this, &frm_mail::RenderStatus);
}

frm_mail::~frm_mail() = default;

void frm_mail::BuildControls() {
    auto* grid = new QGridLayout;
    int row = 0;
    auto label = [this](const QString& text) { return new QLabel(text, this); };

    txtServer_ = NewLine(this, "txtServer");
    text1_ = NewLine(this, "Text1");
    text1_->setMaximumWidth(80);
    grid->addWidget(label(QStringLiteral("Server SMTP :")), row, 0);
    grid->addWidget(txtServer_, row, 1);
    grid->addWidget(label(QStringLiteral("Server Port :")), row, 2);
    // row++ comes on the last widget of each grid row, so the next block starts on a new row.
    grid->addWidget(text1_, row++, 3);

    auto* frame = new QGroupBox(QStringLiteral("Autorizace"), this);
    auto* auth = new QGridLayout(frame);
    ddlAuthenticationType_ = new QComboBox(frame);
    ddlAuthenticationType_->setObjectName(QStringLiteral("ddlAuthenticationType"));
    // The list's order is the index that Render sets from c.ddlAuthenticationType and that
    // SetAuthenticationType receives.
    ddlAuthenticationType_->addItems(MailForm::AuthenticationTypes());
    txtUsername_ = NewLine(frame, "txtUsername");
    txtPassword_ = NewLine(frame, "txtPassword");
    txtPassword_->setEchoMode(QLineEdit::Password);
    txtPOPServer_ = NewLine(frame, "txtPOPServer");
    chkSSL_ = new QCheckBox(QStringLiteral("SSL/TLS"), frame);
    chkSSL_->setObjectName(QStringLiteral("chkSSL"));
    auth->addWidget(new QLabel(QStringLiteral("Typ"), frame), 0, 0);
    auth->addWidget(ddlAuthenticationType_, 0, 1);
    auth->addWidget(chkSSL_, 0, 3);
    auth->addWidget(new QLabel(QStringLiteral("Uživatel"), frame), 1, 0);
    auth->addWidget(txtUsername_, 1, 1);
    auth->addWidget(new QLabel(QStringLiteral("Heslo"), frame), 1, 2);
    auth->addWidget(txtPassword_, 1, 3);
    auth->addWidget(new QLabel(QStringLiteral("POP3 Server"), frame), 2, 0);
    auth->addWidget(txtPOPServer_, 2, 1, 1, 3);
    // The group box spans all four grid columns; inside it the POP3 server box spans columns 1 to
    // 3.
    grid->addWidget(frame, row++, 0, 1, 4);

    txtMailFrom_ = NewLine(this, "txtMailFrom");
    grid->addWidget(label(QStringLiteral("Od")), row, 0);
    grid->addWidget(txtMailFrom_, row++, 1, 1, 3);
    txtSendTo_ = NewPlain(this, "txtSendTo", 2);
    grid->addWidget(label(QStringLiteral("Adresát 1")), row, 0, Qt::AlignTop);
    grid->addWidget(txtSendTo_, row++, 1, 1, 3);
    txtSendTo2_ = NewPlain(this, "txtSendTo2", 2);
    grid->addWidget(label(QStringLiteral("Adresát 2")), row, 0, Qt::AlignTop);
    grid->addWidget(txtSendTo2_, row++, 1, 1, 3);
    txtMessageSubject_ = NewLine(this, "txtMessageSubject");
    grid->addWidget(label(QStringLiteral("Předmět")), row, 0);
    grid->addWidget(txtMessageSubject_, row++, 1, 1, 3);
    txtMessageText_ = NewPlain(this, "txtMessageText", 6);
    grid->addWidget(label(QStringLiteral("Text")), row, 0, Qt::AlignTop);
    grid->addWidget(txtMessageText_, row++, 1, 1, 3);

    txtStatus_ = NewPlain(this, "txtStatus", 6);
    txtStatus_->setReadOnly(true);
    txtStatus_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtStatus_->setLineWrapMode(QPlainTextEdit::NoWrap);
    QPalette grey = txtStatus_->palette();
    grey.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
    txtStatus_->setPalette(grey);
    grid->addWidget(label(QStringLiteral("Stav")), row, 0, Qt::AlignTop);
    grid->addWidget(txtStatus_, row++, 1, 1, 3);

    check1_ = new QCheckBox(QStringLiteral("Log aktivity"), this);
    check1_->setObjectName(QStringLiteral("Check1"));
    grid->addWidget(check1_, row++, 1);

    auto* buttons = new QHBoxLayout;
    const std::array<std::pair<const char*, QString>, 3> captions = {{
        {"Command1", QStringLiteral("&Uložit")},
        {"Command2", QStringLiteral("&Test Mail")},
        {"Command3", QStringLiteral("&Zavřít")},
    }};
    // The object names Command1 to Command3 are how WireEdits finds these buttons with findChild,
    // so BuildControls must run before WireEdits.
    for (const auto& [name, caption] : captions) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setMinimumWidth(100);
        buttons->addWidget(b);
    }
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addLayout(buttons);
    // Minimum widths for the two columns of edit boxes, set on the grid after it has been placed
    // in the window's column layout.
    grid->setColumnMinimumWidth(1, 220);
    grid->setColumnMinimumWidth(3, 160);
}

void frm_mail::WireEdits() {
    MailForm& form = station_.mail;
    // textEdited fires only on the operator's typing and not on setText, so the line boxes need no
    // rendering_ guard. The plain-text, check-box and combo signals below also fire on changes
    // made in code, so they are guarded.
    auto line = [this](QLineEdit* edit, QString MailControls::*field) {
        connect(edit, &QLineEdit::textEdited, this,
                [this, field](const QString& t) { station_.mail.c.*field = t; });
    };
    auto plain = [this](QPlainTextEdit* edit, QString MailControls::*field) {
        connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, field] {
            // The handler reads the whole text on every change; text written back this way carries
            // \n breaks.
            if (!rendering_) station_.mail.c.*field = edit->toPlainText();
        });
    };
    line(txtServer_, &MailControls::txtServer);
    line(text1_, &MailControls::Text1);
    line(txtUsername_, &MailControls::txtUsername);
    line(txtPassword_, &MailControls::txtPassword);
    line(txtPOPServer_, &MailControls::txtPOPServer);
    line(txtMailFrom_, &MailControls::txtMailFrom);
    line(txtMessageSubject_, &MailControls::txtMessageSubject);
    plain(txtSendTo_, &MailControls::txtSendTo);
    plain(txtSendTo2_, &MailControls::txtSendTo2);
    plain(txtMessageText_, &MailControls::txtMessageText);
    connect(chkSSL_, &QCheckBox::toggled, this, [this](bool on) {
        if (!rendering_) station_.mail.c.chkSSL = on;
    });
    connect(check1_, &QCheckBox::toggled, this, [this](bool on) {
        if (!rendering_) station_.mail.c.Check1 = on;
    });
    // A change of authentication type goes through SetAuthenticationType rather than straight into
    // c; form refers to the same station_.mail.
    connect(ddlAuthenticationType_, &QComboBox::currentIndexChanged, this, [this, &form](int index) {
        if (!rendering_) form.SetAuthenticationType(index);
    });
    connect(findChild<QPushButton*>(QStringLiteral("Command1")), &QPushButton::clicked, this, [this] {
        // An empty result means the settings were handled; anything else is shown as a status
        // warning.
        if (const QString problem = LoadSaveEmailSettings(station_, 0); !problem.isEmpty())
            station_.status.ShowWarning(problem, 3);
    });
    connect(findChild<QPushButton*>(QStringLiteral("Command2")), &QPushButton::clicked, this,
            [this] { SendTestMail(station_); });
    // Closing goes through closeEvent, so Zavřít also unloads the form and deletes the window.
    connect(findChild<QPushButton*>(QStringLiteral("Command3")), &QPushButton::clicked, this,
            &QWidget::close);
}

void frm_mail::Render() {
    // The flag covers the whole copy. Without it, setting the combo would call
    // SetAuthenticationType, and setting a plain box would write its converted text back into c.
    rendering_ = true;
    const MailForm& form = station_.mail;
    const MailControls& c = form.c;
    SetLine(txtServer_, c.txtServer);
    SetLine(text1_, c.Text1);
    ddlAuthenticationType_->setCurrentIndex(c.ddlAuthenticationType);
    SetLine(txtUsername_, c.txtUsername);
    SetLine(txtPassword_, c.txtPassword);
    SetLine(txtPOPServer_, c.txtPOPServer);
    // The enabled states are read from the form after the type has been put in the combo, so they
    // follow the current c.
    txtUsername_->setEnabled(form.CredentialsEnabled());
    txtPassword_->setEnabled(form.CredentialsEnabled());
    txtPOPServer_->setEnabled(form.PopServerEnabled());
    chkSSL_->setChecked(c.chkSSL);
    SetLine(txtMailFrom_, c.txtMailFrom);
    SetPlain(txtSendTo_, c.txtSendTo);
    SetPlain(txtSendTo2_, c.txtSendTo2);
    SetLine(txtMessageSubject_, c.txtMessageSubject);
    SetPlain(txtMessageText_, c.txtMessageText);
    check1_->setChecked(c.Check1);
    rendering_ = false;
}

void frm_mail::RenderStatus() {
    SetPlain(txtStatus_, station_.mail.Status());
    // Scrolls to the maximum so the end of the status text stays in view after each update.
    txtStatus_->verticalScrollBar()->setValue(txtStatus_->verticalScrollBar()->maximum());
}

void frm_mail::CentreOnScreen() {
    // Uses the window's own screen, or else the primary screen; with neither, the window is not
    // moved.
    const QScreen* screen = this->screen() ? this->screen() : QApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QSize size = frameGeometry().size();
    // frameGeometry includes the title bar, so the whole window is centred. std::abs keeps the
    // offset non-negative when the window is larger than the area: a width of 1000 in an area 800
    // wide gives |400 - 500| = 100, not -100.
    move(area.x() + std::abs(area.width() / 2 - size.width() / 2),
         area.y() + std::abs(area.height() / 2 - size.height() / 2));
}

void frm_mail::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Any resize of a normal window centres it again, so growing content keeps it in the middle.
    if (windowState() == Qt::WindowNoState) CentreOnScreen();
}

void frm_mail::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Returning to the normal state, e.g. from minimised, also centres the window again.
    if (event->type() == QEvent::WindowStateChange && windowState() == Qt::WindowNoState)
        CentreOnScreen();
}

void frm_mail::closeEvent(QCloseEvent* event) {
    // The form is unloaded before the close is accepted; the deletion follows from
    // WA_DeleteOnClose.
    UnloadMailForm(station_);
    event->accept();
}

frm_mail* frm_mail::Find() {
    // Takes the first frm_mail among the top-level widgets; qobject_cast gives nullptr for every
    // other kind of widget.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<frm_mail*>(w)) return form;
    return nullptr;
}

frm_mail* frm_mail::Open(Station& station, MailForm::WindowState state) {
    frm_mail* form = Find();
    if (!form) {
        form = new frm_mail(station);
        // Only a new window is sized to its layout, so a reused one keeps its size.
        form->adjustSize();
    }
    if (state == MailForm::WindowState::Minimised) {
        // A minimised window is neither centred nor raised.
        form->showMinimized();
    } else {
        form->showNormal();
        // Centred after showNormal, when the frame geometry is known; then raised and activated so
        // it comes to the front.
        form->CentreOnScreen();
        form->raise();
        form->activateWindow();
    }
    return form;
}

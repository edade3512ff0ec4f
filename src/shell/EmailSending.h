#pragma once
#include "shell/MailForm.h"
#include <functional>

class Station;

// Loading the e-mail window: the authentication list at "None", then EMAIL.INI. A problem
// shows "SMTP ERROR !" and its description in status panel 1. Loading an already loaded
// window does nothing.
void LoadMailForm(Station& station);
// "&Zavřít": the next user of the window loads it again, and so reads EMAIL.INI again.
// Sends already handed over still end and report.
void UnloadMailForm(Station& station);

// Sends one e-mail with the window's current contents to the recipient SecondRecipient
// chooses. The message is composed now and handed to the mailer; this returns at once.
// Status panel 1 and the "Stav" box follow the send; onEnded (when given) runs once it has
// ended, with what it reported.
void Poslat_Email(Station& station, std::function<void(const SendReport&)> onEnded = {});

// "&Test Mail": sends the window's contents now. A test that fails is written into E_mail.log
// with its lines, the library's own words about the failure among them: the screen says what
// failed in the station's words, and whoever tests the settings needs to learn why.
void SendTestMail(Station& station);

// Appends one sent e-mail to E_mail.log: its text and the send's lines. A log that cannot be
// written is named in the banner.
void AppendToEmailLog(Station& station, const QString& text, const SendReport& report);

inline constexpr const char* SmtpErrorPrefix = "SMTP ERROR !";
inline constexpr const char* ConnectingText = "Navazuji spojení se SMTP servrem, čekejte prosím. ";
inline constexpr const char* SentText = "Správa byla odeslána. ";
inline constexpr const char* ClosedText = "Spojení se SMTP serverem ukončeno. ";

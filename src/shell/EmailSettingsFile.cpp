#include "shell/EmailSettingsFile.h"
#include "common/AtomicFile.h"
#include "common/LineFile.h"
#include "common/Numbers.h"
#include "shell/SettingsLines.h"
#include "shell/Station.h"
#include <QFileInfo>

namespace {

QString EmailFilePath(const Station& station) {
    return StationFolder::FindCaseInsensitive(station.folder.Root(), StationFolder::Email);
}

bool NeedsEscaping(const QString& value) {
    // Text that already holds "\n" or two backslashes is escaped too, or reading would turn it
    // into a break or one backslash; a lone backslash elsewhere reads back as typed.
    return value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')) ||
           value.contains(QStringLiteral("\\n")) || value.contains(QStringLiteral("\\\\"));
}

// The whole number of a value line: its leading number, halves to even; nothing when it
// does not fit an int (the range is checked before the conversion, which could not hold it).
std::optional<int> WholeNumber(const QString& line) {
    return numbers::ToInt32(numbers::LeadingNumber(line));
}

void Save(Station& station, QString& problem) {
    const MailControls& c = station.mail.c;
    const QStringList lines = {
        QStringLiteral("[SMTP Server]"), EscapeSettingValue(c.txtServer),
        QStringLiteral("[POP3 Server]"), EscapeSettingValue(c.txtPOPServer),
        QStringLiteral("[Odesilatel]"),  EscapeSettingValue(c.txtMailFrom),
        QStringLiteral("[Adresat]"),     EscapeSettingValue(c.txtSendTo),
        QStringLiteral("[Predmet]"),     EscapeSettingValue(c.txtMessageSubject),
        QStringLiteral("[Sprava]"),      EscapeSettingValue(c.txtMessageText),
        QStringLiteral("[SSL]"),         numbers::PrintInteger(c.chkSSL ? 1 : 0),
        QStringLiteral("[Autorizace]"),  numbers::PrintInteger(c.ddlAuthenticationType),
        QStringLiteral("[Uzivatel]"),    EscapeSettingValue(c.txtUsername),
        QStringLiteral("[Heslo]"),       EscapeSettingValue(c.txtPassword),
        QStringLiteral("[Port]"),        EscapeSettingValue(c.Text1),
        QStringLiteral("[Log]"),         numbers::PrintInteger(c.Check1 ? 1 : 0),
        QStringLiteral("[Adresat2]"),    EscapeSettingValue(c.txtSendTo2),
    };
    QString error;
    // The last line ends with its own line break.
    if (!SaveAtomically(EmailFilePath(station), linefile::Join(lines, linefile::LastLine::Terminated),
                        &error, /*ownerOnly=*/true))
        problem = QStringLiteral("Soubor %1 nelze zapsat: %2").arg(StationFolder::Email, error);
}

// A check box holds 0 or 1.
void ReadCheck(SettingsLines& file, int number, bool& target) {
    const auto line = file.Line(number);
    if (!line) return;
    const std::optional<int> value = WholeNumber(*line);
    // A missing number or any value other than 0 or 1 is noted as bad, and the box keeps its
    // state.
    if (value == 0 || value == 1) target = value == 1;
    else file.NoteBadValue(number);
}

void Load(Station& station, QString& problem) {
    const QString path = EmailFilePath(station);
    // A missing file is not a problem: the controls keep their values.
    if (!QFileInfo::exists(path)) return;
    SettingsLines file(StationFolder::Email, linefile::Read(path));
    MailForm& form = station.mail;
    MailControls& c = form.c;
    // Value lines in file order; a file that ends early stops the reading there.
    auto text = [&](int number, QString& target) {
        const auto line = file.Line(number);
        if (!line) return false;
        target = UnescapeSettingValue(*line);
        return true;
    };
    // Run as a lambda so that a missing line can stop the reading with return and still reach
    // NotifyChanged and the problem report.
    [&] {
        if (!text(2, c.txtServer) || !text(4, c.txtPOPServer) || !text(6, c.txtMailFrom) ||
            !text(8, c.txtSendTo) || !text(10, c.txtMessageSubject) || !text(12, c.txtMessageText))
            return;
        ReadCheck(file, 14, c.chkSSL);
        const auto type = file.Line(16);
        if (!type) return;
        // The type's rule runs before the user name and password are set, so an AUTH type
        // empties the POP3 server read above.
        const std::optional<int> index = WholeNumber(*type);
        // A type outside the list is noted as bad and leaves the current type; the reading goes
        // on.
        if (index && *index >= 0 && *index < MailForm::AuthenticationTypes().size())
            form.SetAuthenticationType(*index);
        else
            file.NoteBadValue(16);
        if (!text(18, c.txtUsername) || !text(20, c.txtPassword) || !text(22, c.Text1)) return;
        ReadCheck(file, 24, c.Check1);
        // The last value; a file that ends before it changes nothing more.
        text(26, c.txtSendTo2);
    }();
    form.NotifyChanged();
    problem = file.Problems();
}

}  // namespace

QString EscapeSettingValue(const QString& value) {
    if (!NeedsEscaping(value)) return value;
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar ch = value[i];
        if (ch == u'\\') {
            // Backslashes are doubled, so typed text C:\n is written C:\\n and reads back
            // unchanged.
            out += QStringLiteral("\\\\");
        } else if (ch == u'\r' || ch == u'\n') {
            out += QStringLiteral("\\n");
            // CR LF, a lone CR and a lone LF each become one "\n", which reads back as CR LF.
            if (ch == u'\r' && i + 1 < value.size() && value[i + 1] == u'\n') ++i;
        } else {
            out += ch;
        }
    }
    return out;
}

QString UnescapeSettingValue(const QString& line) {
    if (!line.contains(QLatin1Char('\\'))) return line;
    QString out;
    for (qsizetype i = 0; i < line.size(); ++i) {
        // A backslash at the end of the line, or one before any other character, is kept as it
        // stands.
        if (line[i] == u'\\' && i + 1 < line.size()) {
            if (line[i + 1] == u'n') {
                out += QStringLiteral("\r\n");
                ++i;
                continue;
            }
            if (line[i + 1] == u'\\') {
                out += QLatin1Char('\\');
                ++i;
                continue;
            }
        }
        out += line[i];
    }
    return out;
}

QString LoadSaveEmailSettings(Station& station, int mode) {
    QString problem;
    // Any mode other than 0 or 1 does nothing and returns an empty text.
    if (mode == 0) Save(station, problem);
    else if (mode == 1) Load(station, problem);
    return problem;
}

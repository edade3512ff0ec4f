/*
 * Builds and sends a probe's alarm and back-to-normal e-mails. AlarmEmailStep counts each slot's
 * consecutive cycles in alarm in st.cycle.AlarmCycles. The count reaching 1 sends the alarm
 * message. Leaving alarm after more than one cycle sends the normal message and sets the count
 * back to 0. Both messages go through SendProbeEmail, which loads the mail form, reloads the saved
 * settings, puts the AlarmEmailText message into the form, sends it and empties the text again.
 */
#include "cycle/AlarmEmails.h"
#include "common/DateTexts.h"
#include "cycle/ValueConversion.h"
#include "displays/BarRow.h"
#include "shell/EmailSending.h"
#include "shell/EmailSettingsFile.h"
#include "shell/Station.h"
#include <limits>

namespace {

void SendProbeEmail(Station& st, int slot, const BarRow& row, AlarmEmailKind kind) {
    const ProbeRecord& probe = st.probes[slot];
    const auto recipient = EmailRecipientOf(probe.EmailSignal);
    // A probe whose choice is neither "Adr1" nor "Adr2" gets nothing, and the form is not touched.
    if (!recipient) return;
    MailForm& form = st.mail;
    LoadMailForm(st);
    form.RequestShow(MailForm::WindowState::Minimised);
    // The saved settings, not what somebody left typed in the window, go with an alarm.
    if (const QString problem = LoadSaveEmailSettings(st, 1); !problem.isEmpty())
        st.status.ShowWarning(QString::fromUtf8(SmtpErrorPrefix) + problem, 3);
    const QString text = AlarmEmailText(kind, st.clock.Now(), slot, probe, row.ValueText);
    form.c.txtMessageText = text;
    form.NotifyChanged();
    form.SecondRecipient = *recipient;
    const bool logged = form.c.Check1;
    // The lambda holds its own copy of text and of the logging choice read before sending, so
    // clearing the form's text below does not change what reaches the log.
    Poslat_Email(st, [&st, logged, text](const SendReport& report) {
        if (logged) AppendToEmailLog(st, text, report);
    });
    form.c.txtMessageText.clear();
    form.NotifyChanged();
}

}  // namespace

std::optional<int> EmailRecipientOf(const QString& emailSignal) {
    // Only the first four characters count, so "Adr2 / Ano" gives -1 and a text shorter than four
    // gives none.
    const QString head = emailSignal.left(4);
    if (head == QLatin1String("Adr1")) return 0;
    if (head == QLatin1String("Adr2")) return -1;
    return std::nullopt;
}

QString EmailLimitText(float limit, double divisor) {
    // Fixed three decimals with a point in any locale, for example limit 2500 and divisor 1000
    // give "2.500".
    return QString::number(double(limit) / divisor, 'f', 3);
}

QString AlarmEmailText(AlarmEmailKind kind, const QDateTime& now, int slot,
                       const ProbeRecord& probe, const QString& caption) {
    const QString unit = QStringLiteral(" [") + probe.Unit + QLatin1Char(']');
    // The limits stand beside the shown value, in the unit the unit text names.
    const double divisor = ShownUnitDivisor(probe.Type, probe.Unit, probe.Configuration);
    const QStringList lines = {
        (kind == AlarmEmailKind::Alarm ? QStringLiteral("Poplach ! ") : QStringLiteral("Normalni stav. ")) +
            QStringLiteral("Dne: ") + datetexts::DateTime(now),
        QStringLiteral("Sonda c.: ") + QString::number(slot) + QLatin1Char(' ') + probe.Name,
        QStringLiteral(" A c.1: ") + EmailLimitText(probe.Alarm1, divisor) + unit,
        QStringLiteral(" A c.2: ") + EmailLimitText(probe.Alarm2, divisor) + unit,
        QStringLiteral(" A c.3: ") + EmailLimitText(probe.Alarm3, divisor) + unit,
        QStringLiteral(" Merena hodnota = ") + caption + unit,
    };
    // The line breaks go only between the lines, with none after the last.
    return lines.join(QStringLiteral("\r\n"));
}

void SendAlarmEmail(Station& st, int slot, const BarRow& row) {
    // Only the first cycle of an alarm sends, so a call made while the count is higher does
    // nothing.
    if (st.cycle.AlarmCycles[slot] != 1) return;
    SendProbeEmail(st, slot, row, AlarmEmailKind::Alarm);
}

void SendNormalEmail(Station& st, int slot, const BarRow& row) {
    SendProbeEmail(st, slot, row, AlarmEmailKind::Normal);
}

void AlarmEmailStep(Station& st, int slot, const BarRow& row) {
    qint32& cycles = st.cycle.AlarmCycles[slot];
    if (!st.probes[slot].AlarmActive) {
        // An alarm lasting a single cycle ends without a normal message.
        if (cycles > 1) SendNormalEmail(st, slot, row);
        cycles = 0;
        return;
    }
    // The count stops at the qint32 maximum, so a very long alarm can never wrap round to 1 and
    // send its alarm message again.
    if (cycles < std::numeric_limits<qint32>::max()) cycles += 1;
    if (cycles == 1) SendAlarmEmail(st, slot, row);
}

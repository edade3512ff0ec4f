/*
 * Asks whether to download the panel's records. It uses the asker installed in DeviceState when
 * there is one, otherwise the station's prompt, and keeps the answer in RecordDownloadAnswer. The
 * scripted asker replays queued operator actions on the question.
 */
#include "devices/RecordDownloadAsker.h"
#include "devices/RecordDownloadQuestion.h"
#include "shell/Station.h"

void ScriptedRecordDownloadAsker::Ask(RecordDownloadQuestion& question) {
    asked << question.Text();
    countdown = QStringList{question.CountdownText()};
    // Each call uses up one queued action. With none left, the countdown ticks until the question
    // ends itself with No.
    const Action action = actions.empty() ? Action::Countdown : actions.front();
    if (!actions.empty()) actions.pop_front();
    switch (action) {
    case Action::Yes: question.AnswerYes(); break;
    case Action::No: question.AnswerNo(); break;
    case Action::CloseBox: question.Close(); break;
    case Action::Countdown:
        while (!question.Ended()) {
            question.Tick();
            countdown << question.CountdownText();
        }
        break;
    }
}

bool AskRecordDownload(Station& station, int recordCount) {
    DeviceState& d = station.devices;
    d.RecordDownloadAnswer = false;
    RecordDownloadQuestion question(d.PanelAddress, recordCount);
    if (d.recordAsker) {
        d.recordAsker->Ask(question);
        // A question the asker left unended counts as No.
        d.RecordDownloadAnswer = question.Ended() && question.Answer();
    } else {
        d.RecordDownloadAnswer = station.prompt.Ask(RecordDownloadQuestion::Caption(), question.Text());
    }
    return d.RecordDownloadAnswer;
}

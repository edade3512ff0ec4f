#pragma once
#include <QString>
#include <QStringList>
#include <deque>

class RecordDownloadQuestion;
class Station;

// Shows the record question modally: returns once the question has ended.
class RecordDownloadAsker {
public:
    virtual ~RecordDownloadAsker() = default;
    virtual void Ask(RecordDownloadQuestion& question) = 0;
};

// Answers the record question from a script, the way an operator would: "&Ano", "&Ne", the
// close box, or nothing at all (the countdown runs out, tick by tick, without waiting). An
// empty script lets the countdown run out.
class ScriptedRecordDownloadAsker final : public RecordDownloadAsker {
public:
    enum class Action { Yes, No, CloseBox, Countdown };
    std::deque<Action> actions;
    QStringList asked;      // the text of every question
    QStringList countdown;  // what the countdown showed, start included, of the last question

    void Ask(RecordDownloadQuestion& question) override;
};

// Asks whether to download the panel's records, for DeviceState::PanelAddress and the given
// count: RecordDownloadAnswer is set to No first, then to the answer, which is returned.
bool AskRecordDownload(Station& station, int recordCount);

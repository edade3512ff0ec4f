#pragma once
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>

// Message boxes and input boxes that logic needs. The main window answers them with real
// dialogs; tests and unattended runs answer them from a script.
class Prompt {
public:
    virtual ~Prompt() = default;
    // A question with Yes and No, No the default; true for Yes.
    virtual bool Ask(const QString& title, const QString& text) = 0;
    // A message with an OK button.
    virtual void Tell(const QString& title, const QString& text) = 0;
    // An input box; nullopt when cancelled.
    virtual std::optional<QString> Input(const QString& title, const QString& text,
                                         const QString& initial) = 0;
    // A folder chosen in a folder dialog that opens in `start`; nullopt when cancelled
    // (also where no dialog can be shown).
    virtual std::optional<QString> ChooseFolder(const QString& title, const QString& start) {
        (void)title;
        (void)start;
        return std::nullopt;
    }
};

// Answers from a queue and remembers what was asked. An empty queue answers No, cancels
// input boxes: what nobody answers is never taken as consent.
class ScriptedPrompt final : public Prompt {
public:
    std::deque<bool> answers;
    std::deque<std::optional<QString>> inputs;
    std::deque<std::optional<QString>> folders;  // answers of ChooseFolder
    QStringList asked;  // "title|text" of every question, message and input box

    bool Ask(const QString& title, const QString& text) override;
    void Tell(const QString& title, const QString& text) override;
    std::optional<QString> Input(const QString& title, const QString& text,
                                 const QString& initial) override;
    std::optional<QString> ChooseFolder(const QString& title, const QString& start) override;
};

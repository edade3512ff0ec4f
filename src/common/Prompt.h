#pragma once
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

// Message boxes and input boxes that logic needs. The main window answers them with real
// dialogs; tests and unattended runs answer them from a script.
class Prompt {
public:
    // The picture beside a message: none, information, exclamation (a warning) or the
    // critical stop sign (an error).
    enum class Icon { None, Information, Exclamation, Critical };

    virtual ~Prompt() = default;
    // The titles of the station's message boxes where a box has no title of its own: a
    // question asks under "Dotaz"; a warning, an error or a notice is told under "Varování".
    static QString QuestionTitle() { return QStringLiteral("Dotaz"); }
    static QString WarningTitle() { return QStringLiteral("Varování"); }
    // A box told under the default title carries the program's name.
    static QString ProgramTitle() { return QStringLiteral("ZOLT"); }

    // A question with Yes and No, No the default; true for Yes.
    virtual bool Ask(const QString& title, const QString& text) = 0;
    // The same question with Yes the default, for a step the operator normally goes on with.
    virtual bool AskYesDefault(const QString& title, const QString& text) = 0;
    // A message with an OK button.
    virtual void Tell(Icon icon, const QString& title, const QString& text) = 0;
    // An input box; nullopt when cancelled.
    virtual std::optional<QString> Input(const QString& title, const QString& text,
                                         const QString& initial) = 0;

    // File dialogs: the chosen file's full path, nullopt when cancelled. filter is in the
    // form "Description (*.EXT)|*.EXT|..."; fileName is the name proposed at the start.
    struct FileChoice {
        QString title;
        QString folder;
        QString filter;
        QString fileName;
    };
    virtual std::optional<QString> OpenFile(const FileChoice& choice) = 0;
    virtual std::optional<QString> SaveFile(const FileChoice& choice) = 0;
    // The folder the user went into, nullopt when cancelled.
    virtual std::optional<QString> ChooseFolder(const FileChoice& choice) = 0;
};

// Answers from a queue and remembers what was asked. An empty queue answers No, cancels
// input boxes: what nobody answers is never taken as consent.
class ScriptedPrompt final : public Prompt {
public:
    std::deque<bool> answers;
    std::deque<std::optional<QString>> inputs;
    std::deque<std::optional<QString>> files;  // answers of the file and folder dialogs
    QStringList asked;  // "title|text" of every question, message and input box; "title|"
                        // and the proposed name for a file dialog
    QStringList askedYesDefault;  // "title|text" of the questions asked with Yes the default
    struct Told {
        Icon icon;
        QString title;
        QString text;
    };
    std::vector<Told> told;  // every message, with its icon

    // The icon of the first message whose text starts with `text`; nullopt when none was told.
    std::optional<Icon> IconOf(const QString& text) const;

    bool Ask(const QString& title, const QString& text) override;
    bool AskYesDefault(const QString& title, const QString& text) override;
    void Tell(Icon icon, const QString& title, const QString& text) override;
    std::optional<QString> Input(const QString& title, const QString& text,
                                 const QString& initial) override;
    std::optional<QString> OpenFile(const FileChoice& choice) override;
    std::optional<QString> SaveFile(const FileChoice& choice) override;
    std::optional<QString> ChooseFolder(const FileChoice& choice) override;

private:
    std::optional<QString> NextFile(const FileChoice& choice);
};

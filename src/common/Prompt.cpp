/*
 * Answers Prompt from scripted queues. Each kind of dialog pops the front of its own queue and
 * logs what it showed into asked. An empty queue gives No or cancellation. The three file dialogs
 * share one files queue, used in call order.
 */
#include "common/Prompt.h"

bool ScriptedPrompt::Ask(const QString& title, const QString& text) {
    asked << title + u'|' + text;
    if (answers.empty()) return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

bool ScriptedPrompt::AskYesDefault(const QString& title, const QString& text) {
    askedYesDefault << title + u'|' + text;
    // Delegates to Ask, so the question is logged in both lists and uses up a yes/no answer like
    // any other.
    return Ask(title, text);
}

void ScriptedPrompt::Tell(Icon icon, const QString& title, const QString& text) {
    asked << title + u'|' + text;
    told.push_back({icon, title, text});
}

std::optional<Prompt::Icon> ScriptedPrompt::IconOf(const QString& text) const {
    // Messages are searched in the order they were told, so the earliest match wins.
    for (const Told& t : told)
        if (t.text.startsWith(text)) return t.icon;
    return std::nullopt;
}

std::optional<QString> ScriptedPrompt::Input(const QString& title, const QString& text,
                                             const QString&) {
    asked << title + u'|' + text;
    if (inputs.empty()) return std::nullopt;
    auto input = inputs.front();
    inputs.pop_front();
    return input;
}

std::optional<QString> ScriptedPrompt::NextFile(const FileChoice& choice) {
    asked << choice.title + u'|' + choice.fileName;
    if (files.empty()) return std::nullopt;
    auto file = files.front();
    files.pop_front();
    return file;
}

std::optional<QString> ScriptedPrompt::OpenFile(const FileChoice& choice) { return NextFile(choice); }
std::optional<QString> ScriptedPrompt::SaveFile(const FileChoice& choice) { return NextFile(choice); }
std::optional<QString> ScriptedPrompt::ChooseFolder(const FileChoice& choice) {
    return NextFile(choice);
}

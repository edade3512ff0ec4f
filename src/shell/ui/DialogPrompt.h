#pragma once
#include "common/Prompt.h"
#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

// The prompt of the running program: real message boxes and input boxes.
//
// Unattended (a log file given, as the end-to-end tests run the station), nothing is shown:
// every message and question is appended to the log as "title|text", questions are
// answered No and input boxes cancelled, so that nothing is ever consented to unasked.
class DialogPrompt final : public Prompt {
public:
    explicit DialogPrompt(QString unattendedLog = {}) : log_(std::move(unattendedLog)) {}
    void SetParent(QWidget* parent) { parent_ = parent; }
    // Runs before every box is shown.
    void SetBeforeBox(std::function<void()> beforeBox) { beforeBox_ = std::move(beforeBox); }

    bool Ask(const QString& title, const QString& text) override;
    bool AskYesDefault(const QString& title, const QString& text) override;
    void Tell(Icon icon, const QString& title, const QString& text) override;
    // The message box's picture for an icon.
    static QMessageBox::Icon BoxIcon(Icon icon);
    std::optional<QString> Input(const QString& title, const QString& text,
                                 const QString& initial) override;
    // Qt's own (non-native) file dialogs, so that they look and behave the same on every
    // desktop and an offscreen test can drive them.
    std::optional<QString> OpenFile(const FileChoice& choice) override;
    std::optional<QString> SaveFile(const FileChoice& choice) override;
    std::optional<QString> ChooseFolder(const FileChoice& choice) override;

private:
    enum class DialogKind { Open, Save, Folder };
    std::optional<QString> RunFileDialog(const FileChoice& choice, DialogKind kind);
    // Unattended: logged and answered No, whatever the default.
    bool Question(const QString& title, const QString& text, bool yesDefault);
    void Log(const QString& title, const QString& text) const;
    void BeforeBox() const {
        if (beforeBox_) beforeBox_();
    }

    QString log_;
    QWidget* parent_ = nullptr;
    std::function<void()> beforeBox_;
};

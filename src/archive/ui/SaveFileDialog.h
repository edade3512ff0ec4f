#pragma once
#include <QString>
#include <functional>
#include <optional>

class QWidget;

// The station's save dialog: a folder, a preset name, a filter in the "text|pattern|..."
// form and a title. nullopt when cancelled. The station asks about replacing a file
// itself, so the dialog does not.
struct SaveFileRequest {
    QString Folder;
    QString FileName;
    QString Filter;
    QString Title;
};
using AskSaveFile = std::function<std::optional<QString>(const SaveFileRequest&)>;

// A non-native file dialog (objectName "CommonDialog1"), modal over the parent.
std::optional<QString> AskSaveFileName(QWidget* parent, const SaveFileRequest& request);

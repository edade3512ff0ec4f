#pragma once
#include "setup/GroupEditor.h"
#include <QWidget>
#include <array>
#include <functional>

class MyButton;
class QLineEdit;
class QListWidget;
class QTabBar;
class Station;

// "Skupiny sond": the names, map pictures and member probes of the two probe groups. It
// edits a copy (GroupEditor); "&Ok" stores both groups and "DIDU.SKU", "&Zavřít" leaves the
// station's groups as they were. Controls: "TabStrip1", "Text1(1)", "Text1(2)", "Text2(1)",
// "Text2(2)", "List1(0)".."List1(2)", "MyButton1(0)".."MyButton1(3)", "Command1(0)",
// "Command1(1)".
class frm_skupiny : public QWidget {
    Q_OBJECT
public:
    // stored runs after a successful "&Ok" (the main window reopens the maps).
    frm_skupiny(Station& station, std::function<void()> stored, QWidget* parent = nullptr);

    const GroupEditor& Editor() const { return editor_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int SelectedGroup() const;
    void ShowSelectedGroup();
    void RefillMembers(int group);
    void AddAll();
    void AddSelected();
    void RemoveSelected();
    void RemoveAll();
    void Store();
    void CloseWindow();
    void TakeTexts();

    Station& station_;
    std::function<void()> stored_;
    GroupEditor editor_;
    QTabBar* tabs_ = nullptr;
    std::array<QLineEdit*, 3> names_{};
    std::array<QLineEdit*, 3> maps_{};
    std::array<QListWidget*, 3> lists_{};
};

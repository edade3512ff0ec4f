#pragma once
#include "setup/GridBlockKeys.h"
#include "setup/ProbeWriteStatus.h"
#include <QWidget>
#include <array>
#include <memory>

class MDI_hlavni;
class MyButton;
class ProbeGridModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMdiSubWindow;
class QTableView;
class Station;
class frm_stav;

// "SETUP": the configuration grid of the 64 probe slots with the panel of setup buttons. It
// is loaded once at start-up and kept for the whole run, hidden while minimised; the main
// window's setup command shows it maximised with the cycle paused, "&Měření" puts it away.
// Controls are named for the tests that find them: "Grid1", "Text1", "Combo2".."Combo4",
// "Picture1", "Command1(0)".."Command1(8)", "Text2", "Text3", "Label1", "Label2",
// "Label3(0)", "Label3(1)", "Check1", "Check2". Every rule lives in src/setup; this window
// lays the editors over the grid and forwards keys and clicks.
class frm_SETUP : public QWidget {
    Q_OBJECT
public:
    frm_SETUP(Station& station, MDI_hlavni& main, QWidget* parent = nullptr);
    ~frm_SETUP() override;

    // The window in the main window's MDI area, created (and loaded) on first use, hidden.
    static frm_SETUP* Open(Station& station, MDI_hlavni& main);
    // The load at start-up: the grid filled from "DIDU.CFG", the boxes and check boxes set.
    // Returns "" or the reason the existing file could not be read.
    QString Load();
    // The setup command: maximised and shown.
    void ShowMaximised();

    QTableView* Grid() const { return grid_; }
    ProbeWriteStatus& WriteStatus() { return writeStatus_; }
    // The button handler of Command1(index).
    void ClickButton(int index);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPanel();
    void BuildGrid();
    void BuildEditors();
    void LayOutGridSections();
    void ShowTimingTexts(const QString& timeout, const QString& period);
    QMdiSubWindow* SubWindow() const;

    void OpenEditor();
    void OpenEditorAt(int row, int column);
    void PlaceEditor(QWidget* editor);
    void TakeText();
    void DropText();
    void TakeList(QComboBox* list);
    void DropList(QComboBox* list);
    void ChooseFolder();
    bool GridKey(class QKeyEvent* key);
    void CopyBlock();
    void PasteBlock();
    void DeleteBlock();
    void ShowBlockResult(const GridBlockKeys::Result& result);
    GridBlockKeys::Block Selection() const;

    void Save(const QString& path);
    void SaveAs();
    void LoadFile();
    void WriteProbes();
    void Measure();
    void SetBusy(bool busy);
    void ShowHold(bool held);

    Station& station_;
    MDI_hlavni& main_;
    std::unique_ptr<ProbeGridModel> model_;
    GridBlockKeys blockKeys_;
    ProbeWriteStatus writeStatus_;
    std::unique_ptr<frm_stav> statusWindow_;

    QWidget* picture1_ = nullptr;
    std::array<MyButton*, 9> command1_{};
    QLineEdit* text2_ = nullptr;
    QLineEdit* text3_ = nullptr;
    QCheckBox* check1_ = nullptr;
    QCheckBox* check2_ = nullptr;
    QTableView* grid_ = nullptr;
    QLineEdit* text1_ = nullptr;
    QComboBox* combo2_ = nullptr;
    QComboBox* combo3_ = nullptr;
    QComboBox* combo4_ = nullptr;
    int editRow_ = 0;
    int editColumn_ = 0;
};

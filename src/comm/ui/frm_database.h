#pragma once
#include "comm/ShareSetup.h"
#include <QDialog>
#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Station;

// "VASK SERVER": the shared folder (Text1) and publishing switch (Check1); Command1(1)
// "NET" stores them and makes the first copy, Command1(0) "&Zavřít" closes without saving.
// A double click on Text1 chooses the folder in a folder dialog.
class frm_database : public QDialog {
    Q_OBJECT
public:
    static constexpr int WidthTwips = 5790;
    static constexpr int HeightTwips = 1800;

    explicit frm_database(Station& station, QWidget* parent = nullptr);

    QLineEdit* Text1() const { return text1_; }
    QCheckBox* Check1() const { return check1_; }
    QPushButton* Command1(int index) const { return command1_.at(size_t(index)); }

    // Opens the dialog modally at the top left corner of the screen and returns at once (the
    // caller, a cycle's wait among them, goes on while it is open); deleted on close.
    static void Open(Station& station, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Not while "NET" copies: the window stays until its copies are done.
    void reject() override;

private:
    void Net();
    void NetNow(sharesetup::ShareForm form);
    void SetEditable(bool editable);

    Station& station_;
    QLineEdit* text1_ = nullptr;
    QCheckBox* check1_ = nullptr;
    std::array<QPushButton*, 2> command1_{};
    QLabel* waitText_ = nullptr;  // shown while "NET" waits for a running cycle to end
    bool copying_ = false;  // "NET" is at work; the events run meanwhile
};

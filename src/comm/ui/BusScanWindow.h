#pragma once
#include <QDialog>
#include <array>

class QLineEdit;
class MyButton;
class Station;

// "Identifikace zařízení na RS232/485": asks every bus address of a range on one serial line
// for its identification; the answers show in the communication monitor. Controls are
// named for the tests that find them: Text1(2) the COM port, Text1(0) and Text1(1) the first and the
// last address, MyButton1(0) "&Start", MyButton1(1) "&Zavřít".
class frm_Adresy : public QDialog {
    Q_OBJECT
public:
    explicit frm_Adresy(Station& station, QWidget* parent = nullptr);

    QLineEdit* Text1(int index) const { return text1_.at(size_t(index)); }
    MyButton* MyButton1(int index) const { return button1_.at(size_t(index)); }
    bool Scanning() const { return scanning_; }

    // Opens the window modally, centred on the screen, and returns at once; the window is
    // deleted when it closes.
    static void Open(Station& station, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Start();
    void Scan();
    void Close();

    Station& station_;
    std::array<QLineEdit*, 3> text1_{};
    std::array<MyButton*, 2> button1_{};
    bool scanning_ = false;
};

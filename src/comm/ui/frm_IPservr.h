#pragma once
#include <QDialog>
#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class Station;

// "IP adresa PC": the station's own IP address in Text1(0)..Text1(3) and its UDP port in
// Text2; Command1 "&Ok" stores them. A value outside its range is named in a message and
// nothing is stored.
class frm_IPservr : public QDialog {
    Q_OBJECT
public:
    explicit frm_IPservr(Station& station, QWidget* parent = nullptr);

    QLineEdit* Text1(int index) const { return text1_.at(size_t(index)); }
    QLineEdit* Text2() const { return text2_; }
    QPushButton* Command1() const { return command1_; }

    // Opens the dialog modally and returns at once; `closed` runs when it closes, stored or
    // not, and the dialog is deleted.
    static void Open(Station& station, QWidget* parent = nullptr, std::function<void()> closed = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Ok();
    void OkNow();

    Station& station_;
    std::array<QLineEdit*, 4> text1_{};
    QLineEdit* text2_ = nullptr;
    QPushButton* command1_ = nullptr;
};

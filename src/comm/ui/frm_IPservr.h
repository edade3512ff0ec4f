#pragma once
#include <QDialog>
#include <array>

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

    // Opens the dialog modally and deletes it when it closes.
    static void Open(Station& station, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Ok();

    Station& station_;
    std::array<QLineEdit*, 4> text1_{};
    QLineEdit* text2_ = nullptr;
    QPushButton* command1_ = nullptr;
};

#pragma once
#include "devices/ui/ServiceForm.h"

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

// "VENTRIK": reads the version, the current flow and the scale settings of the stack's
// flow transducer. Controls are named for the tests that find them: Text1(5) the version, Text2 the
// value, Text1(0)..Text1(4) the scale in frame Frame1, Label1(i) the label of Text1(i),
// Label2 the value's, Command2 "&Načti", Command1 "&Zavřít".
class frm_VENTRIK : public ServiceForm {
    Q_OBJECT
public:
    static constexpr int LeftTwips = 100, TopTwips = 100;
    static constexpr int WidthTwips = 5700, HeightTwips = 4830;

    explicit frm_VENTRIK(Station& station, QWidget* parent = nullptr);

    QLineEdit* Text1(int index) const { return text1_.at(size_t(index)); }
    QLineEdit* Text2() const { return text2_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Read();
    QLineEdit* BoxOf(int box) const;

    std::array<QLineEdit*, 6> text1_{};
    QLineEdit* text2_ = nullptr;
};

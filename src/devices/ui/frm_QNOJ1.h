#pragma once
#include "devices/ui/ServiceForm.h"

class QLineEdit;
class QPushButton;

// "QN_OJ1": sends the test read of a module input; the answer shows in the communication
// monitor. Controls are named for the tests that find them: Label1 "Parametr :", Text1 the
// parameter (one character), Command1 "Test D_".
class frm_QNOJ1 : public ServiceForm {
    Q_OBJECT
public:
    static constexpr int LeftTwips = 100, TopTwips = 100;
    static constexpr int WidthTwips = 3360, HeightTwips = 1860;

    explicit frm_QNOJ1(Station& station, QWidget* parent = nullptr);

    QLineEdit* Text1() const { return text1_; }

private:
    QLineEdit* text1_ = nullptr;
};

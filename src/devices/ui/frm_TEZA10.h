#pragma once
#include "devices/ui/ServiceForm.h"

#include <array>

class QPushButton;

// "TEZA-10": reads and sets the air sampler's address, starts, stops and reads it. The
// buttons are named Command1(0)..Command1(5) for the tests that find them; the answers show
// in the communication monitor.
class frm_TEZA10 : public ServiceForm {
    Q_OBJECT
public:
    static constexpr int WidthTwips = 4860, HeightTwips = 2100;

    explicit frm_TEZA10(Station& station, QWidget* parent = nullptr);

    QPushButton* Command1(int index) const { return command1_.at(size_t(index)); }

private:
    void Click(int index);

    std::array<QPushButton*, 6> command1_{};
};

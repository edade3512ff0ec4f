#pragma once
#include <QWidget>
#include <array>

class ProbeWriteStatus;
class QLabel;

// "Stav zápisu parametrů ...": while one GM probe is written, a borderless window in the
// middle of the screen shows the five parameters with a red cross (failed) or a green check
// mark (written); a row not yet marked shows both. Controls "Image1(0)".."Image1(4)" (the
// crosses) and "Image1(5)".."Image1(9)" (the check marks), "Label1(0)".."Label1(4)".
class frm_stav : public QWidget {
    Q_OBJECT
public:
    explicit frm_stav(const ProbeWriteStatus& status, QWidget* parent = nullptr);

private:
    void Render(int row);

    const ProbeWriteStatus& status_;
    std::array<QLabel*, 10> images_{};
};

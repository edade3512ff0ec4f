#pragma once
#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;
class Station;

// "Nastavení TRV3D": the GM probe's five parameters in the boxes "Text1(1)".."Text1(5)",
// the buttons "Command1(1)" ("&Přečíst"), "Command1(2)" ("&Nastavit") and "Command1(0)"
// ("&Zavřít"). Renders the station's Trv3dWindowModel and forwards presses and typing; the
// cycle does the talking.
class frm_TRV3D : public QWidget {
    Q_OBJECT
public:
    explicit frm_TRV3D(Station& station, QWidget* parent = nullptr);

    // Closes an open one, then shows a new one at the top left of the area, which asks for
    // the parameters.
    static QMdiSubWindow* Open(Station& station, QMdiArea* area);

    static constexpr int FormWidth = 9180, FormHeight = 3810;  // twips

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Render();
    void CloseFrame();

    Station& station_;
    std::array<QLabel*, 6> label1_{};
    std::array<QLineEdit*, 6> text1_{};
    std::array<QPushButton*, 3> command1_{};
    bool closed_ = false;
};

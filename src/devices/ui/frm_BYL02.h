#pragma once
#include "devices/AerosolMonitorWindow.h"
#include <QWidget>
#include <array>

class ChartComponent;
class MyButton;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;
class QTimeEdit;
class Station;

// "BYL-02": the aerosol monitor's service window inside the main window. Renders
// AerosolMonitorWindow and forwards its buttons, boxes and keys; the controls keep the
// form's names ("Command2(11)", "Text1(9)", "ecGraph1(0)").
class frm_BYL02 : public QWidget {
    Q_OBJECT
public:
    static constexpr int WidthTwips = 18030;
    static constexpr int HeightTwips = 6735;

    explicit frm_BYL02(Station& station, QWidget* parent = nullptr);

    // Shows the window in the area, creating it when it is not there.
    static QMdiSubWindow* Open(Station& station, QMdiArea* area);
    // A device code read while the window is not open (the cycle's information step) opens
    // it with the code as its caption; an open window only takes the new caption.
    static void OpenOnCodeRead(Station& station, QMdiArea* area);

    AerosolMonitorWindow& Model() { return model_; }

    QFrame* Frame1 = nullptr;
    std::array<QPushButton*, aerosolservice::CommandCount> Command2{};
    std::array<QLineEdit*, 17> Text1{};  // Text1(1) does not exist
    std::array<QLabel*, 10> Label1{};
    QCheckBox* Check1 = nullptr;
    QCheckBox* Check2 = nullptr;
    QCheckBox* Check3 = nullptr;
    QCheckBox* Check4 = nullptr;
    QTimeEdit* DTPicker1 = nullptr;
    ChartComponent* ecGraph1 = nullptr;
    MyButton* Command1 = nullptr;  // Command1(1), "&Zavřít"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The open window in the area, or none.
    static QMdiSubWindow* Shown(QMdiArea* area);
    void BuildLeftSide();
    void BuildDetectorBoxes();
    void BuildSpectrumSide();
    void Connect();
    void Render();
    void RenderBoxes();
    void DrawSpectrum(int side);
    void CloseWindow();

    Station& station_;
    AerosolMonitorWindow model_;
    // Closing waits for the command in progress: it still writes into the window.
    bool closePending_ = false;
};

#pragma once
#include <QWidget>
#include <array>

class ChartComponent;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class Station;

// "Aktuální data GRAF": the probe list "seznam_p", the chart "graf_p" and the controls
// "Check1".."Check4", "Text1", "Text2", "Text3(0)", "Text3(1)" and "Command1(0)".."Command1(3)"
// (Start, Stop, New, Close). It renders the trend recorder and forwards its controls; the
// chart gets at most two points per pixel column of each line.
class frm_prubeh : public QWidget {
    Q_OBJECT
public:
    explicit frm_prubeh(Station& station, QWidget* parent = nullptr);
    ~frm_prubeh() override;

    // The open window, or a new one centred on the screen; shown.
    static frm_prubeh* Open(Station& station);

    ChartComponent* Chart() const { return graf_p_; }
    // Draws the recorder's chart now (the model's changes are drawn at once too).
    void RenderChart();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildChart();
    void ShowRecorderState();

    Station& station_;
    QListWidget* seznam_p_;
    ChartComponent* graf_p_;
    std::array<QCheckBox*, 5> check_{};  // 1..4
    QLineEdit* text1_;
    QLineEdit* text2_;
    std::array<QLineEdit*, 2> text3_{};
    std::array<QPushButton*, 4> command1_{};
    qint64 builtNumber_ = -1;
    bool unloaded_ = false;
};

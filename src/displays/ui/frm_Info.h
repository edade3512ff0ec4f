#pragma once
#include <QWidget>
#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Station;

// The probe information window: number and map "Label1", the information text "Text1", the
// marker's place "Text2(0)" and "Text2(1)", "Check1" ("Poloha myší") and the buttons
// "Command2" ("&Přesun"), "Command3" ("&Servis"), "Command1" ("&Zavřít"). It floats above
// the other windows, renders the information window model and forwards its controls.
class frm_Info : public QWidget {
    Q_OBJECT
public:
    explicit frm_Info(Station& station, QWidget* parent = nullptr);

    // Keeps a window in step with the model: created at the top right of `area`'s owner
    // when the model opens, destroyed when it closes.
    static void Follow(Station& station, QWidget* mainWindow, QWidget* innerArea);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Render();

    Station& station_;
    QLabel* label1_;
    QPlainTextEdit* text1_;
    std::array<QLineEdit*, 2> text2_{};
    QCheckBox* check1_;
    QPushButton* command1_;
    QPushButton* command2_;
    QPushButton* command3_;
};

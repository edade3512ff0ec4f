#pragma once
#include "devices/ModuleService.h"
#include <QDialog>
#include <array>

class MyButton;
class QLabel;
class QLineEdit;
class Station;

// The module service's parameter dialog: the port and the boxes of one command, "&Ok"
// runs it, "&Zavřít" leaves. Renders the setup moduleservice::PrepareDialog gives and
// forwards the buttons; top-level, centred, modal.
class frm_VASK : public QDialog {
    Q_OBJECT
public:
    static constexpr int WidthTwips = 4560;
    static constexpr int HeightTwips = 3960;

    explicit frm_VASK(Station& station, QWidget* parent = nullptr);

    // Every opening starts from the design values; the command's boxes are enabled.
    void Prepare(const moduleservice::DialogSetup& setup);

    QLineEdit* Text1(int index) const { return text1_.at(size_t(index)); }
    MyButton* Command1(int index) const { return command1_.at(size_t(index)); }

    // Esc; does nothing while a command runs.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OkClicked();
    void CloseClicked();
    void Finish(moduleservice::Outcome outcome);
    moduleservice::BoxTexts Texts() const;

    Station& station_;
    std::array<QLineEdit*, moduleservice::BoxCount> text1_{};
    std::array<MyButton*, 2> command1_{};
    bool running_ = false;  // a command is talking to the module
};

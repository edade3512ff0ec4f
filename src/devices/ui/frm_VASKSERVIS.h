#pragma once
#include <QWidget>
#include <array>

class MyButton;
class QMdiArea;
class QMdiSubWindow;
class Station;
class frm_VASK;

// "VASK servis": the data-collection module's command menu, a fixed child window of the
// main window. Each of the first ten buttons prepares and opens the dialog frm_VASK for
// its command; the eleventh closes the menu.
class frm_VASKSERVIS : public QWidget {
    Q_OBJECT
public:
    static constexpr int WidthTwips = 3135;
    static constexpr int HeightTwips = 4965;

    frm_VASKSERVIS(Station& station, QMdiArea* area, QWidget* parent = nullptr);

    // Opens the menu in the area at 100, 100 twips, or brings the open one forward.
    static QMdiSubWindow* Open(Station& station, QMdiArea* area);

    MyButton* Command1(int index) const { return command1_.at(size_t(index)); }
    frm_VASK* Dialog() const { return dialog_; }

    // The preparation of the dialog for a command, then the dialog, modal.
    void ShowModuleServiceDialog(int command);

private:
    void ShowMonitorInNormalSize();

    Station& station_;
    QMdiArea* area_;
    std::array<MyButton*, 11> command1_{};
    frm_VASK* dialog_ = nullptr;
};

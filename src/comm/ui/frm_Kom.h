#pragma once
#include <QWidget>
#include <array>

class QCheckBox;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QPlainTextEdit;
class Station;

// "Zobrazení komunikace": the device traffic as text, requests in txtTerm(0) above, answers,
// results and errors in txtTerm(1) below, rendered from the station's CommMonitor; Check1
// switches the communication log on and off. Controls are named for the tests that find them.
class frm_Kom : public QWidget {
    Q_OBJECT
public:
    static constexpr int WidthTwips = 8580;
    static constexpr int HeightTwips = 5445;

    explicit frm_Kom(Station& station, QWidget* parent = nullptr);

    QPlainTextEdit* txtTerm(int index) const { return panes_.at(size_t(index)); }
    QCheckBox* Check1() const { return check1_; }

    // Opens the monitor in the main window's area once; later calls find it there. It starts
    // minimised, out of the operator's way, until the toolbar shows it.
    static QMdiSubWindow* Open(Station& station, QMdiArea* area);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Append(int pane, const QString& text);
    // The pane shown anew from the monitor's text.
    void Render(int pane);
    void Clear();
    void SyncCheckBox();

    Station& station_;
    QWidget* picture1_ = nullptr;
    QCheckBox* check1_ = nullptr;
    QLineEdit* text1_ = nullptr;
    std::array<QPlainTextEdit*, 2> panes_{};
};

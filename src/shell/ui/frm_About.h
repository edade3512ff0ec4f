#pragma once
#include <QDialog>

class QLabel;
class QPushButton;
class Station;

// "O programu ZOLT": title, version, description and notice. A click on the icon makes probe
// 1's demonstration values ten times larger, a click on the bottom label ten times smaller.
// Controls are named for the tests that find them: picIcon, lblTitle, lblVersion,
// lblDescription, lblDisclaimer, Label1, Line1(0), Line1(1), cmdOK.
class frm_About : public QDialog {
    Q_OBJECT
public:
    explicit frm_About(Station& station, QWidget* parent = nullptr);

    // Shows the one About window, centred and on top; a second opening brings it back.
    static frm_About* Open(Station& station, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Station& station_;
    QLabel* picIcon_ = nullptr;
    QLabel* label1_ = nullptr;
};

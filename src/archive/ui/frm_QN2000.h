#pragma once
#include <QWidget>
#include <array>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class Station;

// "QN2000": the data logger's files in "DATA", the probe slots, and "&Transport", which
// takes every file of a "VASK" or "ZI16" slot into its yearly database.
class frm_QN2000 : public QWidget {
    Q_OBJECT
public:
    explicit frm_QN2000(Station& station, QWidget* parent = nullptr);

    void Transport();

    std::array<QLabel*, 2> Label1{};
    QListWidget* File1 = nullptr;
    QListWidget* List1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    std::array<QPushButton*, 2> Command1{};

private:
    void FillLists();

    Station& station_;
};

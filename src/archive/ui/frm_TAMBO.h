#pragma once
#include <QWidget>

class QPushButton;
class Station;

// "TAMBO": one button that fills this year's test archives C01 and C02.
class frm_TAMBO : public QWidget {
    Q_OBJECT
public:
    explicit frm_TAMBO(Station& station, QWidget* parent = nullptr);
    QPushButton* Command1 = nullptr;  // "ZAZNAMY"

private:
    Station& station_;
};

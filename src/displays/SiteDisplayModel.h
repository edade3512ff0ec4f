#pragma once
#include "cycle/StatusColours.h"
#include "cycle/ValueCaption.h"
#include <QObject>
#include <QString>
#include <array>

// One of the twenty rows of the site display: the probe's name [Label1(j)], the status box
// [Shape2(j)] and the value [Label3(j)].
struct SiteRow {
    QString Name = QStringLiteral("NAZEV SONDY");
    ColourValue Fill = Rgb(0, 255, 0);
    ColourValue ValueFore = Rgb(0, 0, 0);
    QString ValueText = FirstValueCaption();
};

// What the site display frm_DOLN shows; logic writes it, the window renders it.
class SiteDisplayModel : public QObject {
    Q_OBJECT
public:
    static constexpr int RowCount = 20;
    std::array<SiteRow, RowCount> Rows{};
    bool NamesFromGroup = false;  // group 1 has exactly twenty members: names shown, 40 twips lower

    void Changed() { emit changed(); }

signals:
    void changed();
};

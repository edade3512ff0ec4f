#pragma once
#include <QObject>
#include <QString>
#include <array>

// What the GM probe window frm_TRV3D shows: the five parameter boxes Text1(1)..Text1(5) and
// whether its three buttons Command1(0..2) take presses. The window edits the boxes, the
// cycle's information step fills them and gives the buttons back; the window renders it.
class Trv3dWindowModel : public QObject {
    Q_OBJECT
public:
    static constexpr int FirstBox = 1;
    static constexpr int LastBox = 5;
    static inline const QString Unknown = QStringLiteral("?");

    std::array<QString, LastBox + 1> Text1{Unknown, Unknown, Unknown, Unknown, Unknown, Unknown};
    bool ButtonsEnabled = true;  // "&Zavřít", "&Přečíst", "&Nastavit"
    // Counts the window's openings and closings: what a request's exchanges read after the
    // window that asked for them went away belongs to no window.
    quint32 Generation = 0;

    void Changed() { emit changed(); }
    void Reset() {
        Text1.fill(Unknown);
        ButtonsEnabled = true;
        ++Generation;
    }

signals:
    void changed();
};

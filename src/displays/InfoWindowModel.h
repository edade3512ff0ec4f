#pragma once
#include <QObject>
#include <QString>
#include <array>

// What the probe information window frm_Info shows. Logic opens and closes it and writes its
// texts (the cycle writes Text1 and Command1's state); the window renders it.
class InfoWindowModel : public QObject {
    Q_OBJECT
public:
    static inline const QString DesignText1 = QStringLiteral("Info\r\n");

    bool Open = false;
    int Probe = 0;          // the probe the window was opened for
    int Map = 0;            // CurrentMap at the opening
    QString Caption = QStringLiteral("Informace");
    QString Label1 = QStringLiteral("?");
    QString Text1 = DesignText1;
    std::array<QString, 2> Text2{QStringLiteral("?"), QStringLiteral("?")};
    bool Check1 = false;           // "Poloha myší"
    bool Command1Enabled = true;   // "&Zavřít"
    bool Command2Enabled = true;   // "&Přesun"
    bool Command3Enabled = true;   // "&Servis"

    void Changed() { emit changed(); }
    void Reset() {
        Open = false;
        Probe = Map = 0;
        Caption = QStringLiteral("Informace");
        Label1 = QStringLiteral("?");
        Text1 = DesignText1;
        Text2 = {QStringLiteral("?"), QStringLiteral("?")};
        Check1 = false;
        Command1Enabled = Command2Enabled = Command3Enabled = true;
    }

signals:
    void changed();
    void opened();   // the window is to be created and shown
    void closed();   // the window is to be destroyed
};

#pragma once
#include <QObject>
#include <QString>

// The aerosol monitor window's caption: "BYL-02" until the monitor's command 0 first reads
// the device code, then that code (or the result code of the failed read). The window's own
// button and the cycle's information step both run that command; the caption is kept here,
// not in the window, so that a window opened later shows it too, and a code read while no
// window is open opens one to show it.
class AerosolMonitorCaption : public QObject {
    Q_OBJECT
public:
    QString Text = QStringLiteral("BYL-02");

    void Set(const QString& text) {
        Text = text;
        emit changed();
    }

signals:
    void changed();
};

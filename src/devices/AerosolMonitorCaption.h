#pragma once
#include <QObject>
#include <QString>

// The aerosol monitor window's caption: the device code that the monitor's command 0 read
// last (or its result code). The window's own button and the cycle's information step both
// run that command; an open window shows the answer whoever asked.
class AerosolMonitorCaption : public QObject {
    Q_OBJECT
public:
    QString Text;

    void Set(const QString& text) {
        Text = text;
        emit changed();
    }

signals:
    void changed();
};

#pragma once
#include <QByteArray>
#include <QString>

class Station;
struct ProbeRecord;
struct SlotRoute;

// One probe's turn in the information step: the probe, the link the cycle asked it through
// in this turn, and the information window the step writes into.
class InfoBlockTurn {
public:
    InfoBlockTurn(Station& station, int slot, const SlotRoute& route);

    Station& station;
    const int slot;
    ProbeRecord& probe;

    // One exchange with the probe on the slot's own route (its configuration text as the
    // folder). `parameter` travels after the code's letters; the result is the decoded answer
    // or a result code ("ERR3", "" ...).
    QByteArray Send(const QByteArray& code, const QByteArray& parameter, const char* statusText);

    // frm_Info is still open for this probe: the operator may close it while an exchange
    // waits, and a closed window keeps nothing that the step writes afterwards.
    bool InfoWindowOpen() const;
    void SetInfoText(const QString& text);
    void AppendInfoText(const QString& text);

private:
    const SlotRoute& route_;
};

// frm_Info is open and was opened for this probe slot.
bool InfoWindowOpenFor(const Station& station, int slot);

// "&Zavřít" of frm_Info stays disabled while a block talks to the probe, and comes back
// whatever ends the block (an error of one probe goes on to the next slot). Only a window
// opened for the slot is touched: one opened meanwhile for another probe is left alone.
class InfoCloseDisabled {
public:
    InfoCloseDisabled(Station& station, int slot);
    ~InfoCloseDisabled();
    InfoCloseDisabled(const InfoCloseDisabled&) = delete;
    InfoCloseDisabled& operator=(const InfoCloseDisabled&) = delete;

private:
    Station& station_;
    const int slot_;
};

// " [n" and the last four characters of the unit (all of a shorter one) and "]": the limits
// and readings of a GM probe are kept in nano-units ("uSv/h" -> " [nSv/h]").
QString NanoUnitSuffix(const QString& unit);

// A value of the probe's answer as a window shows it: empty when the answer did not come, so
// that nothing else stands in for it.
inline QString IfRead(bool read, const QString& value) { return read ? value : QString(); }

// A device text (code page 1250 bytes) as shown in a window.
QString DeviceText(const QByteArray& bytes);

// The line end of the information window's texts.
inline const QString InfoLineEnd = QStringLiteral("\r\n");

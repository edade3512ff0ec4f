#pragma once
#include "comm/NetScan.h"
#include <QWidget>
#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;
class Station;
namespace LAN { class EchoSender; }

// "NET scan": pings a range of IP addresses and asks every one that answers for the device
// codes of a range of bus addresses; the answers show in the communication monitor.
// Controls are named for the tests that find them: Text1(0)..Text1(3) the start address,
// Text1(4)..Text1(7) the stop address, Text2(0) "A start :", Text2(1) "A stop :", Text2(2)
// "Port :", Label2 the station's own address, Command1(0) "&Scan LAN", Command1(2)
// "S&top scan LAN", Command1(1) "&Zavřít".
class net_scan : public QWidget {
    Q_OBJECT
public:
    // What the window asks of the main window: the station address window (modal) and
    // making room for the monitor when a scan starts.
    struct Hooks {
        // Returns at once; the callback runs once the station address window has closed.
        std::function<void(std::function<void()>)> openStationAddress;
        std::function<void()> beforeScan;
    };

    net_scan(Station& station, LAN::EchoSender& echo, Hooks hooks, QWidget* parent = nullptr);

    // The window in the MDI area at 100, 100 twips, created on first use.
    static QMdiSubWindow* Open(Station& station, QMdiArea* area, LAN::EchoSender& echo,
                               Hooks hooks);

    QLineEdit* Text1(int index) const { return text1_.at(size_t(index)); }
    QLineEdit* Text2(int index) const { return text2_.at(size_t(index)); }
    QLabel* Label2() const { return label2_; }
    QPushButton* Command1(int index) const { return command1_.at(size_t(index)); }
    bool Scanning() const { return scanning_; }
    NetScanForm Form() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Load();
    void Scan();
    void Stop();
    void CloseWindow();

    Station& station_;
    LAN::EchoSender& echo_;
    Hooks hooks_;
    std::array<QLineEdit*, 8> text1_{};
    std::array<QLineEdit*, 3> text2_{};
    QLabel* label2_ = nullptr;
    std::array<QPushButton*, 3> command1_{};
    bool scanning_ = false;
    bool closeAfterScan_ = false;
};

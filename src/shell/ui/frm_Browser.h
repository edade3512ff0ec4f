#pragma once
#include <QWidget>

class QComboBox;
class QLabel;
class QToolBar;
class QWebEngineView;

// A simple web browser: an address box and the page, with Back, Forward, Stop, Refresh and
// Home. The caption says "Working..." while a page loads, then the page's name. Controls are
// named for the tests that find them: tbToolBar (actions "Back", "Forward", "Stop", "Refresh",
// "Home"), picAddress, lblAddress, cboAddress, brwWebBrowser.
class frm_Browser : public QWidget {
    Q_OBJECT
public:
    explicit frm_Browser(QWidget* parent = nullptr);

    // What the web engine needs before the application object exists. As root the engine
    // runs without its sandbox, which refuses to start for root and would end the process.
    static void PrepareEngine();

    // The page "Home" shows: the empty start page.
    static QUrl HomePage();
    QComboBox* cboAddress() const { return address_; }
    QWebEngineView* brwWebBrowser() const { return view_; }
    QToolBar* tbToolBar() const { return toolbar_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Navigate(const QString& address);
    void ShowLocationName();
    void LayOut();

    QToolBar* toolbar_ = nullptr;
    QWidget* picAddress_ = nullptr;
    QLabel* lblAddress_ = nullptr;
    QComboBox* address_ = nullptr;
    QWebEngineView* view_ = nullptr;
};

/*
 * Drives frm_Browser against a local PageServer: it types an address and presses Enter, then uses
 * the toolbar's Back, Forward, Refresh, Stop and Home actions, checking that the window title
 * follows each loaded page. The server answers each request with a small HTML page and closes the
 * connection. It counts requests for /a so that a second load on Enter shows up. Waits run the
 * event loop through RunEventsPatiently and PassOwnTimeRunningEvents rather than sleeping for a
 * fixed time.
 */
#include "shell/ui/frm_Browser.h"
#include "support/PatientWait.h"
#include "support/Screens.h"
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QToolBar>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace {
// Serves two pages on 127.0.0.1: "/a" titled "Stránka A" and "/b" titled "Stránka B".
class PageServer : public QTcpServer {
public:
    PageServer() {
        // No port is given, so the system picks a free one, and Url reads it back through
        // serverPort.
        listen(QHostAddress(QStringLiteral("127.0.0.1")));
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                // Each readyRead answers from whatever readAll returns, looking only at the start
                // of the request line.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->readAll();
                    if (request.startsWith("GET /a ")) ++requestsOfA;
                    // Any path not starting with /b gets page A, but only requests whose line
                    // starts with "GET /a " are counted.
                    const QByteArray page = request.startsWith("GET /b") ? "B" : "A";
                    const QByteArray body = "<html><head><meta charset=\"utf-8\"><title>Str\xc3\xa1nka " +
                                            page + "</title></head><body><h1>" + page +
                                            "</h1></body></html>";
                    // The Content-Length header and the closed connection tell the browser the
                    // page is complete.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                                  "Connection: close\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    int requestsOfA = 0;
    QString Url(const char* path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(QLatin1String(path));
    }
};

// Returns true once the title matches within RunEventsPatiently's waiting time, and false
// otherwise.
bool WaitForTitle(QWidget* w, const QString& title) {
    return RunEventsPatiently([&] { return w->windowTitle() == title; });
}
}  // namespace

TEST(BrowserWindow, LoadsTypedAddressesAndMovesThroughItsHistory) {
    PageServer server;
    ASSERT_TRUE(server.isListening());
    auto* browser = new frm_Browser();
    browser->show();
    EXPECT_TRUE(browser->cboAddress()->currentText().isEmpty());
    for (const char* key : {"Back", "Forward", "Stop", "Refresh", "Home"})
        EXPECT_NE(browser->tbToolBar()->findChild<QAction*>(QString::fromLatin1(key)), nullptr) << key;
    EXPECT_EQ(browser->tbToolBar()->findChild<QAction*>("Refresh")->toolTip(),
              QStringLiteral("Znovunačtení"));

    QSignalSpy started(browser->brwWebBrowser(), &QWebEngineView::loadStarted);
    QLineEdit* box = browser->cboAddress()->lineEdit();
    QTest::keyClicks(box, server.Url("/a"));
    QTest::keyClick(box, Qt::Key_Return);
    // The title reads "Working..." straight after Enter, before any events have run.
    EXPECT_EQ(browser->windowTitle(), "Working...");
    ASSERT_TRUE(WaitForTitle(browser, QStringLiteral("Stránka A"))) << browser->windowTitle().toStdString();
    // Lets 300 ms of the process's own time pass so that a duplicate load, had one been triggered,
    // would have started and been counted.
    PassOwnTimeRunningEvents(300);  // a second load would have started by now
    EXPECT_EQ(started.size(), 1);  // Enter loads the page once
    EXPECT_EQ(server.requestsOfA, 1);

    box->selectAll();
    QTest::keyClicks(box, server.Url("/b"));
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(WaitForTitle(browser, QStringLiteral("Stránka B")));
    PassOwnTimeRunningEvents(300);  // the page is drawn a moment after its title arrives
    SaveScreen(browser, QStringLiteral("frm_Browser"));
    screen::ExpectControlsShown(browser);
    // Besides being saved, the screenshot must show the address box actually drawn in the grabbed
    // image.
    EXPECT_TRUE(screen::ShowsText(browser->grab().toImage(), browser, browser->cboAddress()->lineEdit()));

    auto trigger = [&](const char* key) {
        browser->tbToolBar()->findChild<QAction*>(QString::fromLatin1(key))->trigger();
    };
    trigger("Back");
    EXPECT_TRUE(WaitForTitle(browser, QStringLiteral("Stránka A")));
    trigger("Forward");
    EXPECT_TRUE(WaitForTitle(browser, QStringLiteral("Stránka B")));
    // Refresh is recognised by a new loadStarted signal, since the title stays the same.
    const int before = int(started.size());
    trigger("Refresh");
    EXPECT_TRUE(RunEventsPatiently([&] { return started.size() > before; }));
    EXPECT_TRUE(WaitForTitle(browser, QStringLiteral("Stránka B")));
    trigger("Stop");
    // Stop on a page that has finished loading leaves its title unchanged.
    EXPECT_EQ(browser->windowTitle(), QStringLiteral("Stránka B"));
    trigger("Home");
    RunEventsPatiently([&] { return browser->brwWebBrowser()->url() == frm_Browser::HomePage(); });
    EXPECT_EQ(browser->brwWebBrowser()->url(), frm_Browser::HomePage());
    browser->close();
    // Runs any pending deferred deletions before the test returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

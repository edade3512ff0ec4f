// UDP devices named by host name: each name is looked up once and its address kept, the
// lookup never holds up the station, a device that falls silent has its name looked up again
// (at most once a minute), and a name that cannot be looked up fails the transaction with a
// Czech text that says why. The names are served by a stub resolver that knows only loopback
// addresses; no name server is asked.
#include "comm/CommStation.h"
#include "comm/HostAddressCache.h"
#include "comm/HostResolver.h"
#include "comm/ProbeTransaction.h"
#include "comm/SystemHostResolver.h"
#include "sim/GenericDevice.h"
#include "sim/SimServer.h"
#include "support/PacedClock.h"
#include "support/PatientWait.h"
#include <gtest/gtest.h>
#include <QFile>
#include <QNetworkDatagram>
#include <QTest>
#include <QUdpSocket>

namespace {

class StubResolver final : public HostResolver {
public:
    QHash<QString, QHostAddress> names;  // the names it knows
    QHash<QString, Failure> failures;    // why any other is not found; NameNotFound if not here
    bool holdAnswers = false;            // answers only when Release() is called
    QStringList looked;                  // every lookup, in order
    int running = 0;                     // lookups not answered yet

    void Lookup(const QString& name, Done done) override {
        looked << name;
        ++running;
        auto answer = [this, name, done] {
            --running;
            if (names.contains(name)) done({names.value(name)}, Failure::None);
            else done({}, failures.value(name, Failure::NameNotFound));
        };
        if (holdAnswers) held_.append(answer);
        else QTimer::singleShot(20, &answersFrom_, answer);
    }
    void Release() {
        const auto answers = std::move(held_);
        for (const auto& answer : answers) answer();
    }

private:
    QList<std::function<void()>> held_;
    QObject answersFrom_;
};

// The standard time-out made an hour, and after 5 s the station's clock moved past it: only a
// transaction that waits (for a name, or an answer that does not come) sees it.
class WaitGuard {
public:
    WaitGuard(CommStation& s, ManualClock& clock) {
        s.comm().AnswerTimeout = 3600.0f * 1000.0f;
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this, &clock] {
            waited_ = true;
            clock.Advance(2 * 3600 * 1000);
        });
        timer_.start(5000);
    }
    bool StationWaited() const { return waited_; }

private:
    QTimer timer_;
    bool waited_ = false;
};

struct Call {
    QByteArray command;
    QByteArray answer;
};

const QString PanelA = QStringLiteral("panel-a");
const QString PanelB = QStringLiteral("panel-b");

class UdpHostNames : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto [host, code, line] : {std::tuple{"127.0.0.2", "A v 1", &lineA},
                                        std::tuple{"127.0.0.3", "B v 1", &lineB}}) {
            *line = server.addUdpLine(QString::fromLatin1(host));
            ASSERT_NE(*line, nullptr) << server.lastError().toStdString();
            (*line)->addDevice(std::make_unique<sim::GenericDevice>(5, code));
        }
        InstallResolver();
    }
    // A fresh resolver; the station forgets what the last one found.
    void InstallResolver() {
        resolver = new StubResolver;
        resolver->names = {{PanelA, QHostAddress(QStringLiteral("127.0.0.2"))},
                           {PanelB, QHostAddress(QStringLiteral("127.0.0.3"))}};
        s.comm().Hosts().SetResolver(std::unique_ptr<HostResolver>(resolver));
    }
    // The device code of the device behind the link; the line's own port.
    Call Ask(const QString& link, const sim::SimUdpLine* line) {
        Call call{"C", "stale"};
        QString folder;
        ProbeTransaction(*s.station, call.command, call.answer, 5, QStringLiteral("Kod sondy"),
                         int(line->port()), link, folder);
        return call;
    }
    int RequestsOn(const sim::SimUdpLine* line) const {
        int n = 0;
        for (const sim::SimRequest& r : server.requests()) n += r.line == line->name();
        return n;
    }
    // A request that expects no answer, to PanelA.
    void Feed(const QByteArray& code, const QByteArray& parameter, int port) {
        QByteArray command = code;
        QByteArray answer = parameter;
        QString folder;
        ProbeTransaction(*s.station, command, answer, 5, QStringLiteral("Panel"), port, PanelA, folder);
    }
    // Lets the lookups under way answer.
    void LetLookupsEnd() {
        EXPECT_TRUE(RunEventsPatiently([this] { return resolver->running == 0; }, 5000));
    }

    CommStation s;
    // The station's usual clock in tests, run by the events' turns, moved on by hand too:
    // time-outs pass as they do, and a minute passes in one step.
    ManualClock& clock = s.clock;
    sim::SimServer server{MonotonicOf(s.station->clock)};
    sim::SimUdpLine* lineA = nullptr;
    sim::SimUdpLine* lineB = nullptr;
    StubResolver* resolver = nullptr;  // owned by the station's cache
};

}  // namespace

// Two devices on two names, asked in turn as the cycle asks them: the socket is set up anew
// at every change of device, but each name goes to the name server once.
TEST_F(UdpHostNames, EachNameIsLookedUpOnceAndKept) {
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(Ask(PanelA, lineA).answer, "A v 1");
        EXPECT_EQ(Ask(PanelB, lineB).answer, "B v 1");
    }
    EXPECT_EQ(resolver->looked, (QStringList{PanelA, PanelB}));
    // A literal address is no name.
    EXPECT_EQ(Ask(QStringLiteral("127.0.0.3"), lineB).answer, "B v 1");
    EXPECT_EQ(resolver->looked.size(), 2);
    EXPECT_EQ(RequestsOn(lineA), 3);
    EXPECT_EQ(RequestsOn(lineB), 4);
}

// While a name is being looked up the station's events go on (the one-second tick, the
// windows); the transaction waits for the name as it waits for an answer.
TEST_F(UdpHostNames, TheStationRunsOnWhileANameIsLookedUp) {
    int passesDuringLookup = 0;
    QTimer stationTick;
    QObject::connect(&stationTick, &QTimer::timeout, [&] { passesDuringLookup += resolver->running; });
    stationTick.start(0);
    EXPECT_EQ(Ask(PanelA, lineA).answer, "A v 1");
    EXPECT_GT(passesDuringLookup, 0);
}

// A device replaced by another at a new address under the same name (or given a new address
// lease): the first request after the change goes unanswered, the name is looked up again
// meanwhile, and the next request reaches the device at its new address, all without a
// restart of the station.
TEST_F(UdpHostNames, ADeviceWhoseNameMovedIsReachedAgainAfterItFellSilent) {
    sim::SimUdpLine* moved = server.addUdpLine(QStringLiteral("127.0.0.4"), lineA->port());
    ASSERT_NE(moved, nullptr) << server.lastError().toStdString();
    moved->addDevice(std::make_unique<sim::GenericDevice>(5, "N v 2"));
    ASSERT_EQ(Ask(PanelA, lineA).answer, "A v 1");

    lineA->removeDevice(5);
    resolver->names[PanelA] = QHostAddress(QStringLiteral("127.0.0.4"));
    EXPECT_EQ(Ask(PanelA, lineA).answer, "ERR3");
    LetLookupsEnd();
    EXPECT_EQ(Ask(PanelA, lineA).answer, "N v 2");
    EXPECT_EQ(resolver->looked, (QStringList{PanelA, PanelA}));
    EXPECT_EQ(RequestsOn(lineA), 2);
    EXPECT_EQ(RequestsOn(moved), 1);
}

// Silent devices have their names looked up again at most once a minute per name, counted on
// the station's clock; a request while the name is known again costs no lookup.
TEST_F(UdpHostNames, ASilentDevicesNameIsLookedUpAgainAtMostOnceAMinute) {
    s.comm().AnswerTimeout = 100.0f;
    ASSERT_EQ(Ask(PanelA, lineA).answer, "A v 1");
    ASSERT_EQ(Ask(PanelB, lineB).answer, "B v 1");
    for (sim::SimUdpLine* line : {lineA, lineB}) line->addFault(-1, {}, sim::SimFault::silence());
    const auto lookupsAfterSilentRequest = [this](const QString& name, sim::SimUdpLine* line) {
        EXPECT_EQ(Ask(name, line).answer, "ERR3");
        LetLookupsEnd();
        return resolver->looked.count(name);
    };
    EXPECT_EQ(lookupsAfterSilentRequest(PanelA, lineA), 2);
    EXPECT_EQ(lookupsAfterSilentRequest(PanelA, lineA), 2);
    // Another name has a minute of its own.
    EXPECT_EQ(lookupsAfterSilentRequest(PanelB, lineB), 2);
    clock.Advance(HostAddressCache::LookUpAgainAfterMs - 10000);
    EXPECT_EQ(lookupsAfterSilentRequest(PanelA, lineA), 2);
    clock.Advance(10000);
    EXPECT_EQ(lookupsAfterSilentRequest(PanelA, lineA), 3);
    EXPECT_EQ(lookupsAfterSilentRequest(PanelB, lineB), 3);
}

// A name looked up again is not waited for: until the answer comes the requests go to the
// address the name had, also when the cycle comes back to the device from another one and
// aims the socket anew. The time-out is an hour and the guard moves the station's clock past
// it after 5 s: only a transaction that waits for the lookup sees the guard.
TEST_F(UdpHostNames, ARequestDoesNotWaitForItsNameToBeLookedUpAgain) {
    ASSERT_EQ(Ask(PanelA, lineA).answer, "A v 1");
    ASSERT_EQ(Ask(PanelB, lineB).answer, "B v 1");
    lineA->addFault(5, "C", sim::SimFault::silence().oneShot());
    resolver->holdAnswers = true;
    ASSERT_EQ(Ask(PanelA, lineA).answer, "ERR3");
    ASSERT_EQ(resolver->running, 1);

    const WaitGuard guard(s, clock);
    EXPECT_EQ(Ask(PanelB, lineB).answer, "B v 1");
    EXPECT_EQ(Ask(PanelA, lineA).answer, "A v 1");
    EXPECT_FALSE(guard.StationWaited());
    EXPECT_EQ(resolver->running, 1);
    EXPECT_EQ(RequestsOn(lineA), 3);

    // A name server out of reach tells nothing of where the device is: its address stays.
    resolver->names.remove(PanelA);
    resolver->failures[PanelA] = HostResolver::Failure::ServiceUnreachable;
    resolver->Release();
    EXPECT_EQ(Ask(PanelA, lineA).answer, "A v 1") << s.comm().monitor.Answers().toStdString();
}

namespace {

// A display panel's two addresses on one port: where its name pointed, and where it points
// after the move.
class MovingPanel {
public:
    MovingPanel() {
        for (int attempt = 0; attempt < 20 && !bound_; ++attempt) {
            old_.close();
            moved_.close();
            bound_ = old_.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0) &&
                     moved_.bind(QHostAddress(QStringLiteral("127.0.0.3")), old_.localPort());
        }
    }
    bool Bound() const { return bound_; }
    int Port() const { return int(old_.localPort()); }
    // The datagrams each address received so far (the old one's, the new one's).
    std::pair<int, int> Received() {
        PassOwnTimeRunningEvents(20);  // what is on its way over the loopback arrives
        for (auto [socket, count] : {std::pair{&old_, &atOld_}, std::pair{&moved_, &atMoved_}})
            while (socket->hasPendingDatagrams()) {
                socket->receiveDatagram();
                ++*count;
            }
        return {atOld_, atMoved_};
    }

private:
    QUdpSocket old_;
    QUdpSocket moved_;
    bool bound_ = false;
    int atOld_ = 0;
    int atMoved_ = 0;
};

// The requests that expect no answer: the two panel feeds, and the GM probe's clock set,
// which the probe never answers.
struct Unanswered {
    const char* code;
    const char* parameter;
};
constexpr Unanswered UnansweredCodes[] = {{"S_PANEL", "PAL"}, {"D_PANEL", "telegram"}, {"T", ""}};

}  // namespace

// A display panel is only fed and never answers, so no silence tells that its name moved:
// its name is looked up again in the background once its address is a minute old on the
// station's clock, and the feeds after the answer go to the new address. Before the minute the
// name server is not asked again.
TEST_F(UdpHostNames, AFedPanelWhoseNameMovedIsFedAtItsNewAddressAfterAMinute) {
    for (const Unanswered& c : UnansweredCodes) {
        SCOPED_TRACE(c.code);
        InstallResolver();
        MovingPanel panel;
        ASSERT_TRUE(panel.Bound());
        const auto feed = [&] { Feed(c.code, c.parameter, panel.Port()); };
        feed();
        EXPECT_EQ(panel.Received(), std::pair(1, 0));
        resolver->names[PanelA] = QHostAddress(QStringLiteral("127.0.0.3"));
        clock.Advance(HostAddressCache::LookUpAgainAfterMs - 10000);
        feed();
        LetLookupsEnd();
        EXPECT_EQ(resolver->looked.count(PanelA), 1);
        EXPECT_EQ(panel.Received(), std::pair(2, 0));

        clock.Advance(10000);
        feed();  // goes out at once, to the address the name had
        EXPECT_EQ(panel.Received(), std::pair(3, 0));
        LetLookupsEnd();
        EXPECT_EQ(resolver->looked.count(PanelA), 2);
        feed();
        feed();
        EXPECT_EQ(panel.Received(), std::pair(3, 2));
        EXPECT_EQ(resolver->looked.count(PanelA), 2);
    }
}

// The feed never waits for its name to be looked up again: while the name server keeps its
// answer the feeds go to the address the name had, also when the cycle comes back to the
// panel from another device and aims the socket anew. The time-out is an hour and the guard
// moves the station's clock past it after 5 s: only a feed that waits for the lookup sees it.
TEST_F(UdpHostNames, AFeedDoesNotWaitForItsNameToBeLookedUpAgain) {
    MovingPanel panel;
    ASSERT_TRUE(panel.Bound());
    const auto feed = [&] { Feed("S_PANEL", "PAL", panel.Port()); };
    feed();
    ASSERT_EQ(panel.Received(), std::pair(1, 0));
    ASSERT_EQ(Ask(PanelB, lineB).answer, "B v 1");
    resolver->names[PanelA] = QHostAddress(QStringLiteral("127.0.0.3"));
    resolver->holdAnswers = true;
    clock.Advance(HostAddressCache::LookUpAgainAfterMs);

    const WaitGuard guard(s, clock);
    feed();
    EXPECT_EQ(resolver->running, 1);
    ASSERT_EQ(Ask(PanelB, lineB).answer, "B v 1");
    feed();
    EXPECT_FALSE(guard.StationWaited());
    EXPECT_EQ(panel.Received(), std::pair(3, 0));
    EXPECT_EQ(resolver->running, 1);

    resolver->Release();
    feed();
    EXPECT_EQ(panel.Received(), std::pair(3, 1));
}

// A name that is not found, or whose lookup does not end within the standard time-out, fails
// the transaction through the fault handler with the name and the reason in Czech. The socket
// aimed at the previous device is not used meanwhile: nothing meant for the name reaches that
// device.
TEST_F(UdpHostNames, ANameThatCannotBeLookedUpFailsWithItsReason) {
    struct Case {
        const char* name;
        QString link;
        HostResolver::Failure failure;
        bool nameServerSilent;
        QString reason;
        int lookupsAfterTwoRequests;  // a lookup still running is waited for, not repeated
    } cases[] = {
        {"unknown name", QStringLiteral("nowhere"), HostResolver::Failure::NameNotFound, false,
         QStringLiteral("Neznámá adresa: nowhere (název nebyl nalezen)"), 2},
        {"name server out of reach", QStringLiteral("nowhere"),
         HostResolver::Failure::ServiceUnreachable, false,
         QStringLiteral("Neznámá adresa: nowhere (jmenný server není dostupný)"), 2},
        {"silent name server", QStringLiteral("nowhere"), HostResolver::Failure::NameNotFound, true,
         QStringLiteral("Neznámá adresa: nowhere (jmenný server neodpověděl včas)"), 1},
        {"no link text", QString(), HostResolver::Failure::NameNotFound, false,
         QStringLiteral("Neznámá adresa:  (chybí název)"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstallResolver();
        resolver->failures[c.link] = c.failure;
        ASSERT_EQ(Ask(PanelA, lineA).answer, "A v 1");
        resolver->holdAnswers = c.nameServerSilent;
        for (int attempt = 0; attempt < 2; ++attempt) {
            const Call call = Ask(c.link, lineA);
            EXPECT_EQ(call.answer, "");
            EXPECT_TRUE(s.comm().monitor.Answers().contains(c.reason))
                << s.comm().monitor.Answers().toStdString();
            EXPECT_TRUE(s.comm().monitor.Requests().trimmed().endsWith(QStringLiteral(" ERROR !")));
        }
        EXPECT_EQ(resolver->looked.count(c.link), c.lookupsAfterTwoRequests);
        server.waitForRequests(2, 100);
        EXPECT_EQ(RequestsOn(lineA), 1);
        server.clearRequests();
        s.comm().monitor.ClearPanes();
    }
}

// A name server that answers only after the transaction gave up still serves the next one.
TEST_F(UdpHostNames, ALateLookupServesTheNextRequest) {
    resolver->holdAnswers = true;
    EXPECT_EQ(Ask(PanelB, lineB).answer, "");
    resolver->Release();
    EXPECT_EQ(Ask(PanelB, lineB).answer, "B v 1");
    EXPECT_EQ(resolver->looked, QStringList{PanelB});
}

// The system's resolver reports in English, as Qt words the resolver's own failures; the
// station says why in Czech. The lookup runs on a thread of its own and answers on the
// station's.
TEST(UdpHostNamesOfTheSystem, TheSystemsReasonIsSaidInCzech) {
    struct Case {
        QHostInfo::HostInfoError error;
        const char* english;
        QString czech;
    } cases[] = {
        {QHostInfo::HostNotFound, "Host not found", QStringLiteral("(název nebyl nalezen)")},
        {QHostInfo::UnknownError, "Temporary failure in name resolution",
         QStringLiteral("(jmenný server není dostupný)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english);
        CommStation s;
        s.comm().AnswerTimeout = 5000.0f;
        s.comm().Hosts().SetResolver(std::make_unique<SystemHostResolver>([c](const QString& name) {
            QHostInfo info;
            info.setHostName(name);
            info.setError(c.error);
            info.setErrorString(QString::fromLatin1(c.english));
            return info;
        }));
        QByteArray command = "C";
        QByteArray answer = "stale";
        QString folder;
        ProbeTransaction(*s.station, command, answer, 5, QStringLiteral("Kod sondy"), 40000,
                         QStringLiteral("nowhere"), folder);
        EXPECT_EQ(answer, "");
        EXPECT_TRUE(s.comm().monitor.Answers().contains(QStringLiteral("Neznámá adresa: nowhere ") +
                                                        c.czech))
            << s.comm().monitor.Answers().toStdString();
    }
}

// The station's own resolver asks the system: "localhost" is found without a name server.
TEST(UdpHostNamesOfTheSystem, LocalhostReachesTheDeviceOnTheLoopback) {
    CommStation s;
    sim::SimServer server{MonotonicOf(s.station->clock)};
    sim::SimUdpLine* line = server.addUdpLine(QStringLiteral("127.0.0.1"));
    ASSERT_NE(line, nullptr) << server.lastError().toStdString();
    line->addDevice(std::make_unique<sim::GenericDevice>(5, "L v 1"));
    s.comm().AnswerTimeout = 5000.0f;
    QByteArray command = "C";
    QByteArray answer;
    QString folder;
    ProbeTransaction(*s.station, command, answer, 5, QStringLiteral("Kod sondy"), int(line->port()),
                     QStringLiteral("localhost"), folder);
    EXPECT_EQ(answer, "L v 1") << s.comm().monitor.Answers().toStdString();
    EXPECT_EQ(s.comm().Hosts().Address(QStringLiteral("localhost")),
              QHostAddress(QHostAddress::LocalHost));
}

// The name service itself, not Qt's own store of earlier lookups, answers a lookup made again:
// a device whose name moved in the station's /etc/hosts is reached at its new address within
// the minute in which Qt would still give out the old one. Runs where tests/support/in_netns.sh
// gives /etc/hosts a file of the test's own (CTest starts it so); elsewhere it skips.
TEST(UdpHostNamesOfTheSystem, ANameMovedInTheHostsFileIsFoundAgainInNamespace) {
    const QString hostsFile = qEnvironmentVariable("ZOLT_HOSTS_FILE");
    if (qEnvironmentVariable("ZOLT_NETNS_CASE") != QLatin1String("hosts") || hostsFile.isEmpty())
        GTEST_SKIP() << "runs with an /etc/hosts of its own (tests/support/in_netns.sh hosts)";
    // Written in place: /etc/hosts is this very file, mounted over the system's.
    const auto hostsSay = [&hostsFile](const char* address) {
        QFile file(hostsFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("127.0.0.1 localhost\n") + address + " moving-panel\n");
    };
    const QString name = QStringLiteral("moving-panel");
    CommStation s;
    s.comm().AnswerTimeout = 300.0f;
    sim::SimServer server{MonotonicOf(s.station->clock)};
    sim::SimUdpLine* old = server.addUdpLine(QStringLiteral("127.0.0.2"));
    ASSERT_NE(old, nullptr) << server.lastError().toStdString();
    sim::SimUdpLine* moved = server.addUdpLine(QStringLiteral("127.0.0.4"), old->port());
    ASSERT_NE(moved, nullptr) << server.lastError().toStdString();
    old->addDevice(std::make_unique<sim::GenericDevice>(5, "A v 1"));
    moved->addDevice(std::make_unique<sim::GenericDevice>(5, "N v 2"));
    const auto ask = [&] {
        QByteArray command = "C";
        QByteArray answer;
        QString folder;
        ProbeTransaction(*s.station, command, answer, 5, QStringLiteral("Kod sondy"),
                         int(old->port()), name, folder);
        return answer;
    };

    hostsSay("127.0.0.2");
    ASSERT_EQ(ask(), "A v 1") << s.comm().monitor.Answers().toStdString();
    hostsSay("127.0.0.4");
    old->removeDevice(5);
    EXPECT_EQ(ask(), "ERR3");
    EXPECT_TRUE(RunEventsPatiently([&] { return !s.comm().Hosts().Pending(name); }, 10000));
    EXPECT_EQ(ask(), "N v 2") << s.comm().monitor.Answers().toStdString();
}

// UDP devices named by host name: each name is looked up once and its address kept, the
// lookup never holds up the station, and a name that cannot be looked up fails the
// transaction with a text that says so. The names are served by a stub resolver that knows
// only loopback addresses; no name server is asked.
#include "comm/CommStation.h"
#include "comm/HostAddressCache.h"
#include "comm/HostResolver.h"
#include "comm/ProbeTransaction.h"
#include "sim/GenericDevice.h"
#include "sim/SimServer.h"
#include <gtest/gtest.h>

namespace {

class StubResolver final : public HostResolver {
public:
    QHash<QString, QHostAddress> names;  // the names it knows; any other is not found
    bool holdAnswers = false;            // answers only when Release() is called
    QStringList looked;                  // every lookup, in order
    int running = 0;                     // lookups not answered yet

    void Lookup(const QString& name, Done done) override {
        looked << name;
        ++running;
        auto answer = [this, name, done] {
            --running;
            if (names.contains(name)) done({names.value(name)}, {});
            else done({}, QStringLiteral("Host not found"));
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

struct Call {
    QByteArray command;
    QByteArray answer;
};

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
        resolver->names = {{QStringLiteral("panel-a"), QHostAddress(QStringLiteral("127.0.0.2"))},
                           {QStringLiteral("panel-b"), QHostAddress(QStringLiteral("127.0.0.3"))}};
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

    CommStation s;
    sim::SimServer server;
    sim::SimUdpLine* lineA = nullptr;
    sim::SimUdpLine* lineB = nullptr;
    StubResolver* resolver = nullptr;  // owned by the station's cache
};

}  // namespace

// Two devices on two names, asked in turn as the cycle asks them: the socket is set up anew
// at every change of device, but each name goes to the name server once.
TEST_F(UdpHostNames, EachNameIsLookedUpOnceAndKept) {
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(Ask(QStringLiteral("panel-a"), lineA).answer, "A v 1");
        EXPECT_EQ(Ask(QStringLiteral("panel-b"), lineB).answer, "B v 1");
    }
    EXPECT_EQ(resolver->looked, (QStringList{"panel-a", "panel-b"}));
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
    EXPECT_EQ(Ask(QStringLiteral("panel-a"), lineA).answer, "A v 1");
    EXPECT_GT(passesDuringLookup, 0);
}

// A name that is not found, or whose lookup does not end within the standard time-out, fails
// the transaction through the fault handler with the name and the reason. The socket aimed at
// the previous device is not used meanwhile: nothing meant for the name reaches that device.
TEST_F(UdpHostNames, ANameThatCannotBeLookedUpFailsWithItsReason) {
    struct Case {
        const char* name;
        QString link;
        bool nameServerSilent;
        QString reason;
        int lookupsAfterTwoRequests;  // a lookup still running is waited for, not repeated
    } cases[] = {
        {"unknown name", QStringLiteral("nowhere"), false,
         QStringLiteral("Neznámá adresa: nowhere (Host not found)"), 2},
        {"silent name server", QStringLiteral("nowhere"), true,
         QStringLiteral("Neznámá adresa: nowhere (jmenný server neodpověděl včas)"), 1},
        {"no link text", QString(), false, QStringLiteral("Neznámá adresa:  (no host name)"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstallResolver();
        ASSERT_EQ(Ask(QStringLiteral("panel-a"), lineA).answer, "A v 1");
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
    EXPECT_EQ(Ask(QStringLiteral("panel-b"), lineB).answer, "");
    resolver->Release();
    EXPECT_EQ(Ask(QStringLiteral("panel-b"), lineB).answer, "B v 1");
    EXPECT_EQ(resolver->looked, QStringList{"panel-b"});
}

// The station's own resolver asks the system: "localhost" is found without a name server.
TEST(UdpHostNamesOfTheSystem, LocalhostReachesTheDeviceOnTheLoopback) {
    CommStation s;
    sim::SimServer server;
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

#include "support/MailTestServer.h"
#include "support/PatientWait.h"
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpServer>
#include <QThread>

namespace {
QString ScriptPath() { return QStringLiteral(ZOLT_TEST_DATA "/../support/smtp_server.py"); }

bool RunOpenssl(const QStringList& args, QString* error) {
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    // A run that does not end, crashes or exits nonzero is killed and reaped before its error
    // output is read, so the message carries the command line and what openssl printed.
    if (!WaitForEnd(p) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        p.kill();
        p.waitForFinished(-1);
        *error = QStringLiteral("openssl %1: %2").arg(args.join(' '), QString::fromLocal8Bit(p.readAllStandardError()));
        return false;
    }
    return true;
}
}  // namespace

MailTestServer::MailTestServer(const Options& o) {
    QStringList args = {ScriptPath(), QStringLiteral("--mode"), o.mode, QStringLiteral("--store"),
                        dir_.filePath(QStringLiteral("store.jsonl"))};
    // Each option is passed only when set; pop3Tls goes only with pop3, and the key only with the
    // certificate.
    if (!o.auth.isEmpty()) args << QStringLiteral("--auth") << o.auth;
    if (o.authOptional) args << QStringLiteral("--auth-optional");
    if (!o.refuse.isEmpty()) args << QStringLiteral("--refuse") << o.refuse;
    if (!o.pop3.isEmpty()) args << QStringLiteral("--pop3") << o.pop3 << QStringLiteral("--pop3-tls") << o.pop3Tls;
    if (!o.certFile.isEmpty()) args << QStringLiteral("--cert") << o.certFile << QStringLiteral("--key") << o.keyFile;
    // Separate channels keep standard output for the ready line; the error output is read only
    // when the server never became ready.
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(QStringLiteral("/usr/bin/python3"), args);
    // It says so once it accepts connections: however long a busy machine takes to start it.
    static const QRegularExpression ready(QStringLiteral("ready smtp=(\\d+) pop3=(\\d+)"));
    QByteArray out;
    WaitForOutput(process_, out, [&] { return ready.match(QString::fromUtf8(out)).hasMatch(); });
    output_ = QString::fromUtf8(out);
    // Matched again because the wait also ends when the process ends or rests first; the ports
    // then stay 0 and Ready() is false.
    const auto m = ready.match(output_);
    if (m.hasMatch()) {
        smtpPort_ = m.captured(1).toInt();
        pop3Port_ = m.captured(2).toInt();
        return;
    }
    // The error output is added so that Output() shows why the server did not start.
    output_ += QString::fromUtf8(process_.readAllStandardError());
}

MailTestServer::~MailTestServer() {
    process_.closeWriteChannel();  // the server ends when its input closes
    // Killed only when it outlasts EndRestLimitMs of rest; the wait after it reaps the process
    // either way.
    if (!WaitForEnd(process_, EndRestLimitMs)) process_.kill();
    process_.waitForFinished(-1);
}

QList<QJsonObject> MailTestServer::Events() const {
    QList<QJsonObject> out;
    QFile f(dir_.filePath(QStringLiteral("store.jsonl")));
    if (!f.open(QIODevice::ReadOnly)) return out;
    // Each non-empty line is parsed on its own; a line that is not valid JSON gives an empty
    // object.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.trimmed().isEmpty()) out << QJsonDocument::fromJson(line).object();
    return out;
}

QList<QJsonObject> MailTestServer::Messages() const {
    QList<QJsonObject> out;
    for (const QJsonObject& e : Events())
        if (e.value(QStringLiteral("event")).toString() == QLatin1String("message")) out << e;
    return out;
}

bool MailTestServer::WaitForMessages(int count, int restLimitMs) const {
    // Each poll rereads and parses the whole store file.
    return RunEventsPatiently([&] { return Messages().size() >= count; }, restLimitMs);
}

TestCertificates::TestCertificates() {
    const QString d = dir_.path() + QLatin1Char('/');
    caFile = d + QStringLiteral("ca.pem");
    otherCaFile = d + QStringLiteral("other-ca.pem");
    certFile = d + QStringLiteral("server.pem");
    keyFile = d + QStringLiteral("server.key");
    QFile ext(d + QStringLiteral("server.ext"));
    // If the extension file cannot be written, ok stays false and error stays empty.
    if (!ext.open(QIODevice::WriteOnly)) return;
    ext.write("basicConstraints=CA:FALSE\nsubjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n");
    ext.close();
    const QStringList ec = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    auto ca = [&](const QString& pem, const QString& key, const QString& name) {
        return RunOpenssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                              QStringList{QStringLiteral("-keyout"), key, QStringLiteral("-out"), pem,
                                          QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                                          QStringLiteral("/CN=") + name},
                          &error);
    };
    // The chain stops at the first failing step, leaving its message in error; the request must
    // exist before the last step signs it with ca.key.
    ok = ca(caFile, d + QStringLiteral("ca.key"), QStringLiteral("Station test CA")) &&
         ca(otherCaFile, d + QStringLiteral("other-ca.key"), QStringLiteral("Other test CA")) &&
         RunOpenssl(QStringList{QStringLiteral("req")} + ec +
                        QStringList{QStringLiteral("-keyout"), keyFile, QStringLiteral("-out"),
                                    d + QStringLiteral("server.csr"), QStringLiteral("-subj"),
                                    QStringLiteral("/CN=127.0.0.1")},
                    &error) &&
         RunOpenssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                     d + QStringLiteral("server.csr"), QStringLiteral("-CA"), caFile, QStringLiteral("-CAkey"),
                     d + QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"), QStringLiteral("-out"),
                     certFile, QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                     d + QStringLiteral("server.ext")},
                    &error);
}

int ClosedLoopbackPort() {
    QTcpServer probe;
    // Port 0 lets the kernel choose a free port; 0 is returned when even that fails, and once
    // closed nothing listens there.
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    const int port = probe.serverPort();
    probe.close();
    return port;
}

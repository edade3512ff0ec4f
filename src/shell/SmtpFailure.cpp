/*
 * Turns a libcurl result code into the station's own text for the operator, while the library's
 * description travels alongside unchanged.
 */
#include "shell/SmtpFailure.h"
#include <curl/curl.h>

namespace {

QString ServerName(MailServerKind server) {
    return server == MailServerKind::Smtp ? QStringLiteral("SMTP") : QStringLiteral("POP3");
}

QString GenericText(MailServerKind server) {
    return server == MailServerKind::Smtp ? QStringLiteral("Odeslání e-mailu se nezdařilo.")
                                          : QStringLiteral("Přihlášení k POP3 serveru se nezdařilo.");
}

// Several codes share one text: a host that does not resolve and a refused connection both read as
// an unreachable server. A code not listed here gets the generic text for that server.
QString FailureText(int curlCode, MailServerKind server) {
    const QString name = ServerName(server);
    switch (curlCode) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("%1 server není dostupný.").arg(name);
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
        return QStringLiteral("%1 server odmítl přihlášení, zkontrolujte uživatele a heslo.").arg(name);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return QStringLiteral("Certifikát %1 serveru nelze ověřit.").arg(name);
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("%1 server neodpověděl včas.").arg(name);
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("%1 server nenabízí šifrované spojení (SSL/TLS).").arg(name);
    default:
        return GenericText(server);
    }
}

}  // namespace

SmtpFailure CurlFailure(int curlCode, const QString& libraryDetail, MailServerKind server) {
    // The number stays the raw CURLcode, so a log can still tell apart codes that share one text.
    return SmtpFailure{curlCode, FailureText(curlCode, server), libraryDetail};
}

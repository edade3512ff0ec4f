#pragma once
#include <QString>

// A send that failed, as the station tells it: the operator reads the station's own words in
// "Stav" and status panel 1; the library's words, which name the address, the port and the
// system's reason, go only where an administrator looks later (E_mail.log).
struct SmtpFailure {
    int number = 0;
    QString text;    // the station's own words
    QString detail;  // the library's words; empty where the station found the fault itself
};

// The server a libcurl transfer spoke to: the words name it.
enum class MailServerKind { Smtp, Pop3 };

// A libcurl failure (its CURLcode and its own description) in the station's words: no
// connection, a refused login, a certificate that fails the check, a server that does not
// answer in time, a server without TLS when "SSL/TLS" asks for it, and one text for the rest.
SmtpFailure CurlFailure(int curlCode, const QString& libraryDetail, MailServerKind server);

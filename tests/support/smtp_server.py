#!/usr/bin/python3
"""A mail server for the station's tests, on 127.0.0.1 only.

Run with /usr/bin/python3 (Debian's aiosmtpd). It listens on a free port and prints
"ready smtp=<port> pop3=<port>" once it accepts connections. Every event is appended to the
store file as one JSON line, in the order it happened:
  {"event": "message", "mail_from", "rcpt_tos", "raw" (base64), "auth_mechanism",
   "from", "to", "date", "subject" (decoded), "content_type", "body" (decoded),
   "from_addresses", "to_addresses" ([display name, address] pairs as Python's parser reads
   them), "header_defects" (what it found wrong in From and To), "message_id"}
  {"event": "pop3_login", "user", "tls" (whether the login came over TLS)}

Modes: plain, starttls (STARTTLS required before MAIL), smtps (TLS from the first byte),
stall (accepts connections and never greets). The POP3 responder speaks plain, or with
--pop3-tls stls (STLS offered, and no login before it) or implicit (TLS from the first byte).
"""
import argparse
import asyncio
import base64
import email
import email.policy
import json
import ssl
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Store:
    def __init__(self, path):
        self.path = path

    def add(self, record):
        with open(self.path, "a", encoding="utf-8") as f:
            f.write(json.dumps(record, ensure_ascii=False) + "\n")


class Handler:
    def __init__(self, store, refuse):
        self.store = store
        self.refuse = refuse

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.refuse:
            return f"{self.refuse} 5.7.1 Recipient refused"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        raw = envelope.original_content or envelope.content
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        try:
            body = msg.get_content()
        except Exception as error:  # a body the test must see as broken
            body = f"<unreadable: {error}>"
        self.store.add({
            "event": "message",
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "raw": base64.b64encode(raw).decode("ascii"),
            "auth_mechanism": getattr(session, "zolt_mechanism", None),
            "from": str(msg.get("From", "")),
            "to": str(msg.get("To", "")),
            "date": str(msg.get("Date", "")),
            "subject": str(msg.get("Subject", "")),
            "raw_subject": _raw_header(raw, b"Subject"),
            "content_type": str(msg.get("Content-Type", "")),
            "body": body,
            "from_addresses": _addresses(msg, "From"),
            "to_addresses": _addresses(msg, "To"),
            "header_defects": _defects(msg, ("From", "To")),
            "message_id": str(msg.get("Message-ID", "")),
        })
        return "250 Message accepted"


def _addresses(msg, name):
    header = msg.get(name)
    if header is None or not hasattr(header, "addresses"):
        return []
    return [[a.display_name, a.addr_spec] for a in header.addresses]


def _defects(msg, names):
    out = []
    for name in names:
        header = msg.get(name)
        for defect in getattr(header, "defects", ()):
            out.append(f"{name}: {type(defect).__name__}: {defect}")
    return out


def _raw_header(raw, name):
    head = raw.split(b"\r\n\r\n", 1)[0]
    lines = head.split(b"\r\n")
    out = None
    for line in lines:
        if out is not None and line[:1] in (b" ", b"\t"):
            out += line
        elif out is not None:
            break
        elif line.lower().startswith(name.lower() + b":"):
            out = line[len(name) + 1:].strip()
    return (out or b"").decode("ascii", "replace")


def make_authenticator(user, password):
    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user
              and auth_data.password.decode() == password)
        if ok:
            session.zolt_mechanism = mechanism
        return AuthResult(success=ok, handled=False)
    return authenticate


class Pop3(asyncio.Protocol):
    """Just enough POP3 for a login before SMTP. With an stls_context it offers STLS and
    takes no USER or PASS before the connection is encrypted."""

    def __init__(self, store, user, password, stls_context=None):
        self.store, self.user, self.password = store, user, password
        self.stls_context = stls_context
        self.buffer = b""
        self.login = None
        self.authorised = False
        self.upgrading = False

    def encrypted(self):
        return self.transport.get_extra_info("ssl_object") is not None

    async def start_tls(self):
        loop = asyncio.get_running_loop()
        try:
            self.transport = await loop.start_tls(self.transport, self, self.stls_context,
                                                  server_side=True)
        except Exception:  # the client refused the certificate
            self.transport.close()
            return
        # What came during the handshake is answered over TLS.
        self.upgrading = False
        self.lines()

    def connection_made(self, transport):
        self.transport = transport
        transport.write(b"+OK POP3 ready\r\n")

    def data_received(self, data):
        self.buffer += data
        self.lines()

    def lines(self):
        while not self.upgrading and b"\r\n" in self.buffer:
            line, self.buffer = self.buffer.split(b"\r\n", 1)
            self.command(line.decode("utf-8", "replace"))

    def command(self, line):
        word, _, rest = line.partition(" ")
        word = word.upper()
        w = self.transport.write
        tls_missing = self.stls_context is not None and not self.encrypted()
        if word == "CAPA":
            w(b"+OK\r\n" + (b"STLS\r\n" if tls_missing else b"USER\r\n") + b".\r\n")
        elif word == "STLS" and tls_missing:
            w(b"+OK Begin TLS\r\n")
            self.buffer = b""
            self.upgrading = True
            self.upgrade = asyncio.ensure_future(self.start_tls())
        elif word in ("USER", "PASS") and tls_missing:
            w(b"-ERR TLS required\r\n")
        elif word == "USER":
            self.login = rest
            w(b"+OK\r\n")
        elif word == "PASS":
            if self.login == self.user and rest == self.password:
                self.authorised = True
                self.store.add({"event": "pop3_login", "user": self.login,
                                "tls": self.encrypted()})
                w(b"+OK logged in\r\n")
            else:
                w(b"-ERR login failed\r\n")
        elif word == "QUIT":
            w(b"+OK bye\r\n")
            self.transport.close()
        elif self.authorised and word in ("NOOP", "STAT"):
            w(b"+OK 0 0\r\n" if word == "STAT" else b"+OK\r\n")
        elif self.authorised and word == "LIST":
            w(b"+OK\r\n.\r\n")
        else:
            w(b"-ERR\r\n")


class Stall(asyncio.Protocol):
    def connection_made(self, transport):
        self.transport = transport  # keeps it open, says nothing


async def main():
    warnings.simplefilter("ignore")
    p = argparse.ArgumentParser()
    p.add_argument("--mode", choices=["plain", "starttls", "smtps", "stall"], default="plain")
    p.add_argument("--store", required=True)
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--auth", help="USER:PASSWORD, AUTH LOGIN and PLAIN offered")
    p.add_argument("--auth-optional", action="store_true", help="AUTH offered, not required")
    p.add_argument("--refuse", help="an SMTP code every RCPT gets")
    p.add_argument("--pop3", help="USER:PASSWORD of a POP3 responder")
    p.add_argument("--pop3-tls", choices=["none", "stls", "implicit"], default="none")
    a = p.parse_args()

    loop = asyncio.get_running_loop()
    store = Store(a.store)
    context = None
    if a.cert:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(a.cert, a.key)

    kwargs = {}
    if a.auth:
        user, _, password = a.auth.partition(":")
        kwargs.update(authenticator=make_authenticator(user, password), auth_require_tls=False,
                      auth_required=not a.auth_optional)
    handler = Handler(store, a.refuse)

    if a.mode == "stall":
        server = await loop.create_server(Stall, "127.0.0.1", 0)
    elif a.mode == "smtps":
        server = await loop.create_server(
            lambda: SMTP(handler, hostname="127.0.0.1", **kwargs), "127.0.0.1", 0, ssl=context)
    elif a.mode == "starttls":
        server = await loop.create_server(
            lambda: SMTP(handler, hostname="127.0.0.1", tls_context=context,
                         require_starttls=True, **kwargs), "127.0.0.1", 0)
    else:
        server = await loop.create_server(
            lambda: SMTP(handler, hostname="127.0.0.1", **kwargs), "127.0.0.1", 0)
    smtp_port = server.sockets[0].getsockname()[1]

    pop3_port = 0
    if a.pop3:
        user, _, password = a.pop3.partition(":")
        stls = context if a.pop3_tls == "stls" else None
        pop3 = await loop.create_server(lambda: Pop3(store, user, password, stls), "127.0.0.1", 0,
                                        ssl=context if a.pop3_tls == "implicit" else None)
        pop3_port = pop3.sockets[0].getsockname()[1]

    print(f"ready smtp={smtp_port} pop3={pop3_port}", flush=True)
    # Ends with its parent: when stdin closes.
    reader = asyncio.StreamReader()
    await loop.connect_read_pipe(lambda: asyncio.StreamReaderProtocol(reader), sys.stdin)
    await reader.read()


if __name__ == "__main__":
    asyncio.run(main())

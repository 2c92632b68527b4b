#!/usr/bin/python3
"""The IMAP tests' helper against their Dovecot on 127.0.0.1, through imaplib.

  imap_peer.py PORT CAFILE USER PASSWORD seed NOW   appends the test mailbox
  imap_peer.py PORT CAFILE USER PASSWORD seen       prints the UIDs marked \\Seen
"""
import base64
import email.utils
import imaplib
import ssl
import sys

HOUR = 3600
DAY = 24 * HOUR


def message(subject, body, sender="Sender <sender@example.test>", headers=()):
    lines = ["From: " + sender, "Subject: " + subject, "Date: Mon, 7 Dec 2026 10:00:00 +0000", *headers]
    return ("\r\n".join(lines) + "\r\n\r\n").encode("ascii") + body


def mailbox(now):
    """(flags, internal date, message bytes) in append order: 3 old messages, then 45 recent."""
    out = []
    for i in range(3):
        out.append(("", now - (30 + i) * DAY, message("Old %d" % i, b"old\r\n")))
    for k in range(1, 46):
        # Dates do not follow the UIDs: the fetch must sort them.
        when = now - ((k * 7) % 45 + 1) * HOUR
        flags, sender, headers, body = "", "Sender <sender@example.test>", [], b"Message body %d\r\n" % k
        subject = "Message %d" % k
        if k == 45:
            subject = "=?UTF-8?B?SGVsbG8s?= =?UTF-8?B?IHfDtnJsZA==?="
            sender = "=?ISO-8859-1?Q?Ren=E9?= Dupont <rene@example.test>"
            headers = ["Content-Type: text/plain; charset=iso-8859-1", "Content-Transfer-Encoding: quoted-printable"]
            body = b"Caf=E9 cr=E8me, merci=\r\n beaucoup.\r\n"
        elif k == 44:
            plain = base64.b64encode("Grüße aus Köln".encode("utf-8")).decode("ascii")
            headers = ["MIME-Version: 1.0", 'Content-Type: multipart/alternative; boundary="sep"']
            body = ("--sep\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<p>HTML version</p>\r\n"
                    "--sep\r\nContent-Type: text/plain; charset=\"utf-8\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
                    + plain + "\r\n--sep--\r\n").encode("ascii")
        elif k == 43:
            headers = ["Content-Type: text/html"]
            body = b"<html><style>p{color:red}</style><div>Only&nbsp;<b>HTML</b> &amp; more</div></html>\r\n"
        elif k == 42:
            flags = "(\\Seen \\Flagged)"
        elif k == 41:
            headers = ["Message-ID: <k41@example.test>"]
        out.append((flags, when, message(subject, body, sender, headers)))
    return out


def main():
    port, cafile, user, password, mode = sys.argv[1:6]
    context = ssl.create_default_context(cafile=cafile)
    imap = imaplib.IMAP4_SSL("127.0.0.1", int(port), ssl_context=context)
    imap._encoding = "utf-8"
    imap.login(user, password)
    if mode == "seed":
        now = int(sys.argv[6])
        for flags, when, raw in mailbox(now):
            status, _ = imap.append("INBOX", flags or None, imaplib.Time2Internaldate(when), raw)
            if status != "OK":
                sys.exit("append failed")
    elif mode == "seen":
        imap.select("INBOX", readonly=True)
        status, data = imap.uid("SEARCH", "SEEN")
        print(" ".join(x.decode() for x in data[0].split()))
    imap.logout()


if __name__ == "__main__":
    main()

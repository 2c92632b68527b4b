#!/usr/bin/python3
"""The mail text tests' peer: messages made with Python's email package, and what that
package (policy.default) reads from them. Raw 8-bit bytes in a header, which the package
hands on undecoded, are read as mail clients read them: UTF-8 when they are UTF-8, else
the message's character set, else Windows-1252.

  mail_peer.py make DIR     writes the messages as DIR/NAME.eml
  mail_peer.py read FILE... prints, as JSON, each message's sender name and address,
                            subject and the visible text of its body
"""
import base64
import email
import email.header
import email.utils
import json
import pathlib
import sys
from email import policy
from email.message import EmailMessage
from html.parser import HTMLParser

SENDER = "Sender <sender@example.test>"


def made(subject, sender=SENDER):
    message = EmailMessage(policy=policy.SMTP)
    message["From"] = sender
    message["Subject"] = subject
    message["Date"] = "Mon, 7 Dec 2026 10:00:00 +0000"
    message["Message-ID"] = email.utils.make_msgid(domain="example.test")
    return message


def raw(headers, body):
    """A message as written by hand; each character of the header lines is one byte."""
    return ("\r\n".join(headers) + "\r\n\r\n").encode("latin-1") + body


def messages():
    out = {}
    # A single part in Base64, and one in 8-bit Latin-1.
    m = made("Base64")
    m.set_content("Résumé attached, see you at the café.\n", charset="utf-8", cte="base64")
    out["single_base64"] = m.as_bytes()
    out["single_latin1"] = raw([
        "From: " + SENDER, "Subject: Latin-1", "MIME-Version: 1.0",
        "Content-Type: text/plain; charset=iso-8859-1", "Content-Transfer-Encoding: 8bit"],
        "Mon résumé, très complet.\r\n".encode("iso-8859-1"))
    # Charsets other than Unicode and Latin-1, each named by its message.
    for name, charset, text, cte in [
        ("shift_jis", "shift_jis", "会議は明日の午後三時からです。", "base64"),
        ("iso_2022_jp", "iso-2022-jp", "お世話になっております。資料を送ります。", "7bit"),
        ("gb2312", "gb2312", "你好，明天的会议改到下午。", "base64"),
        ("koi8_r", "koi8-r", "Привет! Встреча переносится на пятницу.", "quoted-printable"),
        ("windows_1251", "windows-1251", "Добрый день, коллеги.", "8bit"),
    ]:
        m = made(email.header.Header(text[:6], charset).encode())
        m.set_content(text + "\n", charset=charset, cte=cte)
        out["charset_" + name] = m.as_bytes()
    # Encoded words that split one character between them, and a sender named by a comment.
    out["split_words"] = raw([
        "From: =?UTF-8?B?Sm9zw6k=?= <jose@example.test>",
        "Subject: =?UTF-8?B?Q2Fmww==?= =?UTF-8?B?qQ==?= au lait", "MIME-Version: 1.0",
        "Content-Type: text/plain; charset=utf-8"], b"Split words.\r\n")
    out["comment_sender"] = raw([
        "From: jdoe@example.test (John Doe)", "Subject: Comment", "Content-Type: text/plain"], b"Hello.\r\n")
    # An attachment: multipart/mixed over multipart/alternative, then a text file.
    m = made("With attachment")
    m.set_content("The plain body comes first.\n")
    m.add_alternative("<html><body><p>The <b>HTML</b> body.</p></body></html>\n", subtype="html")
    m.add_attachment("attached notes, not the body\n", filename="notes.txt")
    out["mixed_alternative"] = m.as_bytes()
    # An HTML body followed by a text attachment.
    m = made("HTML then attachment")
    m.set_content("<p>Only the HTML body &amp; its words.</p>\n", subtype="html")
    m.add_attachment("the attachment's text\n", filename="readme.txt")
    out["html_then_attachment"] = m.as_bytes()
    # HTML only, with named and numeric references beyond the six common ones.
    m = made("Entities")
    m.set_content("<html><head><style>p{color:red}</style></head><body><p>It&rsquo;s here &mdash; "
                  "don&#8217;t wait&hellip; &euro;5 &copy; caf&eacute; &#x1F600; &lt;tag&gt; &amp;lt; "
                  "&nbsp;end</p><!-- hidden --></body></html>\n", subtype="html", cte="quoted-printable")
    out["html_entities"] = m.as_bytes()
    # Raw 8-bit headers: UTF-8 as the generator writes them for SMTPUTF8, and a legacy
    # client's bytes in the message's character set or, without one, in Windows-1252.
    m = EmailMessage(policy=policy.SMTPUTF8)
    m["From"] = "François Dupont <francois@example.test>"
    m["Subject"] = "Réunion à 9h — ordre du jour"
    m.set_content("Voir l'ordre du jour.\n")
    out["header_utf8_raw"] = m.as_bytes()
    out["header_latin1_raw"] = raw([
        "From: Fran\xe7ois M\xfcller <fm@example.test>", "Subject: R\xe9sum\xe9 et caf\xe9", "MIME-Version: 1.0",
        "Content-Type: text/plain; charset=iso-8859-1", "Content-Transfer-Encoding: 8bit"],
        "Très bien.\r\n".encode("iso-8859-1"))
    out["header_cp1252_raw"] = raw([
        "From: \"Zo\xeb O\x92Brien\" <zoe@example.test>", "Subject: Facture \x80 12 \x96 d\xfb", "MIME-Version: 1.0",
        "Content-Type: multipart/alternative; boundary=\"b\""], b"--b\r\nContent-Type: text/plain\r\n\r\nPaid.\r\n--b--\r\n")
    out["header_koi8_r_raw"] = raw([
        "From: " + "Иван Петров".encode("koi8-r").decode("latin-1") + " <ivan@example.test>",
        "Subject: " + "Встреча".encode("koi8-r").decode("latin-1"), "MIME-Version: 1.0",
        "Content-Type: text/plain; charset=koi8-r", "Content-Transfer-Encoding: 8bit"],
        "Привет.\r\n".encode("koi8-r"))
    return out


class VisibleText(HTMLParser):
    """The text of HTML without style and script, each tag a word break."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.parts, self.hidden = [], 0

    def handle_starttag(self, tag, attrs):
        self.parts.append(" ")
        self.hidden += tag in ("style", "script")

    def handle_endtag(self, tag):
        self.parts.append(" ")
        self.hidden -= tag in ("style", "script") and self.hidden > 0

    def handle_data(self, data):
        if not self.hidden:
            self.parts.append(data)


LATIN1 = {"iso-8859-1", "iso8859-1", "latin-1", "latin1", "us-ascii", "windows-1252", "cp1252"}


def field(message, name):
    """The field's value as written, its raw 8-bit bytes read as mail clients read them."""
    value = next((value for key, value in message.raw_items() if key.lower() == name), "")
    raw = value.encode("ascii", "surrogateescape")
    if raw.isascii():
        return value, False
    try:
        return raw.decode("utf-8"), True
    except UnicodeDecodeError:
        pass
    charset = message.get_content_charset()
    if charset and charset not in LATIN1:
        try:
            return raw.decode(charset), True
        except (LookupError, UnicodeDecodeError):
            pass
    return raw.decode("cp1252"), True


def read(path):
    message = email.message_from_bytes(pathlib.Path(path).read_bytes(), policy=policy.default)
    # The sender as the address parser reads the field (a comment names the address),
    # its name's encoded words decoded.
    sender, _ = field(message, "from")
    name, address = email.utils.parseaddr(sender)
    name = str(email.header.make_header(email.header.decode_header(name)))
    subject, raw = field(message, "subject")
    if raw:
        subject = str(email.header.make_header(email.header.decode_header("".join(subject.splitlines()))))
    else:
        subject = str(message["Subject"] or "")
    body = message.get_body(preferencelist=("plain", "html"))
    text = ""
    if body is not None:
        text = body.get_content()
        if body.get_content_subtype() == "html":
            parser = VisibleText()
            parser.feed(text)
            parser.close()
            text = "".join(parser.parts)
    return {"file": pathlib.Path(path).name, "fromName": name, "fromAddress": address,
            "subject": subject, "snippet": " ".join(text.split())}


def main():
    if sys.argv[1] == "make":
        folder = pathlib.Path(sys.argv[2])
        for name, data in messages().items():
            (folder / (name + ".eml")).write_bytes(data)
    else:
        print(json.dumps([read(p) for p in sys.argv[2:]], ensure_ascii=False))


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""A stand-in for the Gmail API and Microsoft Graph on 127.0.0.1, answering in their
shapes. Every request is logged as one JSON line (raw path with query, Authorization
header) to LOG; MODE_FILE says which mailbox to serve ("full" or "empty").

  mail_api_server.py LOG MODE_FILE    prints the port, then serves until stopped
"""
import json
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import unquote, urlsplit

LOG, MODE_FILE = sys.argv[1], sys.argv[2]
BASE_MS = 1797400000000
ODD_ID = "odd/id?x"
FAILING = {"m37": 500, "m38": "not json", "m39": 404}


def gmail_ids():
    return ["m%d" % i for i in range(1, 40)] + [ODD_ID]


def gmail_message(message_id):
    number = int(message_id[1:]) if message_id.startswith("m") else 0
    return {
        "id": message_id,
        "labelIds": ["INBOX", "UNREAD"] + (["IMPORTANT"] if number % 5 == 0 else []),
        "snippet": "Hello &amp; welcome &#39;%s&#39;" % message_id,
        # Dates do not follow the list order.
        "internalDate": str(BASE_MS + ((number * 17) % 40) * 60000),
        "payload": {"headers": [{"name": "from", "value": '"Ann Lee" <ann@example.test>'},
                                {"name": "Subject", "value": "Subject %s" % message_id}]},
    }


GRAPH = {"value": [
    {"id": "g1", "subject": "Flagged", "from": {"emailAddress": {"name": "Bo", "address": "bo@example.test"}},
     "receivedDateTime": "2026-12-15T10:00:00Z", "bodyPreview": "Preview", "isRead": False,
     "importance": "normal", "flag": {"flagStatus": "flagged"}, "categories": ["Blue"],
     "webLink": "https://outlook.example.test/g1"},
    {"id": "g2", "subject": "High", "receivedDateTime": "2026-12-15T09:00:00+01:00", "isRead": True,
     "importance": "high", "flag": {"flagStatus": "notFlagged"}},
    {"id": "g3", "subject": "Capital High", "importance": "High", "receivedDateTime": "bad date"},
    {"subject": "no id"},
]}


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self, status, body):
        data = body if isinstance(body, bytes) else json.dumps(body).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        with open(LOG, "a") as log:
            log.write(json.dumps({"path": self.path, "authorization": self.headers.get("Authorization")}) + "\n")
        with open(MODE_FILE) as f:
            mode = f.read().strip()
        path = urlsplit(self.path).path
        if path.startswith("/status/"):
            code = int(path.rsplit("/", 1)[1])
            self.send_response(code)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if path == "/gmail/v1/users/me/messages":
            ids = [] if mode == "empty" else gmail_ids()
            return self.answer(200, {"resultSizeEstimate": len(ids)} if not ids else
                               {"messages": [{"id": i, "threadId": i} for i in ids] + [{"id": 7}]})
        if path.startswith("/gmail/v1/users/me/messages/"):
            message_id = unquote(path[len("/gmail/v1/users/me/messages/"):])
            failing = FAILING.get(message_id)
            if failing == "not json":
                return self.answer(200, b"<html>")
            if failing:
                return self.answer(failing, {"error": {"code": failing}})
            return self.answer(200, gmail_message(message_id))
        if path == "/gmail/v1/users/me/profile":
            return self.answer(200, {"emailAddress": "me@gmail.example.test", "messagesTotal": 40})
        if path == "/v1.0/me/mailFolders/inbox/messages":
            return self.answer(200, GRAPH)
        if path == "/v1.0/me":
            return self.answer(200, {"mail": None, "userPrincipalName": "me@outlook.example.test"})
        self.answer(404, {"error": "not found"})


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()

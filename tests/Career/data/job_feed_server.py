#!/usr/bin/python3
# A stand-in for the three job feeds on 127.0.0.1 over HTTPS. Usage:
#   job_feed_server.py FOLDER CERT KEY
# Answers each path from FOLDER/routes.json, read again on every request:
#   {"/api/remote-jobs": {"status": 200, "file": "/path/reply.json"}, ...}
# (a path without a route answers 404), and appends one JSON line per request to
# FOLDER/requests.log: the path, the raw query, the decoded query and the User-Agent.
# Prints the port it listens on, then serves until stopped.
import json
import os
import ssl
import sys
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

folder, cert, key = sys.argv[1:4]


class Handler(BaseHTTPRequestHandler):
    def do_GET(self):
        parsed = urllib.parse.urlsplit(self.path)
        entry = {
            "path": parsed.path,
            "query": parsed.query,
            "params": urllib.parse.parse_qs(parsed.query, keep_blank_values=True),
            "agent": self.headers.get("User-Agent", ""),
        }
        with open(os.path.join(folder, "requests.log"), "a") as log:
            log.write(json.dumps(entry) + "\n")
        with open(os.path.join(folder, "routes.json")) as f:
            route = json.load(f).get(parsed.path, {"status": 404})
        body = b""
        if route.get("file"):
            with open(route["file"], "rb") as f:
                body = f.read()
        self.send_response(route["status"])
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()

# A stand-in for the sources on 127.0.0.1: HTTPS with a certificate made here (written
# to FOLDER/cert.pem), routes read from FOLDER/routes.json at every request, each
# request logged to FOLDER/requests.log. Prints the port, then serves until killed.
#
# A route: {"status": 200, "file": path | "body": text, "pad": total bytes,
#           "stall": seconds before answering, "endless": true (a body that never ends),
#           "hold": a file to wait for before answering (at most two minutes),
#           "announce": the Content-Length to send (then the body, then the connection closes),
#           "trickle": true (one byte every fifth of a second, never ending),
#           "gzip": bytes of spaces sent gzip-compressed (a small body that unpacks large)}.
import datetime
import gzip
import ipaddress
import json
import os
import ssl
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import NameOID

folder = sys.argv[1]
key = ec.generate_private_key(ec.SECP256R1())
name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "127.0.0.1")])
now = datetime.datetime.now(datetime.timezone.utc)
cert = (
    x509.CertificateBuilder()
    .subject_name(name)
    .issuer_name(name)
    .public_key(key.public_key())
    .serial_number(x509.random_serial_number())
    .not_valid_before(now - datetime.timedelta(days=1))
    .not_valid_after(now + datetime.timedelta(days=2))
    .add_extension(x509.SubjectAlternativeName([x509.IPAddress(ipaddress.ip_address("127.0.0.1"))]), critical=False)
    .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
    .sign(key, hashes.SHA256())
)
cert_path = os.path.join(folder, "cert.pem")
key_path = os.path.join(folder, "key.pem")
with open(cert_path, "wb") as f:
    f.write(cert.public_bytes(serialization.Encoding.PEM))
with open(key_path, "wb") as f:
    f.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                              serialization.NoEncryption()))


class Handler(BaseHTTPRequestHandler):
    def do_GET(self):
        with open(os.path.join(folder, "requests.log"), "a") as log:
            log.write(json.dumps({"path": self.path, "agent": self.headers.get("User-Agent", "")}) + "\n")
        with open(os.path.join(folder, "routes.json")) as f:
            routes = json.load(f)
        route = routes.get(self.path.split("?")[0], {"status": 404, "body": "not found"})
        if route.get("stall"):
            time.sleep(route["stall"])
        if route.get("hold"):
            deadline = time.monotonic() + 120
            while not os.path.exists(route["hold"]) and time.monotonic() < deadline:
                time.sleep(0.05)
        if route.get("trickle"):
            self.send_response(200)
            self.send_header("Content-Length", "1000000")
            self.end_headers()
            try:
                for _ in range(3000):
                    self.wfile.write(b" ")
                    self.wfile.flush()
                    time.sleep(0.2)
            except OSError:
                pass
            self.close_connection = True
            return
        if route.get("gzip"):
            packed = gzip.compress(b" " * route["gzip"], 9)
            self.send_response(200)
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(len(packed)))
            self.end_headers()
            try:
                self.wfile.write(packed)
            except OSError:
                pass
            return
        if route.get("endless"):
            self.send_response(200)
            self.end_headers()
            chunk = b"<!-- " + b"x" * 65536 + b" -->\n"
            try:
                while True:
                    self.wfile.write(chunk)
            except OSError:
                return
        if "file" in route:
            with open(route["file"], "rb") as f:
                body = f.read()
        else:
            body = route.get("body", "").encode()
        if "pad" in route:
            body += b" " * (route["pad"] - len(body))
        self.send_response(route.get("status", 200))
        self.send_header("Content-Length", str(route.get("announce", len(body))))
        self.end_headers()
        if "announce" in route:
            self.close_connection = True
        try:
            self.wfile.write(body)
        except OSError:
            pass

    def log_message(self, *args):
        pass


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert_path, key_path)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()

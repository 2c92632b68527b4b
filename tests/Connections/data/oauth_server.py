#!/usr/bin/python3
"""An OAuth 2.0 authorization server for the sign-in tests, on 127.0.0.1 only.

Authlib's authorization-code grant with PKCE (S256 required) and its refresh-token
grant, for public clients with a loopback redirect on any port. /authorize approves at
once, /deny refuses as a user who says no; /revoke forgets a refresh token; /token-flood
answers a token request with a well-formed token of 64 MB. Every
request is logged as one JSON line (path, grant type) to LOG.

  oauth_server.py LOG     prints the port, then serves until stopped
"""
import json
import logging
import os
import re
import secrets
import sys
import time

from authlib.integrations.flask_oauth2 import AuthorizationServer
from authlib.oauth2.rfc6749 import grants
from authlib.oauth2.rfc6749.models import AuthorizationCodeMixin, ClientMixin, TokenMixin
from authlib.oauth2.rfc7636 import CodeChallenge
from flask import Flask, Response, request
from werkzeug.serving import make_server

# Plain HTTP on 127.0.0.1, for the test only.
os.environ["AUTHLIB_INSECURE_TRANSPORT"] = "1"
LOOPBACK = re.compile(r"^http://127\.0\.0\.1:\d+/oauth2redirect$")
SCOPES = {"openid", "email", "https://www.googleapis.com/auth/gmail.readonly", "offline_access", "User.Read",
          "Mail.Read"}


class Client(ClientMixin):
    def __init__(self, client_id):
        self.client_id = client_id

    def get_client_id(self):
        return self.client_id

    def get_default_redirect_uri(self):
        return None

    def get_allowed_scope(self, scope):
        return " ".join(s for s in (scope or "").split() if s in SCOPES)

    def check_redirect_uri(self, redirect_uri):
        return bool(LOOPBACK.match(redirect_uri or ""))

    def check_client_secret(self, client_secret):
        return False

    def check_endpoint_auth_method(self, method, endpoint):
        return method == "none"

    def check_response_type(self, response_type):
        return response_type == "code"

    def check_grant_type(self, grant_type):
        return grant_type in ("authorization_code", "refresh_token")


class Code(AuthorizationCodeMixin):
    def __init__(self, **fields):
        self.__dict__.update(fields)

    def get_redirect_uri(self):
        return self.redirect_uri

    def get_scope(self):
        return self.scope

    def get_nonce(self):
        return None

    def get_auth_time(self):
        return self.auth_time


class Token(TokenMixin):
    def __init__(self, client_id, fields):
        self.client_id = client_id
        self.fields = fields

    def check_client(self, client):
        return client.get_client_id() == self.client_id

    def get_scope(self):
        return self.fields.get("scope", "")

    def get_expires_in(self):
        return self.fields.get("expires_in", 3600)

    def is_expired(self):
        return False

    def is_revoked(self):
        return False


CODES = {}
REFRESH = {}


class CodeGrant(grants.AuthorizationCodeGrant):
    TOKEN_ENDPOINT_AUTH_METHODS = ["none"]

    def save_authorization_code(self, code, req):
        CODES[code] = Code(code=code, client_id=req.client_id, redirect_uri=req.redirect_uri, scope=req.scope,
                           auth_time=time.time(), code_challenge=req.data.get("code_challenge"),
                           code_challenge_method=req.data.get("code_challenge_method"))

    def query_authorization_code(self, code, client):
        item = CODES.get(code)
        return item if item and item.client_id == client.get_client_id() else None

    def delete_authorization_code(self, authorization_code):
        CODES.pop(authorization_code.code, None)

    def authenticate_user(self, authorization_code):
        return "user"


class RefreshGrant(grants.RefreshTokenGrant):
    TOKEN_ENDPOINT_AUTH_METHODS = ["none"]

    def authenticate_refresh_token(self, refresh_token):
        return REFRESH.get(refresh_token)

    def authenticate_user(self, credential):
        return "user"

    def revoke_old_credential(self, credential):
        pass


def save_token(token, req):
    if "refresh_token" in token:
        REFRESH[token["refresh_token"]] = Token(req.client.get_client_id(), dict(token))


app = Flask(__name__)
app.config["OAUTH2_REFRESH_TOKEN_GENERATOR"] = True
server = AuthorizationServer(app, query_client=lambda client_id: Client(client_id), save_token=save_token)
server.register_grant(CodeGrant, [CodeChallenge(required=True)])
server.register_grant(RefreshGrant)
LOG = sys.argv[1]


@app.before_request
def log_request():
    with open(LOG, "a") as log:
        log.write(json.dumps({"path": request.path, "grant_type": request.form.get("grant_type"),
                              "scope": request.form.get("scope"), "content_type": request.content_type}) + "\n")


@app.route("/authorize")
def authorize():
    return server.create_authorization_response(grant_user="user")


@app.route("/deny")
def deny():
    return server.create_authorization_response(grant_user=None)


@app.route("/token", methods=["POST"])
def issue_token():
    return server.create_token_response()


@app.route("/revoke", methods=["POST"])
def revoke():
    REFRESH.pop(request.form.get("token"), None)
    return ""


FLOOD = 64 * 1024 * 1024


@app.route("/token-flood", methods=["POST"])
def token_flood():
    def chunks():
        yield b'{"access_token":"'
        chunk = b"A" * 65536
        for _ in range(FLOOD // len(chunk)):
            yield chunk
        yield b'"}'
    return Response(chunks(), mimetype="application/json")


def main():
    logging.getLogger("werkzeug").setLevel(logging.ERROR)
    http = make_server("127.0.0.1", 0, app)
    print(http.server_port, flush=True)
    http.serve_forever()


if __name__ == "__main__":
    main()

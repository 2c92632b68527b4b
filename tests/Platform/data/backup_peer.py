#!/usr/bin/python3
"""An independent reader and writer of Tessaly backup files.

  backup_peer.py open FILE PASSWORD   prints the entries as JSON: [{"root", "path", "data" (Base64)}]
  backup_peer.py make FILE PASSWORD   reads such a JSON list on stdin and writes a backup

File: b"TESLYBK1", 16-byte salt, 12-byte nonce, AES-256-GCM ciphertext and 16-byte tag,
key = PBKDF2-HMAC-SHA256(password UTF-8, salt, 210000, 32). Archive: u32 N, then per
entry u32 K, K bytes "root|path", u32 D, D bytes (big-endian).
"""
import base64
import hashlib
import json
import os
import struct
import sys

from cryptography.hazmat.primitives.ciphers.aead import AESGCM

MAGIC = b"TESLYBK1"
ROUNDS = 210000


def key_for(password, salt):
    return hashlib.pbkdf2_hmac("sha256", password.encode("utf-8"), salt, ROUNDS, 32)


def open_backup(path, password):
    blob = open(path, "rb").read()
    if len(blob) <= 52 or blob[:8] != MAGIC:
        raise SystemExit("not a backup")
    salt, nonce, sealed = blob[8:24], blob[24:36], blob[36:]
    archive = AESGCM(key_for(password, salt)).decrypt(nonce, sealed, None)
    (count,) = struct.unpack_from(">I", archive, 0)
    at, entries = 4, []
    for _ in range(count):
        (k,) = struct.unpack_from(">I", archive, at)
        key = archive[at + 4:at + 4 + k].decode("utf-8")
        at += 4 + k
        (d,) = struct.unpack_from(">I", archive, at)
        data = archive[at + 4:at + 4 + d]
        if len(data) != d:
            raise SystemExit("truncated")
        at += 4 + d
        root, rest = key.split("|", 1)
        entries.append({"root": root, "path": rest, "data": base64.b64encode(data).decode()})
    json.dump(entries, sys.stdout)


def make_backup(path, password):
    entries = json.load(sys.stdin)
    archive = struct.pack(">I", len(entries))
    for e in entries:
        key = (e["root"] + "|" + e["path"]).encode("utf-8")
        data = base64.b64decode(e["data"])
        archive += struct.pack(">I", len(key)) + key + struct.pack(">I", len(data)) + data
    salt, nonce = os.urandom(16), os.urandom(12)
    sealed = AESGCM(key_for(password, salt)).encrypt(nonce, archive, None)
    with open(path, "wb") as f:
        f.write(MAGIC + salt + nonce + sealed)


if __name__ == "__main__":
    mode, file_path, pw = sys.argv[1:4]
    (open_backup if mode == "open" else make_backup)(file_path, pw)

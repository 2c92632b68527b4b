# Writes the ZIP reader's fixtures into the folder given as the first argument.
import os
import sys
import zipfile

out = sys.argv[1]


def path(name):
    return os.path.join(out, name)


payload = bytes(range(256)) * 40  # 10,240 bytes that deflate well

with zipfile.ZipFile(path("plain.zip"), "w") as z:
    z.writestr("dir/", b"")
    z.writestr(zipfile.ZipInfo("dir/stored.json"), b'{"a":1}')
    z.writestr("dir/deflated.bin", payload, compress_type=zipfile.ZIP_DEFLATED)
    z.writestr("empty.txt", b"", compress_type=zipfile.ZIP_DEFLATED)
    z.writestr("random.bin", os.urandom(4096), compress_type=zipfile.ZIP_DEFLATED)
    z.writestr("bzip2.json", b'{"b":2}' * 50, compress_type=zipfile.ZIP_BZIP2)
    z.writestr("lzma.json", b'{"c":3}' * 50, compress_type=zipfile.ZIP_LZMA)

with zipfile.ZipFile(path("empty.zip"), "w"):
    pass

with zipfile.ZipFile(path("comment.zip"), "w") as z:
    z.writestr("a.json", b"[]")
    z.comment = b"c" * 65535

# A stray end-record signature inside the comment, with room for its 22 bytes.
with zipfile.ZipFile(path("stray.zip"), "w") as z:
    z.writestr("a.json", b"[]")
    z.comment = b"x" * 40 + b"PK\x05\x06" + b"\x00" * 18 + b"y" * 30

# Low ZIP64 limits make small archives carry ZIP64 fields: the first member's sizes,
# the later members' offsets, and the ZIP64 end record.
limit = zipfile.ZIP64_LIMIT
zipfile.ZIP64_LIMIT = 100
try:
    with zipfile.ZipFile(path("zip64.zip"), "w", allowZip64=True) as z:
        z.writestr("big.bin", payload[:300])
        z.writestr("small.json", b"{}")
        z.writestr("packed.bin", payload, compress_type=zipfile.ZIP_DEFLATED)
finally:
    zipfile.ZIP64_LIMIT = limit

# A name stored in code page 437 (0x82 is e acute there), not UTF-8.
with zipfile.ZipFile(path("cp437.zip"), "w") as z:
    z.writestr("caf#.json", b"[]")
with open(path("cp437.zip"), "rb") as f:
    data = f.read()
with open(path("cp437.zip"), "wb") as f:
    f.write(data.replace(b"caf#", b"caf\x82"))

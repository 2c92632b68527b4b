#!/usr/bin/python3
"""Office files for the reader's tests, made by python-docx, openpyxl and LibreOffice.

make_office_fixtures.py OUT    writes into OUT:
  words.docx           python-docx: properties, marker styles, runs, tab, break, image, table
  pages_249/500/749.docx   that many words
  lo/words.odt, lo/words.rtf, lo/pages_*.odt, lo/pages_*.rtf   LibreOffice from the DOCX files
  lo/words.docx        LibreOffice from lo/words.odt
  txt/words-<kind>.txt  `soffice --convert-to txt` of words.docx, lo/words.odt, lo/words.rtf, lo/words.docx
  sheet.xlsx           openpyxl; lo/rich.xlsx and lo/sheet.ods from LibreOffice
  workbook.xlsx        openpyxl: four sheets, one of them empty, with umlauts and
                       percentages; lo/workbook.xlsx LibreOffice's copy
  csv/workbook-<sheet>.csv   LibreOffice's CSV of each sheet of workbook.xlsx
  dates.xlsx           openpyxl: dates, times and date-times in several number formats
  csv/sheet.csv, csv/dates.csv   LibreOffice's CSV of lo/sheet.ods and dates.xlsx (first sheet)
  lo/deck.pptx, lo/deck.odp   LibreOffice, twelve slides; pdf/deck.pdf LibreOffice's PDF of lo/deck.odp
  words_descriptor.docx    words.docx rewritten by zipfile onto a stream it cannot seek

The office suite's conversions run in two lanes at once when two cores are free, each lane
with its own profile and one office kept running for it. With TESSALY_FIXTURE_CACHE set to a
folder (scripts/test sets one for its two passes), a finished set is kept there under a hash
of this script and the versions of the programs that make the files, and a later run with the
same hash copies it instead.
"""
import hashlib
import io
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zipfile
import zlib

import docx
import openpyxl

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def cache_key():
    h = hashlib.sha256()
    with open(os.path.abspath(__file__), "rb") as f:
        h.update(f.read())
    office = os.path.realpath(shutil.which("soffice") or "soffice")
    stamp = os.stat(office).st_mtime_ns if os.path.exists(office) else 0
    h.update(("%s %s %s %d" % (docx.__version__ if hasattr(docx, "__version__") else "",
                               openpyxl.__version__, office, stamp)).encode())
    return "office-" + h.hexdigest()[:24]


cache = os.environ.get("TESSALY_FIXTURE_CACHE")
cached = os.path.join(cache, cache_key()) if cache else None
if cached and os.path.isdir(cached):
    shutil.copytree(cached, out, dirs_exist_ok=True)
    sys.exit(0)


def png_bytes():
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\x00" + b"\xff\x00\x00" * 4 for _ in range(4))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 4, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def words_docx(path):
    d = docx.Document()
    d.core_properties.title = "Q1 & Q2 <Report>"
    d.core_properties.author = "Ann O'Neil"
    for text in ["# Intro", "## Plan", "- milk", "\u2022 eggs", "#Intro", "Tom & Jerry &lt;3",
                 "Caf\u00e9 na\u00efve \u65e5\u672c \U0001F600"]:
        d.add_paragraph(text)
    p = d.add_paragraph()
    p.add_run("Hel")
    p.add_run("lo ")
    d.add_paragraph("   ")
    d.add_paragraph("")
    d.add_paragraph("left\tright")
    d.add_paragraph("first line\nsecond line")
    table = d.add_table(rows=1, cols=2)
    table.cell(0, 0).text = "Cell one"
    table.cell(0, 1).text = "Cell two"
    d.add_paragraph("The end.")
    d.add_picture(io.BytesIO(png_bytes()))
    d.save(path)


def pages_docx(path, words):
    d = docx.Document()
    for start in range(0, words, 50):
        d.add_paragraph(" ".join("word%d" % i for i in range(start, min(words, start + 50))))
    d.save(path)


def sheet_xlsx(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.append(["Name", "Qty"])
    ws.append(["Pen", 5])
    ws.append(["Cup", 2])
    ws.append(["A & B", 3.5])
    ws["A6"] = "first"
    ws["C6"] = "third"
    wb.create_sheet("Other")["A1"] = "second sheet"
    wb.save(path)


def workbook_xlsx(path):
    wb = openpyxl.Workbook()
    first = wb.active
    first.title = "Erstes Blatt"
    first.append(["Name", "Menge"])
    first.append(["Stift", 5])
    second = wb.create_sheet("Zweites Blatt")
    second.append(["Straße", "Anteil", "Genau"])
    second.append(["Hauptstraße 5", 0.25, 0.125])
    second["B2"].number_format = "0%"
    second["C2"].number_format = "0.00%"
    second.append(["Ä & Ö", -0.05, 1])
    second["B3"].number_format = "0%"
    second["C3"].number_format = "0.0%"
    wb.create_sheet("Leer")
    third = wb.create_sheet("Notizen")
    third["A1"] = "zuletzt"
    wb.save(path)


def dates_xlsx(path):
    import datetime
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.append(["Day", "When", "Time", "Count"])
    rows = [(datetime.date(2027, 1, 1), datetime.datetime(2027, 1, 1, 14, 30), datetime.time(9, 5, 7), 46388),
            (datetime.date(1999, 12, 31), datetime.datetime(2026, 12, 18, 8, 0), datetime.time(23, 59, 59), 3.5),
            (datetime.date(1900, 3, 1), datetime.datetime(2000, 2, 29, 0, 15), datetime.time(0, 0, 1), 0)]
    for n, (day, when, time, count) in enumerate(rows, start=2):
        ws.cell(n, 1, day).number_format = "yyyy-mm-dd"
        ws.cell(n, 2, when).number_format = "yyyy-mm-dd hh:mm"
        ws.cell(n, 3, time).number_format = "hh:mm:ss"
        ws.cell(n, 4, count)
    wb.save(path)


RICH_FODS = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:automatic-styles>
  <style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
 </office:automatic-styles>
 <office:body><office:spreadsheet><table:table table:name="Sheet1">
  <table:table-row>
   <table:table-cell office:value-type="string"><text:p><text:span text:style-name="T1">Bold</text:span> text</text:p></table:table-cell>
   <table:table-cell office:value-type="string"><text:p>Later</text:p></table:table-cell>
  </table:table-row>
  <table:table-row>
   <table:table-cell office:value-type="float" office:value="1"><text:p>1</text:p></table:table-cell>
   <table:table-cell office:value-type="string"><text:p>Q1 &amp; Q2</text:p></table:table-cell>
  </table:table-row>
 </table:table></office:spreadsheet></office:body>
</office:document>
"""


def deck_fodp(path):
    slides = "".join(
        '<draw:page draw:name="p{n}"><draw:frame svg:x="1cm" svg:y="1cm" svg:width="20cm" svg:height="3cm">'
        '<draw:text-box><text:p>Title {n}</text:p><text:p>Body &amp; more {n}</text:p></draw:text-box>'
        '</draw:frame></draw:page>'.format(n=n) for n in range(1, 13))
    with open(path, "w", encoding="utf-8") as f:
        f.write("""<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:body><office:presentation>%s</office:presentation></office:body>
</office:document>
""" % slides)


class Unseekable:
    """A stream zipfile can only write to, as a pipe: every entry gets a data descriptor."""

    def __init__(self):
        self.buffer = io.BytesIO()

    def write(self, data):
        return self.buffer.write(data)

    def flush(self):
        pass


def rewrite_with_descriptors(source, target):
    stream = Unseekable()
    with zipfile.ZipFile(source) as src, zipfile.ZipFile(stream, "w", zipfile.ZIP_DEFLATED) as dst:
        for info in src.infolist():
            dst.writestr(info.filename, src.read(info.filename))
    with open(target, "wb") as f:
        f.write(stream.buffer.getvalue())


def profile_url(profile):
    return "file://" + os.path.abspath(os.path.join(out, profile))


offices = {}  # profile -> the office kept running for it (None: it was not ready)


def start_office(profile):
    """An office for the profile that stays running, holding one document open, so that each
    conversion is handed to it rather than starting an office of its own (about two seconds
    of processor time each). Not ready within the minute, it is stopped, and each conversion
    starts its own."""
    keep = os.path.join(out, profile + "-keep")
    os.makedirs(keep, exist_ok=True)
    # An empty text: a document of the fixtures' own would change the fonts their RTF lists.
    open(os.path.join(keep, "keep.txt"), "w").close()
    office = subprocess.Popen(["soffice", "-env:UserInstallation=" + profile_url(profile), "--headless",
                               "--norestore", os.path.join(keep, "keep.txt")],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    offices[profile] = office
    # The office opens the document, and writes its lock file, once it takes requests.
    lock = os.path.join(keep, ".~lock.keep.txt#")
    deadline = time.monotonic() + 60
    while not os.path.exists(lock) and office.poll() is None and time.monotonic() < deadline:
        time.sleep(0.05)
    if not os.path.exists(lock):
        stop_office(profile)
        offices[profile] = None


def stop_office(profile):
    office = offices.pop(profile, None)
    if office is None:
        return
    try:
        os.killpg(office.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    try:
        office.wait(timeout=30)
    except subprocess.TimeoutExpired:
        os.killpg(office.pid, signal.SIGKILL)
        office.wait()


def soffice(profile, target, outdir, *files):
    os.makedirs(outdir, exist_ok=True)
    if profile not in offices:
        start_office(profile)
    subprocess.run(["soffice", "-env:UserInstallation=" + profile_url(profile), "--headless", "--norestore",
                    "--convert-to", target, "--outdir", outdir, *files],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)


def p(*parts):
    return os.path.join(out, *parts)


words_docx(p("words.docx"))
for n in (249, 500, 749):
    pages_docx(p("pages_%d.docx" % n), n)
sheet_xlsx(p("sheet.xlsx"))
workbook_xlsx(p("workbook.xlsx"))
dates_xlsx(p("dates.xlsx"))
with open(p("rich.fods"), "w", encoding="utf-8") as f:
    f.write(RICH_FODS)
deck_fodp(p("deck.fodp"))
rewrite_with_descriptors(p("words.docx"), p("words_descriptor.docx"))
os.makedirs(p("lo", "docx"), exist_ok=True)
texts = [p("words.docx")] + [p("pages_%d.docx" % n) for n in (249, 500, 749)]
rtf_done = threading.Event()


def lane_rtf():
    """RTF first (the text conversion waits for it), then the sheets and decks."""
    try:
        soffice("lo-profile-b", "rtf", p("lo"), *texts)
    finally:
        rtf_done.set()
    soffice("lo-profile-b", "ods", p("lo"), p("sheet.xlsx"))
    soffice("lo-profile-b", "xlsx", p("lo"), p("workbook.xlsx"))
    # Every sheet to a file of its own (the twelfth option, -1), cells as shown.
    soffice("lo-profile-b", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1", p("csv"),
            p("workbook.xlsx"))
    # Comma-separated, UTF-8, cells as shown.
    soffice("lo-profile-b", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true", p("csv"),
            p("lo", "sheet.ods"), p("dates.xlsx"))
    soffice("lo-profile-b", "pptx", p("lo"), p("deck.fodp"))
    soffice("lo-profile-b", "odp", p("lo"), p("deck.fodp"))
    soffice("lo-profile-b", "pdf", p("pdf"), p("lo", "deck.odp"))


def lane_odt():
    """ODT, DOCX back from it, a sheet, then one conversion to text for all four."""
    soffice("lo-profile-a", "odt", p("lo"), *texts)
    soffice("lo-profile-a", "docx", p("lo", "docx"), p("lo", "words.odt"))
    os.replace(p("lo", "docx", "words.docx"), p("lo", "words.docx"))
    soffice("lo-profile-a", "xlsx", p("lo"), p("rich.fods"))
    rtf_done.wait()
    # Each under a name of its own.
    os.makedirs(p("txtin"), exist_ok=True)
    sources = {"docx": p("words.docx"), "odt": p("lo", "words.odt"), "rtf": p("lo", "words.rtf"),
               "lodocx": p("lo", "words.docx")}
    for kind, source in sources.items():
        with open(source, "rb") as f, open(p("txtin", "words-%s%s" % (kind, os.path.splitext(source)[1])), "wb") as g:
            g.write(f.read())
    soffice("lo-profile-a", "txt:Text (encoded):UTF8", p("txt"),
            *sorted(os.path.join(p("txtin"), n) for n in os.listdir(p("txtin"))))


failures = []


def run(lane):
    try:
        lane()
    except BaseException as e:  # reported below, after the other lane has finished
        failures.append(e)


try:
    if len(os.sched_getaffinity(0)) >= 2:
        other = threading.Thread(target=run, args=(lane_rtf,))
        other.start()
        run(lane_odt)
        other.join()
    else:
        run(lane_rtf)
        if not failures:
            run(lane_odt)
finally:
    for profile in list(offices):
        stop_office(profile)
if failures:
    raise failures[0]

if cached:
    # Copied aside under a temporary name and renamed: a reader never sees half a set.
    staging = tempfile.mkdtemp(dir=cache, prefix=".office-")
    shutil.copytree(out, os.path.join(staging, "set"),
                    ignore=lambda folder, names: [n for n in names if n.startswith("lo-profile")])
    try:
        os.rename(os.path.join(staging, "set"), cached)
    except OSError:
        pass  # another run kept the same set first
    shutil.rmtree(staging, ignore_errors=True)

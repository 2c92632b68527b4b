#!/usr/bin/python3
"""Files for the smart importer's tests, made by Ghostscript, python-docx and openpyxl.

make_import_fixtures.py OUT    writes into OUT:
  text.pdf       four pages with a text layer (Ghostscript from PostScript)
  scanned.pdf    three pages rasterised by `gs -sDEVICE=pdfimage24`: no text layer
  mixed.pdf      page 1 and 3 text, page 2 rasterised
  lines.pdf      one page, one word per line
  dense.pdf      one page of 40 lines across its width; dense-turned.pdf the same turned by
                 `qpdf --rotate=+90:1`
  report.docx    python-docx: a heading, a paragraph, a list item
  sheet.xlsx     openpyxl: one sheet (Name, Qty) (Pen, 2)
"""
import os
import subprocess
import sys

import docx
import openpyxl

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def p(name):
    return os.path.join(out, name)


def postscript(path, pages):
    """Letter pages of Helvetica lines; `pages` is a list of lists of lines."""
    body = ["%!PS-Adobe-3.0", "/Helvetica findfont 28 scalefont setfont"]
    for lines in pages:
        y = 700
        for line in lines:
            text = line.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")
            body.append("72 %d moveto (%s) show" % (y, text))
            y -= 44
        body.append("showpage")
    with open(path, "w") as f:
        f.write("\n".join(body) + "\n")


def gs(device, target, *sources, extra=()):
    subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sPAPERSIZE=letter", "-sDEVICE=" + device,
                    *extra, "-o", target, *sources], check=True, stdout=subprocess.DEVNULL, timeout=300)


PAGES = [
    ["Quarterly report", "Revenue grew by twelve percent"],
    ["Second page text", "Costs stayed flat"],
    ["Third page about hiring", "Two new engineers joined"],
    ["Fourth page summary", "Outlook remains positive"],
]
postscript(p("text.ps"), PAGES)
gs("pdfwrite", p("text.pdf"), p("text.ps"))
postscript(p("scan.ps"), PAGES[:3])
gs("pdfwrite", p("scan-source.pdf"), p("scan.ps"))
gs("pdfimage24", p("scanned.pdf"), p("scan-source.pdf"), extra=("-r150",))
for n, lines in enumerate(PAGES[:3], start=1):
    postscript(p("page%d.ps" % n), [lines])
    gs("pdfwrite", p("page%d.pdf" % n), p("page%d.ps" % n))
gs("pdfimage24", p("page2-image.pdf"), p("page2.pdf"), extra=("-r150",))
gs("pdfwrite", p("mixed.pdf"), p("page1.pdf"), p("page2-image.pdf"), p("page3.pdf"))
postscript(p("lines.ps"), [["alpha", "beta", "gamma", "delta"]])
gs("pdfwrite", p("lines.pdf"), p("lines.ps"))

DENSE = ["line%02d %s" % (n, " ".join("word%02d%02d" % (n, w) for w in range(9))) for n in range(40)]
with open(p("dense.ps"), "w") as f:
    f.write("%!PS-Adobe-3.0\n/Helvetica findfont 11 scalefont setfont\n")
    for n, line in enumerate(DENSE):
        f.write("40 %d moveto (%s) show\n" % (750 - 17 * n, line))
    f.write("showpage\n")
gs("pdfwrite", p("dense.pdf"), p("dense.ps"))
subprocess.run(["qpdf", "--rotate=+90:1", p("dense.pdf"), p("dense-turned.pdf")], check=True, timeout=120)

d = docx.Document()
d.add_paragraph("# Findings")
d.add_paragraph("The survey covered forty households.")
d.add_paragraph("- follow up in May")
d.save(p("report.docx"))

wb = openpyxl.Workbook()
wb.active.append(["Name", "Qty"])
wb.active.append(["Pen", 2])
wb.save(p("sheet.xlsx"))

for name in os.listdir(out):
    if name.endswith(".ps") or name in ("scan-source.pdf", "page1.pdf", "page2.pdf", "page3.pdf", "page2-image.pdf"):
        os.remove(p(name))

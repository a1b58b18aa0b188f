#!/usr/bin/env python3
"""Writes a libFuzzer dictionary per fuzz target from the string literals of the code that
reads that target's input (the keywords, markers and tags the readers look for).
Usage: make_dicts.py SOURCE_ROOT OUT_FOLDER
       make_dicts.py SOURCE_ROOT --sources TARGET   (prints the target's reader files, from SOURCE_ROOT)"""
import glob
import os
import re
import sys

root, out = sys.argv[1], sys.argv[2]
SOURCES = {
    "rw5": ["main/readers/rw5/*.cpp"],
    "raw": ["main/readers/raw/*.cpp", "main/readers/totalstation/*.cpp"],
    "rtk-archive": ["main/readers/textjobs/rtk_text_reader.cpp", "main/core/files/dispatcher.cpp"],
    "rtk-entry": ["main/core/files/dispatcher.cpp", "main/core/views/grids.cpp"],
    "gps": ["main/core/files/dispatcher.cpp", "main/core/views/grids.cpp"],
    "cst": ["main/readers/textjobs/cst_reader.cpp"],
    "gpx": ["main/readers/exchange/gpx_reader.cpp"],
    "upt": ["main/readers/exchange/upt_reader.cpp"],
    "log": ["main/readers/exchange/upt_reader.cpp"],
    "ncn": ["main/readers/exchange/grid_readers.cpp"],
    "xyz": ["main/readers/exchange/grid_readers.cpp"],
    "csv": ["main/readers/exchange/csv_reader.cpp"],
    "sat": ["main/readers/rw5/sat_reader.cpp"],
    "jxl": ["main/readers/jobxml/*.cpp"],
    "tsj": ["main/readers/sqlite/tsj_reader.cpp", "main/readers/sqlite/sqlite_job.cpp"],
    "pd": ["main/readers/sqlite/pd_reader.cpp", "main/readers/sqlite/sqlite_job.cpp"],
    "db": ["main/readers/sqlite/db_reader.cpp", "main/readers/sqlite/sqlite_job.cpp"],
    "yjob": ["main/readers/sqlite/trc_reader.cpp", "main/readers/sqlite/sqlite_job.cpp"],
    "sorvane": ["sorvane/formats.cpp"],
    "views": ["main/core/views/grids.cpp"],
    "koordinat": ["main/core/views/grids.cpp", "main/core/views/koord_tab.cpp"],
    "import": ["main/readers/import/*.cpp", "main/core/files/xls_sheet.cpp"],
}
# Words every record-list line and field job shares.
COMMON = ["RTK_REF", "FIX", "FLOAT", "MEAS", "MEAN", "RTK", "VRS", "NIL", ",", "\r\n", "0.000", "2024-05-03",
          "10:00:00", "39.9", "33.1", "500000.000", "4427757.220"]
LITERAL = re.compile(r"'(?:[^'\\\n]|\\.)*'|\"((?:[^\"\\\n]|\\.)*)\"")


def escape(text):
    out = []
    for ch in text.encode("cp1254", errors="replace"):
        if ch in (0x22, 0x5C) or ch < 0x20 or ch > 0x7E:
            out.append("\\x%02X" % ch)
        else:
            out.append(chr(ch))
    return "".join(out)


def unescape(literal):
    try:
        return bytes(literal, "latin-1").decode("unicode_escape")
    except (UnicodeDecodeError, UnicodeEncodeError):
        return None


if out == "--sources":
    for pattern in SOURCES.get(sys.argv[3], []):
        for path in sorted(glob.glob(os.path.join(root, pattern))):
            print(os.path.relpath(path, root))
    sys.exit(0)

os.makedirs(out, exist_ok=True)
for target, patterns in SOURCES.items():
    words = set(COMMON)
    for pattern in patterns:
        for path in glob.glob(os.path.join(root, pattern)):
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for line in text.splitlines():
                if line.lstrip().startswith(("#include", "//")):
                    continue
                for m in LITERAL.finditer(line):
                    if m.group(1) is None or not 2 <= len(m.group(1)) <= 40:
                        continue  # a character literal, or too short or long to be a keyword
                    w = unescape(m.group(1))
                    if w and w.strip():
                        words.add(w)
    with open(os.path.join(out, target + ".dict"), "w", encoding="ascii") as f:
        for w in sorted(words):
            f.write('"%s"\n' % escape(w))

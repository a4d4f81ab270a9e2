#!/usr/bin/python3
"""Reads .xls files with xlrd for the workbook tests and prints what it found as JSON.

  xls_read.py workbook FILE            sheets, cells, cell formats, row heights, column widths
  xls_read.py lastrow FILE             the row count of the first sheet and its last row
  xls_read.py streams FILE OUTDIR N..  copies the named compound-file streams to OUTDIR/N

Everything xlrd logs (its warnings about inconsistent files) is returned under "log".
"""
import io
import json
import os
import sys

import xlrd
from xlrd import compdoc


def cell_format(book, xf_index):
    xf = book.xf_list[xf_index]
    font = book.font_list[xf.font_index]
    return {
        "font": font.name,
        "bold": bool(font.bold),
        "height": font.height,
        "format": book.format_map[xf.format_key].format_str,
        "horizontal": xf.alignment.hor_align,
        "vertical": xf.alignment.vert_align,
    }


def read_workbook(path):
    log = io.StringIO()
    book = xlrd.open_workbook(path, formatting_info=True, logfile=log)
    sheets = []
    formats = {}
    for sheet in book.sheets():
        cells = []
        for r in range(sheet.nrows):
            row = []
            for c in range(sheet.ncols):
                xf = sheet.cell_xf_index(r, c)
                formats.setdefault(str(xf), cell_format(book, xf))
                row.append({"type": sheet.cell_type(r, c), "text": sheet.cell_value(r, c),
                            "xf": xf})
            cells.append(row)
        sheets.append({
            "name": sheet.name,
            "cells": cells,
            "rowHeights": {str(r): info.height for r, info in sheet.rowinfo_map.items()
                           if r < 2},
            "columnWidths": [sheet.computed_column_width(c) for c in range(256)],
        })
    return {"sheets": sheets, "formats": formats, "log": log.getvalue()}


def read_last_row(path):
    log = io.StringIO()
    sheet = xlrd.open_workbook(path, logfile=log).sheet_by_index(0)
    return {"rows": sheet.nrows, "last": sheet.row_values(sheet.nrows - 1), "log": log.getvalue()}


def copy_streams(path, outdir, names):
    log = io.StringIO()
    with open(path, "rb") as f:
        doc = compdoc.CompDoc(f.read(), logfile=log)
    found = {}
    for name in names:
        data = doc.get_named_stream(name)
        found[name] = data is not None
        if data is not None:
            with open(os.path.join(outdir, name), "wb") as out:
                out.write(data)
    return {"found": found, "log": log.getvalue()}


def main():
    if sys.argv[1] == "workbook":
        result = read_workbook(sys.argv[2])
    elif sys.argv[1] == "lastrow":
        result = read_last_row(sys.argv[2])
    else:
        result = copy_streams(sys.argv[2], sys.argv[3], sys.argv[4:])
    sys.stdout.buffer.write(json.dumps(result, ensure_ascii=False).encode("utf-8"))


if __name__ == "__main__":
    main()

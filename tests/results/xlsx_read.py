#!/usr/bin/python3
"""Reads .xlsx files with openpyxl for the export tests and prints what it found as JSON.

  xlsx_read.py workbook FILE   sheet names; Sheet1's cells, column widths, title row height
                               and the fonts and number formats of its first two rows
  xlsx_read.py lastrow FILE    Sheet1's row and column counts, its second and last rows
"""
import json
import sys

import openpyxl
from openpyxl.utils.escape import unescape


def text(value):
    # Control characters are stored escaped ("_x000D_" for a carriage return); Excel
    # shows them as the characters, openpyxl 3.0 hands the escapes over as they are.
    if value is None:
        return ""
    return unescape(value) if isinstance(value, str) else value


def read_workbook(path):
    book = openpyxl.load_workbook(path)
    sheet = book["Sheet1"]
    cells = [[text(cell.value) for cell in row] for row in sheet.iter_rows()]
    widths = {letter: dim.width for letter, dim in sheet.column_dimensions.items()}
    formats = []
    for row in sheet.iter_rows(min_row=1, max_row=min(2, sheet.max_row)):
        formats.append([{
            "font": cell.font.name,
            "size": cell.font.sz,
            "bold": bool(cell.font.b),
            "format": cell.number_format,
            "horizontal": cell.alignment.horizontal,
        } for cell in row])
    return {
        "sheets": book.sheetnames,
        "cells": cells,
        "columns": sheet.max_column,
        "widths": widths,
        "titleHeight": sheet.row_dimensions[1].height,
        "formats": formats,
    }


def read_last_row(path):
    book = openpyxl.load_workbook(path, read_only=True)
    sheet = book["Sheet1"]
    rows = 0
    second = last = []
    for row in sheet.iter_rows(values_only=True):
        rows += 1
        if rows == 2:
            second = [text(v) for v in row]
        last = [text(v) for v in row]
    return {"rows": rows, "columns": sheet.max_column, "second": second, "last": last}


def main():
    mode, path = sys.argv[1], sys.argv[2]
    result = read_workbook(path) if mode == "workbook" else read_last_row(path)
    json.dump(result, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()

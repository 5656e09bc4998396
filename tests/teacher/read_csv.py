#!/usr/bin/env python3
"""read_csv.py FILE: reads a CSV export as a spreadsheet would and prints its
rows as JSON, one list of fields per row. Fails unless the file is UTF-8 with
a byte-order mark and every row has as many fields as the header."""
import csv
import json
import sys

with open(sys.argv[1], 'rb') as f:
    raw = f.read()
if not raw.startswith(b'\xef\xbb\xbf'):
    sys.exit('no UTF-8 byte-order mark')
# newline='' hands line ends inside quoted fields to the csv module untouched.
with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:
    rows = list(csv.reader(f, strict=True))
if any(len(r) != len(rows[0]) for r in rows):
    sys.exit('rows of different lengths')
json.dump(rows, sys.stdout, ensure_ascii=False)

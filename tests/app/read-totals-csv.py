#!/usr/bin/env python3
"""Reads the CSV of --totals with Python's csv module and compares it with the tab-separated lines
of the same totals: the same periods, the same fields, the CSV's numbers with a full stop where the
lines have the regional separator, and the CSV's two extra columns of days.

    read-totals-csv.py SEPARATOR TOTALS.csv TOTALS.tsv [TOTALS.csv TOTALS.tsv]...
"""
import csv
import sys

HEADER = ['period', 'first day', 'last day', 'days', 'total', 'average', 'lowest', 'lowest day', 'highest',
          'highest day', 'change in %']
NUMBERS = {'total', 'average', 'lowest', 'highest', 'change in %'}


def compare(csv_name, tsv_name, separator):
    with open(csv_name, 'rb') as f:
        records = f.read().split(b'\r\n')
    if records[-1] != b'' or any(b'\n' in record for record in records):
        sys.exit('%s: a record not ended by CR LF' % csv_name)
    with open(csv_name, newline='', encoding='utf-8') as f:
        rows = list(csv.reader(f, strict=True))
    with open(tsv_name, encoding='utf-8') as f:
        lines = [line.split('\t') for line in f.read().split('\n')[:-1]]
    if rows[0] != HEADER:
        sys.exit('%s: header %r' % (csv_name, rows[0]))
    rows = rows[1:]
    if len(rows) != len(lines) or not rows:
        sys.exit('%s: %d CSV rows against %d lines' % (csv_name, len(rows), len(lines)))
    for row, line in zip(rows, lines):
        if len(row) != len(HEADER):
            sys.exit('%s: a row of %d fields: %r' % (csv_name, len(row), row))
        fields = dict(zip(HEADER, row))
        for name in NUMBERS:
            if fields[name]:
                float(fields[name])  # a spreadsheet anywhere reads it as a number
                fields[name] = fields[name].replace('.', separator)
        int(fields['days'])
        expected = [fields[name] for name in HEADER if name not in ('lowest day', 'highest day')]
        if expected != line:
            sys.exit('CSV row %r against line %r' % (row, line))
        for name in ('lowest', 'highest'):
            if bool(fields[name]) != bool(fields[name + ' day']):
                sys.exit('%s without its day, or a day without it: %r' % (name, row))


def main():
    separator = sys.argv[1]
    pairs = list(zip(sys.argv[2::2], sys.argv[3::2]))
    for csv_name, tsv_name in pairs:
        compare(csv_name, tsv_name, separator)
    print('%d tables: rows equal' % len(pairs))


main()

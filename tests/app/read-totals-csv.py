#!/usr/bin/env python3
"""Reads the CSV of --totals with Python's csv module and compares it with the tab-separated lines
of the same totals: the same periods, the same fields, the CSV's numbers with a full stop where the
lines have the regional separator, and the CSV's two extra columns of days.

    read-totals-csv.py SEPARATOR TOTALS.csv TOTALS.tsv [TOTALS.csv TOTALS.tsv]...

With --table, the CSV the window's table of months saved is compared with the table's rows as the
window copies them (in time order): the same periods, days, totals, averages, lowest and highest
figures with their days, and changes, where the table names the months in Russian, writes days as
dd.mm.yyyy and the change as «+12,4 %».

    read-totals-csv.py --table SEPARATOR TABLE.csv TABLE.tsv
"""
import csv
import sys

HEADER = ['period', 'first day', 'last day', 'days', 'total', 'average', 'lowest', 'lowest day', 'highest',
          'highest day', 'change in %']
NUMBERS = {'total', 'average', 'lowest', 'highest', 'change in %'}


MONTHS = ['январь', 'февраль', 'март', 'апрель', 'май', 'июнь', 'июль', 'август', 'сентябрь', 'октябрь',
          'ноябрь', 'декабрь']
PARTIAL = ' (неполный)'


def read(csv_name, tsv_name):
    """The CSV's rows after its header, and the tab-separated lines, as many of each."""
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
    for row in rows:
        if len(row) != len(HEADER):
            sys.exit('%s: a row of %d fields: %r' % (csv_name, len(row), row))
        for name in NUMBERS:
            if row[HEADER.index(name)]:
                float(row[HEADER.index(name)])  # a spreadsheet anywhere reads it as a number
    return rows, lines


def compare(csv_name, tsv_name, separator):
    rows, lines = read(csv_name, tsv_name)
    for row, line in zip(rows, lines):
        fields = dict(zip(HEADER, row))
        for name in NUMBERS:
            fields[name] = fields[name].replace('.', separator)
        int(fields['days'])
        expected = [fields[name] for name in HEADER if name not in ('lowest day', 'highest day')]
        if expected != line:
            sys.exit('CSV row %r against line %r' % (row, line))
        for name in ('lowest', 'highest'):
            if bool(fields[name]) != bool(fields[name + ' day']):
                sys.exit('%s without its day, or a day without it: %r' % (name, row))


def plain_month(label):
    """«март 2026» as 2026-03."""
    name, year = label.removesuffix(PARTIAL).split(' ')
    return '%s-%02d' % (year, MONTHS.index(name) + 1)


def iso_day(day):
    """02.03.2026 as 2026-03-02; empty stays empty."""
    if not day:
        return ''
    d, m, y = day.split('.')
    return '%s-%s-%s' % (y, m, d)


def compare_table(csv_name, tsv_name, separator):
    rows, lines = read(csv_name, tsv_name)
    for row, line in zip(rows, lines):
        fields = dict(zip(HEADER, row))
        period, days, total, average, lowest, lowest_day, highest, highest_day, change = line
        change = change.removeprefix('+').removesuffix(' %')
        expected = [plain_month(period), days] + [text.replace(separator, '.') for text in (total, average, lowest)] + \
            [iso_day(lowest_day), highest.replace(separator, '.'), iso_day(highest_day), change.replace(separator, '.')]
        got = [fields[name] for name in HEADER if name not in ('first day', 'last day')]
        if expected != got:
            sys.exit('CSV row %r against table row %r' % (row, line))
        if not fields['first day'].startswith(fields['period'] + '-01'):
            sys.exit('period %s begins on %s' % (fields['period'], fields['first day']))
    print('%d rows equal' % len(rows))


def main():
    if sys.argv[1] == '--table':
        compare_table(sys.argv[3], sys.argv[4], sys.argv[2])
        return
    separator = sys.argv[1]
    pairs = list(zip(sys.argv[2::2], sys.argv[3::2]))
    for csv_name, tsv_name in pairs:
        compare(csv_name, tsv_name, separator)
    print('%d tables: rows equal' % len(pairs))


main()

#!/usr/bin/env python3
"""Reads the CSV the table of totals saved with Python's csv module and compares it with the table's
rows as the window copies them (tab-separated, in time order): the same periods, days, totals,
averages, lowest and highest figures with their days, and changes, the CSV's numbers with a full
stop where the table has the regional separator, its days as yyyy-mm-dd where the table writes
dd.mm.yyyy, its periods in the plain forms where the table names the months in Russian.

    read-table-csv.py SEPARATOR TABLE.csv TABLE.tsv
"""
import csv
import sys

HEADER = ['period', 'first day', 'last day', 'days', 'total', 'average', 'lowest', 'lowest day', 'highest',
          'highest day', 'change in %']
MONTHS = ['январь', 'февраль', 'март', 'апрель', 'май', 'июнь', 'июль', 'август', 'сентябрь', 'октябрь',
          'ноябрь', 'декабрь']
PARTIAL = ' (неполный)'


def plain_month(label):
    """«март 2026» as 2026-03."""
    if label.endswith(PARTIAL):
        label = label[:-len(PARTIAL)]
    name, year = label.split(' ')
    return '%s-%02d' % (year, MONTHS.index(name) + 1)


def iso_day(day):
    """02.03.2026 as 2026-03-02; empty stays empty."""
    if not day:
        return ''
    d, m, y = day.split('.')
    return '%s-%s-%s' % (y, m, d)


def number(text, separator):
    """The table's number as the CSV writes it; the CSV's must read as a number anywhere."""
    return text.replace(separator, '.')


def main():
    separator, csv_name, tsv_name = sys.argv[1:4]
    with open(csv_name, 'rb') as f:
        records = f.read().split(b'\r\n')
    if records[-1] != b'' or any(b'\n' in record for record in records):
        sys.exit('%s: a record not ended by CR LF' % csv_name)
    with open(csv_name, newline='', encoding='utf-8') as f:
        rows = list(csv.reader(f, strict=True))
    with open(tsv_name, encoding='utf-8') as f:
        lines = [line.split('\t') for line in f.read().split('\n')[:-1]]
    if rows[0] != HEADER:
        sys.exit('header %r' % rows[0])
    rows = rows[1:]
    if len(rows) != len(lines) or not rows:
        sys.exit('%d CSV rows against %d table rows' % (len(rows), len(lines)))
    for row, line in zip(rows, lines):
        fields = dict(zip(HEADER, row))
        for name in ('total', 'average', 'lowest', 'highest', 'change in %'):
            if fields[name]:
                float(fields[name])
        period, days, total, average, lowest, lowest_day, highest, highest_day, change = line
        change = change.removeprefix('+').removesuffix(' %')
        expected = [plain_month(period), days, number(total, separator), number(average, separator),
                    number(lowest, separator), iso_day(lowest_day), number(highest, separator),
                    iso_day(highest_day), number(change, separator)]
        got = [fields[name] for name in HEADER if name not in ('first day', 'last day')]
        if expected != got:
            sys.exit('CSV row %r against table row %r' % (row, line))
        if not fields['first day'].startswith(fields['period'] + '-01'):
            sys.exit('period %s begins on %s' % (fields['period'], fields['first day']))
    print('%d rows equal' % len(rows))


main()

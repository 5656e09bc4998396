#!/usr/bin/env python3
"""The floor of the teacher's table: what a short script does with a results
file, for infotest-bench-teacher to time the program against.

    teacher-floor.py RESULTS OUT

Reads RESULTS as the program reads it (each line UTF-8, else Windows-1251),
splits the four fields, reads the date and the time in the forms the
classroom's computers write (31.12.2026, 31.12.26, 31/12/2026, and the US
form 12/31/26 with a 12-hour time such as 1:05:09 PM), takes the class after
the name's last comma, reads the two grades, sorts the records by name as
Russian sorts (locale.strxfrm under ru_RU.UTF-8) and writes them to OUT, one
line each: date, time, name, class, grades. Lines that are no record are
counted and left out. Python 3 with its standard library only; the locale
must exist (LOCPATH may point at a folder of compiled locales).
"""

import locale
import sys


def read_date(text, month_first):
    """(year, month, day)"""
    a, b, y = map(int, text.replace("/", ".").split("."))
    if y < 100:
        y += 2000
    day, month = (b, a) if month_first else (a, b)
    if not (1 <= month <= 12 and 1 <= day <= 31):
        raise ValueError(text)
    return y, month, day


def read_time(text):
    """(hours, minutes, seconds), on a 24-hour clock"""
    clock, _, mark = text.partition(" ")
    h, m, s = map(int, clock.split(":"))
    if mark:
        h = h % 12 + (12 if mark.upper() == "PM" else 0)
    if not (0 <= h < 24 and 0 <= m < 60 and 0 <= s < 60):
        raise ValueError(text)
    return h, m, s


def read_record(line):
    date, time, name, grades = line.split("\t")
    twelve_hour = time.endswith("M")
    when_date = read_date(date, twelve_hour and "/" in date)
    when_time = read_time(time)
    g1, g2 = map(int, grades.partition(":")[2].split(","))
    pupil, comma, cls = name.rpartition(",")
    if not comma:
        pupil, cls = name, ""
    return pupil.strip(), cls.strip().upper(), when_date, when_time, g1, g2


def main(source, target):
    locale.setlocale(locale.LC_COLLATE, "ru_RU.UTF-8")
    with open(source, "rb") as f:
        data = f.read()
    records = []
    others = 0
    for raw in data.split(b"\n"):
        raw = raw.rstrip(b"\r")
        if not raw:
            continue
        try:
            line = raw.decode("utf-8")
        except UnicodeDecodeError:
            line = raw.decode("cp1251")
        try:
            records.append(read_record(line))
        except ValueError:
            others += 1
    records.sort(key=lambda r: locale.strxfrm(r[0]))
    with open(target, "w", encoding="utf-8", newline="\r\n") as out:
        for pupil, cls, (y, mo, d), (h, mi, s), g1, g2 in records:
            out.write(f"{d:02}.{mo:02}.{y}\t{h:02}:{mi:02}:{s:02}\t{pupil}\t{cls}\t{g1}, {g2}\n")
    print(len(records), others)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])

#!/usr/bin/python3
"""Writes the workbooks of the reader's tests that LibreOffice itself saves:
formula cells with their stored results, dates and times, a hidden Sheet1,
opening passwords and long texts, each as .xls, .xlsx and .ods.

Needs LibreOffice Calc and its Python bridge (Debian: libreoffice-calc-nogui,
python3-uno):
    /usr/bin/python3 tests/support/sheets/make_lo_sheets.py
The files are committed; run the script again only to change them.
"""
import os
import subprocess
import sys
import tempfile
import time

import uno
from com.sun.star.beans import PropertyValue

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_sheets import HERE, QUESTION_HEADER, long_text  # noqa: E402

FILTERS = {".xls": "MS Excel 97", ".xlsx": "Calc MS Excel 2007 XML", ".ods": "calc8"}
PASSWORD = "kelvo"

# Serial numbers as both Excel and LibreOffice count days: 45306 is
# 2024-01-15; 0.4375 of a day is 10:30.
DATE = 45306
TIME = 0.4375


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


class Office:
    def __init__(self):
        self.profile = tempfile.TemporaryDirectory()
        pipe = "kelvo_fixtures_%d" % os.getpid()
        self.process = subprocess.Popen(
            ["soffice", "--headless", "--invisible", "--norestore", "--nologo",
             "-env:UserInstallation=file://" + self.profile.name,
             "--accept=pipe,name=%s;urp;" % pipe],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        for _ in range(200):
            try:
                context = resolver.resolve(
                    "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except Exception:
                time.sleep(0.2)
        else:
            raise RuntimeError("LibreOffice did not start")
        self.desktop = context.ServiceManager.createInstanceWithContext(
            "com.sun.star.frame.Desktop", context)

    def new_book(self):
        doc = self.desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0,
                                                (prop("Hidden", True),))
        doc.Sheets.getByIndex(0).Name = "Sheet1"
        return doc

    def close(self):
        try:
            self.desktop.terminate()
        except Exception:
            pass
        self.process.wait(timeout=60)
        self.profile.cleanup()


def format_key(doc, code):
    formats = doc.NumberFormats
    locale = uno.createUnoStruct("com.sun.star.lang.Locale")
    key = formats.queryKey(code, locale, False)
    return key if key != -1 else formats.addNew(code, locale)


def put_row(sheet, row, cells):
    """cells: a text, a number, ("=", formula) or None for an empty cell."""
    for column, value in enumerate(cells):
        cell = sheet.getCellByPosition(column, row)
        if value is None:
            continue
        if isinstance(value, tuple):
            cell.setFormula("=" + value[1])
        elif isinstance(value, str):
            cell.setString(value)
        else:
            cell.setValue(value)


def save_all(doc, stem, password=None, suffixes=FILTERS):
    for suffix in suffixes:
        name = FILTERS[suffix]
        args = [prop("FilterName", name), prop("Overwrite", True)]
        if password:
            args.append(prop("Password", password))
        doc.storeToURL(uno.systemPathToFileUrl(os.path.join(HERE, stem + suffix)), tuple(args))


def header(sheet):
    put_row(sheet, 0, QUESTION_HEADER)


def formulas(office):
    """Formula cells whose stored results are texts and numbers."""
    doc = office.new_book()
    sheet = doc.Sheets.getByIndex(0)
    header(sheet)
    put_row(sheet, 1, [("=", '"安"&"全"'), ("=", 'IF(1>0;"单选题";"多选题")'),
                       ("=", 'CONCATENATE("第";1+1;"题")'), ("=", '"B"'), ("=", "1+1"),
                       ("=", "10/4"), ("=", "E2*3"), ("=", 'REPT("丁";2)'), "简单", "职工"])
    save_all(doc, "lo_formulas")
    doc.close(True)


def dates(office):
    """Dates, times and both, in a format of numbers and of Chinese words."""
    doc = office.new_book()
    sheet = doc.Sheets.getByIndex(0)
    header(sheet)
    put_row(sheet, 1, ["安全", "单选题", "何时开始？", "A", DATE, TIME, DATE + TIME, DATE,
                       "简单", 45306])
    for column, code in ((4, "YYYY-MM-DD"), (5, "HH:MM"), (6, "YYYY-MM-DD HH:MM:SS"),
                         (7, 'YYYY"年"M"月"D"日"')):
        sheet.getCellByPosition(column, 1).NumberFormat = format_key(doc, code)
    save_all(doc, "lo_dates")
    doc.close(True)


def hidden(office):
    """Sheet1 hidden behind a visible first sheet, which is the active one:
    LibreOffice shows the active sheet even when it was hidden."""
    doc = office.new_book()
    sheet = doc.Sheets.getByIndex(0)
    header(sheet)
    put_row(sheet, 1, ["安全", "单选题", "隐藏的表中的题目", "A", "甲", "乙", "丙", "丁",
                       "简单", "职工"])
    doc.Sheets.insertNewByName("说明", 0)
    notes = doc.Sheets.getByName("说明")
    notes.getCellByPosition(0, 0).setString("请在Sheet1中填写")
    doc.CurrentController.setActiveSheet(notes)
    sheet.IsVisible = False
    save_all(doc, "lo_hidden")
    doc.close(True)


def password(office):
    doc = office.new_book()
    sheet = doc.Sheets.getByIndex(0)
    header(sheet)
    put_row(sheet, 1, ["安全", "单选题", "有密码的题目", "A", "甲", "乙", "丙", "丁", "简单",
                       "职工"])
    # LibreOffice 7.4 saves an .xlsx without its password; make_sheets.py
    # writes an encrypted one.
    save_all(doc, "lo_password", PASSWORD, (".xls", ".ods"))
    doc.close(True)


def long_texts(office):
    """A stem of 32,767 characters, the most a cell holds, and an answer of
    10,000: both span several records of an .xls."""
    doc = office.new_book()
    sheet = doc.Sheets.getByIndex(0)
    header(sheet)
    put_row(sheet, 1, ["安全", "单选题", long_text(32767), long_text(10000, 7), "甲", "乙", None,
                       None, "简单", "职工"])
    save_all(doc, "lo_long_text")
    doc.close(True)


def main():
    office = Office()
    try:
        formulas(office)
        dates(office)
        hidden(office)
        password(office)
        long_texts(office)
    finally:
        office.close()
    print("LibreOffice fixtures written to", HERE, file=sys.stderr)


if __name__ == "__main__":
    main()

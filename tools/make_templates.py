#!/usr/bin/python3
"""Writes the two import templates (Excel 97-2003 workbooks) into res/templates.

Run with Debian's python3 (package python3-xlwt): /usr/bin/python3 tools/make_templates.py
"""
import os
import sys

import xlwt

TEMPLATES = {
    "questions.xls": ["科目", "题型", "题干", "答案", "A", "B", "C", "D", "难度", "对象"],
    "examinee.xls": ["姓名", "部门", "职务"],
}


def write_template(path, header):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sheet1")
    bold = xlwt.easyxf("font: bold on; align: horiz center")
    for column, name in enumerate(header):
        sheet.write(0, column, name, bold)
        sheet.col(column).width = 256 * (40 if name == "题干" else 14)
    book.save(path)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "res", "templates")
    os.makedirs(out, exist_ok=True)
    for name, header in TEMPLATES.items():
        write_template(os.path.join(out, name), header)
        print(os.path.join(out, name))


if __name__ == "__main__":
    main()

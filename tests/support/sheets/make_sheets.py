#!/usr/bin/python3
"""Writes the spreadsheet fixtures of the import tests into this folder.

Run with Debian's python3 (python3-xlwt, python3-xlsxwriter, python3-odf):
    /usr/bin/python3 tests/support/sheets/make_sheets.py
The files are committed; run the script again only to change them.

    /usr/bin/python3 tests/support/sheets/make_sheets.py --bench ROWS FOLDER
writes the large workbooks of the import benchmark, bench_ROWS.xls (at most
65,535 rows, the limit of the format) and bench_ROWS.xlsx, into FOLDER.

    /usr/bin/python3 tests/support/sheets/make_sheets.py --libreoffice
saves q_mixed.ods again through LibreOffice (soffice) as lo_mixed.xls and
lo_mixed.xlsx: workbooks as an office suite writes them.

broken_parser_abort.xlsx is not written here: it is an input of the import
fuzz (seed 77) on which the .xlsx parser library aborted its process, kept
as it was found.
"""
import os
import struct
import sys
import zipfile

import xlsxwriter
import xlwt
from odf.opendocument import OpenDocumentSpreadsheet
from odf.table import Table, TableCell, TableRow
from odf.text import P

HERE = os.path.dirname(os.path.abspath(__file__))

QUESTION_HEADER = ["科目", "题型", "题干", "答案", "A", "B", "C", "D", "难度", "对象"]
EXAMINEE_HEADER = ["姓名", "部门", "职务"]

COMPLETE_QUESTIONS = [
    ["安全", "单选题", "灭火器的压力表指针在哪个区域表示正常？", "B", "红区", "绿区", "黄区", "白区",
     "简单", "职工"],
    ["安全", "多选题", "发生火灾时应当怎样做？", "ABD", "拨打119", "用湿毛巾捂住口鼻", "乘电梯下楼",
     "沿疏散通道撤离", "中等", "职工"],
    ["法规", "单选题", "劳动合同应当采用哪种形式订立？", "C", "口头", "录音", "书面", "任意",
     "较难", "干部"],
]

# A None cell is left empty; numbers are written as number cells.
MIXED_QUESTIONS = [
    ["数学", "单选题", "1+1等于几？", "B", 1, 2, 3, 4, "简单", "学生"],
    ["数学", "单选题", "5除以2等于几？", "A", 2.5, 2, 3, -0.5, "中等", "学生"],
    ["数学", "单选题", 12345, "D", 0.1, 100, 1e20, 13800138000, "较难", "学生"],
]

TRUE_FALSE_QUESTIONS = [
    ["安全", "判断题", "电器着火可以直接用水扑灭。", "B", "Y", "N", None, None, "简单", "职工"],
    ["安全", "判断题", "安全出口应当保持畅通。", "A", "Y", "N", None, None, "简单", "职工"],
]

# Blank rows and incomplete rows between complete ones; C and D may be empty.
BLANK_AND_INCOMPLETE = [
    COMPLETE_QUESTIONS[0],
    [None] * 10,
    ["安全", "单选题", "缺少难度的题目", "A", "甲", "乙", "丙", "丁", None, "职工"],
    TRUE_FALSE_QUESTIONS[0],
    [None] * 10,
    [None] * 10,
    ["安全", "单选题", "缺少选项A的题目", "A", None, "乙", "丙", "丁", "简单", "职工"],
    ["安全", "单选题", "缺少对象的题目", "A", "甲", "乙", "丙", "丁", "简单", None],
    COMPLETE_QUESTIONS[2],
    [None] * 10,
]

EXAMINEES = [
    ["张三", "生产部", "操作工"],
    ["李四", "技术部", "工程师"],
    ["王五", "技术部", None],
]

MIXED_EXAMINEES = [
    [2024, 101, "班长"],
    ["赵六", "质检部", 3],
]


def many_examinees(count):
    """Rows long enough to reach the reader in several batches: a blank row
    every 100th, a number cell as job every 97th, a cell past the header every
    250th. The reader test computes the same rows."""
    rows = []
    for i in range(1, count + 1):
        if i % 100 == 0:
            rows.append([None] * 3)
            continue
        job = i if i % 97 == 0 else "职务%d" % (i % 5)
        row = ["考生%04d号" % i, "部门%d" % (i % 7), job]
        if i % 250 == 0:
            row.append("表头以外")
        rows.append(row)
    return rows


def xls_book(sheets):
    """sheets: list of (name, header, rows)."""
    book = xlwt.Workbook(encoding="utf-8")
    for name, header, rows in sheets:
        sheet = book.add_sheet(name)
        for c, text in enumerate(header):
            sheet.write(0, c, text)
        for r, row in enumerate(rows, start=1):
            for c, value in enumerate(row):
                if value is not None:
                    sheet.write(r, c, value)
    return book


def write_xls(file_name, sheets):
    xls_book(sheets).save(os.path.join(HERE, file_name))


def write_xlsx(file_name, sheets):
    # XlsxWriter stores texts in the shared-string table with relative part
    # names, as Excel and LibreOffice do.
    book = xlsxwriter.Workbook(os.path.join(HERE, file_name))
    for name, header, rows in sheets:
        sheet = book.add_worksheet(name)
        for r, row in enumerate([header] + rows):
            for c, value in enumerate(row):
                if value is not None:
                    sheet.write(r, c, value)
    book.close()


def write_ods(file_name, sheets):
    doc = OpenDocumentSpreadsheet()
    for name, header, rows in sheets:
        table = Table(name=name)
        for row in [header] + rows:
            tr = TableRow()
            for value in row:
                if value is None:
                    tr.addElement(TableCell())
                elif isinstance(value, str):
                    cell = TableCell(valuetype="string")
                    cell.addElement(P(text=value))
                    tr.addElement(cell)
                else:
                    cell = TableCell(valuetype="float", value=repr(value))
                    cell.addElement(P(text=str(value)))
                    tr.addElement(cell)
            table.addElement(tr)
        doc.spreadsheet.addElement(table)
    doc.save(os.path.join(HERE, file_name))


def write_all_formats(stem, sheets):
    write_xls(stem + ".xls", sheets)
    write_xlsx(stem + ".xlsx", sheets)
    write_ods(stem + ".ods", sheets)


def write_bytes(file_name, data):
    with open(os.path.join(HERE, file_name), "wb") as f:
        f.write(data)


def read_bytes(file_name):
    with open(os.path.join(HERE, file_name), "rb") as f:
        return f.read()


def encrypted_xls():
    """A workbook whose globals carry a FILEPASS record (RC4), as Excel writes
    for a file with an opening password."""
    book = xls_book([("Sheet1", QUESTION_HEADER, COMPLETE_QUESTIONS)])
    bof = book._Workbook__bof_rec
    payload = struct.pack("<HHH", 1, 1, 1) + bytes(range(48))
    filepass = struct.pack("<HH", 0x002F, len(payload)) + payload
    book._Workbook__bof_rec = lambda: bof() + filepass
    book.save(os.path.join(HERE, "broken_encrypted.xls"))


def encrypted_xlsx():
    """An Office-encrypted workbook is a compound file holding an
    "EncryptedPackage" stream instead of a zip; the content does not matter."""
    import io
    from xlwt.CompoundDoc import XlsDoc
    out = io.BytesIO()
    XlsDoc().save(out, b"\x00" * 5000)
    data = bytearray(out.getvalue())
    old = "Workbook\x00".encode("utf-16-le")
    new = "EncryptedPackage\x00".encode("utf-16-le")
    at = data.index(old)
    data[at:at + 64] = new + b"\x00" * (64 - len(new))
    data[at + 64:at + 66] = struct.pack("<H", len(new))
    write_bytes("broken_encrypted.xlsx", bytes(data))


def bench_rows(count):
    kinds = ["单选题", "判断题", "多选题"]
    for i in range(count):
        kind = kinds[i % 3]
        if kind == "判断题":
            yield ["安全", kind, "第%d题：安全出口应当保持畅通。" % i, "A", "Y", "N", None, None,
                   "简单", "职工"]
        else:
            yield ["安全", kind, "第%d题：发生火灾时应当怎样做？" % i, "ABD" if kind == "多选题" else "B",
                   "拨打119", "用湿毛巾捂住口鼻", "乘电梯下楼", "沿疏散通道撤离", "中等", "职工"]


def write_bench(count, folder):
    if count <= 65535:
        book = xlwt.Workbook(encoding="utf-8")
        sheet = book.add_sheet("Sheet1")
        for c, text in enumerate(QUESTION_HEADER):
            sheet.write(0, c, text)
        for r, row in enumerate(bench_rows(count), start=1):
            for c, value in enumerate(row):
                if value is not None:
                    sheet.write(r, c, value)
        book.save(os.path.join(folder, "bench_%d.xls" % count))
    # Not in constant-memory mode: that mode writes inline strings, which the
    # reader refuses (see sheet_reader.cpp).
    book = xlsxwriter.Workbook(os.path.join(folder, "bench_%d.xlsx" % count))
    sheet = book.add_worksheet("Sheet1")
    sheet.write_row(0, 0, QUESTION_HEADER)
    for r, row in enumerate(bench_rows(count), start=1):
        for c, value in enumerate(row):
            if value is not None:
                sheet.write(r, c, value)
    book.close()


def resave_with_libreoffice():
    import shutil
    import subprocess
    import tempfile
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "lo_mixed.ods")
        shutil.copy(os.path.join(HERE, "q_mixed.ods"), source)
        for target in ("xls:MS Excel 97", "xlsx:Calc MS Excel 2007 XML"):
            subprocess.run(["soffice", "--headless", "--convert-to", target, "--outdir", tmp,
                            source], check=True, stdout=subprocess.DEVNULL)
        for suffix in (".xls", ".xlsx"):
            shutil.copy(os.path.join(tmp, "lo_mixed" + suffix), HERE)


def main():
    if len(sys.argv) == 2 and sys.argv[1] == "--libreoffice":
        resave_with_libreoffice()
        return
    if len(sys.argv) == 4 and sys.argv[1] == "--bench":
        write_bench(int(sys.argv[2]), sys.argv[3])
        return
    q = QUESTION_HEADER
    e = EXAMINEE_HEADER
    write_all_formats("q_complete", [("Sheet1", q, COMPLETE_QUESTIONS)])
    write_all_formats("q_mixed", [("Sheet1", q, MIXED_QUESTIONS)])
    write_all_formats("q_second_sheet", [("说明", ["请在Sheet1中填写"], [["科目", "题型"]]),
                                         ("Sheet1", q, COMPLETE_QUESTIONS[:2])])
    write_xls("q_true_false.xls", [("Sheet1", q, TRUE_FALSE_QUESTIONS)])
    write_xls("q_missing_column.xls",
              [("Sheet1", [c for c in q if c != "难度"],
                [[v for i, v in enumerate(row) if q[i] != "难度"] for row in COMPLETE_QUESTIONS])])
    # Another order and extra columns.
    order = ["序号", "对象", "难度", "D", "C", "B", "A", "答案", "题干", "题型", "科目", "备注"]
    rows = []
    for n, row in enumerate(COMPLETE_QUESTIONS, start=1):
        cells = dict(zip(q, row))
        rows.append([n] + [cells[c] for c in order[1:-1]] + ["附加列"])
    write_xls("q_extra_columns.xls", [("Sheet1", order, rows)])
    write_xls("q_blank_incomplete.xls", [("Sheet1", q, BLANK_AND_INCOMPLETE)])
    write_xls("q_no_sheet1.xls", [("题库", q, COMPLETE_QUESTIONS)])
    write_xls("q_header_only.xls", [("Sheet1", q, [])])

    write_all_formats("e_complete", [("Sheet1", e, EXAMINEES)])
    write_xls("e_many.xls", [("Sheet1", e, many_examinees(1500))])
    write_xls("e_mixed.xls", [("Sheet1", e, MIXED_EXAMINEES)])
    write_xls("e_name_header.xls", [("Sheet1", ["名字", "部门", "职务"], EXAMINEES)])
    write_xls("e_extra_columns.xls",
              [("Sheet1", ["职务", "备注", "姓名", "部门"],
                [[r[2], "x", r[0], r[1]] for r in EXAMINEES]), ])
    for which, column in (("name", 0), ("dept", 1), ("job", 2)):
        rows = [list(r) for r in EXAMINEES[:2]]
        bad = ["孙七", "后勤部", "司机"]
        bad[column] = bad[column][:1] + ";" + bad[column][1:]
        rows.append(bad)
        rows.append(["周八", "后勤部", "厨师"])
        write_xls("e_semicolon_%s.xls" % which, [("Sheet1", e, rows)])

    complete = read_bytes("q_complete.xls")
    write_bytes("broken_truncated.xls", complete[:len(complete) // 2])
    complete_x = read_bytes("q_complete.xlsx")
    write_bytes("broken_truncated.xlsx", complete_x[:len(complete_x) * 2 // 3])
    write_bytes("broken_text.xls", "科目,题型,题干\n这不是Excel文件\n".encode("utf-8"))
    write_bytes("broken_empty.xls", b"")
    encrypted_xls()
    encrypted_xlsx()
    # Texts stored in the cells rather than shared, as XlsxWriter's
    # constant-memory mode and some exporters write them.
    book = xlsxwriter.Workbook(os.path.join(HERE, "broken_inline.xlsx"), {"constant_memory": True})
    sheet = book.add_worksheet("Sheet1")
    for r, row in enumerate([QUESTION_HEADER] + COMPLETE_QUESTIONS):
        sheet.write_row(r, 0, row)
    book.close()
    # A zip that holds no workbook at all.
    with zipfile.ZipFile(os.path.join(HERE, "broken_plain_zip.xlsx"), "w") as z:
        z.writestr("readme.txt", "not a workbook")
    print("fixtures written to", HERE, file=sys.stderr)


if __name__ == "__main__":
    main()

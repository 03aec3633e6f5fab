#!/usr/bin/python3
"""Writes the spreadsheet fixtures of the import tests into this folder.

Run with Debian's python3 (python3-xlwt, python3-xlsxwriter, python3-odf):
    /usr/bin/python3 tests/support/sheets/make_sheets.py
The files are committed; run the script again only to change them.

    /usr/bin/python3 tests/support/sheets/make_sheets.py --bench ROWS FOLDER
writes the large workbooks of the import benchmark, bench_ROWS.xls (at most
65,535 rows after the header, the limit of the format) and bench_ROWS.xlsx,
into FOLDER.

    /usr/bin/python3 tests/support/sheets/make_sheets.py --libreoffice
saves q_mixed.ods again through LibreOffice (soffice) as lo_mixed.xls and
lo_mixed.xlsx: workbooks as an office suite writes them. The other lo_*
workbooks are made by make_lo_sheets.py in LibreOffice itself.

broken_parser_abort.xlsx is not written here: it is an input of the import
fuzz (seed 77) on which the .xlsx parser library aborted its process, kept
as it was found.
"""
import datetime
import os
import struct
import sys
import zipfile

import xlsxwriter
import xlwt
from odf.opendocument import OpenDocumentSpreadsheet
from odf import number
from odf.style import Style, TableProperties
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
            table.addElement(ods_row(row))
        doc.spreadsheet.addElement(table)
    doc.save(os.path.join(HERE, file_name))


def write_plain_ods(file_name, header, rows):
    """A one-sheet workbook packed by hand, for cells the writers above would
    change (blanks around a text, a line break inside one)."""
    from xml.sax.saxutils import escape

    def paragraph(line):
        # Blanks written as such, since a reader collapses plain white space.
        return escape(line).replace(" ", "<text:s/>").replace("\t", "<text:tab/>")

    def cell(value):
        lines = "".join("<text:p>%s</text:p>" % paragraph(line) for line in value.split("\n"))
        return '<table:table-cell office:value-type="string">%s</table:table-cell>' % lines

    body = "".join("<table:table-row>%s</table:table-row>" % "".join(cell(v) for v in row)
                   for row in [header] + rows)
    content = (
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<office:document-content '
        'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
        'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
        'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2">'
        '<office:body><office:spreadsheet><table:table table:name="Sheet1">%s</table:table>'
        '</office:spreadsheet></office:body></office:document-content>' % body)
    manifest = (
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" '
        'manifest:version="1.2">'
        '<manifest:file-entry manifest:full-path="/" manifest:version="1.2" '
        'manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>'
        '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
        '</manifest:manifest>')
    with zipfile.ZipFile(os.path.join(HERE, file_name), "w") as book:
        book.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet")
        book.writestr("META-INF/manifest.xml", manifest, zipfile.ZIP_DEFLATED)
        book.writestr("content.xml", content, zipfile.ZIP_DEFLATED)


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


def long_text(count, seed=1):
    """CJK characters that never repeat in a short run, so that a text cut or
    put together wrongly shows; the reader test computes the same."""
    return "".join(chr(0x4E00 + (i * 7919 + seed) % 20902) for i in range(count))


DATE = datetime.datetime(2024, 1, 15)
TIME = datetime.time(10, 30)
DATE_TIME = datetime.datetime(2024, 1, 15, 10, 30)
# One question whose options are a date, a time, both and a date in Chinese
# words; 对象 is the plain number 45306 (the same day as a serial number).
DATE_FORMATS = ["YYYY-MM-DD", "HH:MM", "YYYY-MM-DD HH:MM:SS", 'YYYY"年"M"月"D"日"']


def dates_xls():
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sheet1")
    for c, text in enumerate(QUESTION_HEADER):
        sheet.write(0, c, text)
    for c, text in enumerate(["安全", "单选题", "何时开始？", "A"]):
        sheet.write(1, c, text)
    for c, (value, code) in enumerate(zip([DATE, TIME, DATE_TIME, DATE], DATE_FORMATS), 4):
        sheet.write(1, c, value, xlwt.easyxf(num_format_str=code))
    sheet.write(1, 8, "简单")
    sheet.write(1, 9, 45306)
    book.save(os.path.join(HERE, "q_dates.xls"))


def dates_xlsx():
    book = xlsxwriter.Workbook(os.path.join(HERE, "q_dates.xlsx"))
    sheet = book.add_worksheet("Sheet1")
    sheet.write_row(0, 0, QUESTION_HEADER)
    sheet.write_row(1, 0, ["安全", "单选题", "何时开始？", "A"])
    for c, (value, code) in enumerate(zip([DATE, TIME, DATE_TIME, DATE], DATE_FORMATS), 4):
        sheet.write_datetime(1, c, value, book.add_format({"num_format": code}))
    sheet.write(1, 8, "简单")
    sheet.write_number(1, 9, 45306)
    book.close()


def dates_ods():
    doc = OpenDocumentSpreadsheet()
    # Data styles, without which a date cell shows as its serial number.
    shapes = {"date": [number.Year(style="long"), number.Text(text="-"), number.Month(style="long"),
                       number.Text(text="-"), number.Day(style="long")],
              "time": [number.Hours(style="long"), number.Text(text=":"),
                       number.Minutes(style="long")],
              "both": [number.Year(style="long"), number.Text(text="-"), number.Month(style="long"),
                       number.Text(text="-"), number.Day(style="long"), number.Text(text=" "),
                       number.Hours(style="long"), number.Text(text=":"),
                       number.Minutes(style="long"), number.Text(text=":"),
                       number.Seconds(style="long")],
              "words": [number.Year(style="long"), number.Text(text="年"), number.Month(),
                        number.Text(text="月"), number.Day(), number.Text(text="日")]}
    styles = {}
    for name, parts in shapes.items():
        data = (number.TimeStyle if name == "time" else number.DateStyle)(name="N_" + name)
        for part in parts:
            data.addElement(part)
        doc.automaticstyles.addElement(data)
        cell_style = Style(name="ce_" + name, family="table-cell", datastylename="N_" + name)
        doc.automaticstyles.addElement(cell_style)
        styles[name] = cell_style
    table = Table(name="Sheet1")
    table.addElement(ods_row(QUESTION_HEADER))
    row = ods_row(["安全", "单选题", "何时开始？", "A"])
    for kind, attribute, value, style in (("date", "datevalue", "2024-01-15", "date"),
                                          ("time", "timevalue", "PT10H30M00S", "time"),
                                          ("date", "datevalue", "2024-01-15T10:30:00", "both"),
                                          ("date", "datevalue", "2024-01-15", "words")):
        cell = TableCell(valuetype=kind, stylename=styles[style], **{attribute: value})
        cell.addElement(P(text=value))
        row.addElement(cell)
    for cell in ods_row(["简单", 45306]).childNodes[:]:
        row.addElement(cell)
    table.addElement(row)
    doc.spreadsheet.addElement(table)
    doc.save(os.path.join(HERE, "q_dates.ods"))


def ods_row(values):
    tr = TableRow()
    for value in values:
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
    return tr


HIDDEN_QUESTION = ["安全", "单选题", "隐藏的表中的题目", "A", "甲", "乙", "丙", "丁", "简单", "职工"]


def hidden_sheets():
    """Sheet1 hidden behind a visible first sheet, in every format."""
    book = xls_book([("说明", ["请在Sheet1中填写"], []), ("Sheet1", QUESTION_HEADER, [HIDDEN_QUESTION])])
    book.get_sheet(1).visibility = 1
    book.save(os.path.join(HERE, "q_hidden.xls"))

    book = xlsxwriter.Workbook(os.path.join(HERE, "q_hidden.xlsx"))
    notes = book.add_worksheet("说明")
    notes.write(0, 0, "请在Sheet1中填写")
    sheet = book.add_worksheet("Sheet1")
    for r, row in enumerate([QUESTION_HEADER, HIDDEN_QUESTION]):
        sheet.write_row(r, 0, row)
    notes.activate()
    sheet.hide()
    book.close()

    doc = OpenDocumentSpreadsheet()
    style = Style(name="hidden_table", family="table")
    style.addElement(TableProperties(display=False))
    doc.automaticstyles.addElement(style)
    notes = Table(name="说明")
    notes.addElement(ods_row(["请在Sheet1中填写"]))
    doc.spreadsheet.addElement(notes)
    table = Table(name="Sheet1", stylename=style)
    table.addElement(ods_row(QUESTION_HEADER))
    table.addElement(ods_row(HIDDEN_QUESTION))
    doc.spreadsheet.addElement(table)
    doc.save(os.path.join(HERE, "q_hidden.ods"))


def far_cells():
    """One cell in the last row and column a format allows, nothing else."""
    book = xlwt.Workbook(encoding="utf-8")
    book.add_sheet("Sheet1").write(65535, 255, "远")
    book.save(os.path.join(HERE, "far_cell.xls"))

    book = xlsxwriter.Workbook(os.path.join(HERE, "far_cell.xlsx"))
    book.add_worksheet("Sheet1").write(1048575, 16383, "远")
    book.close()

    doc = OpenDocumentSpreadsheet()
    table = Table(name="Sheet1")
    empty = TableRow(numberrowsrepeated=1048575)
    empty.addElement(TableCell(numbercolumnsrepeated=16384))
    table.addElement(empty)
    last = TableRow()
    last.addElement(TableCell(numbercolumnsrepeated=16383))
    cell = TableCell(valuetype="string")
    cell.addElement(P(text="远"))
    last.addElement(cell)
    table.addElement(last)
    doc.spreadsheet.addElement(table)
    doc.save(os.path.join(HERE, "far_cell.ods"))


def xlsx_parts(z):
    """The parts of an .xlsx besides its sheet and shared strings: one sheet,
    Sheet1, and a shared-string table, as Excel lays them out."""
    z.writestr("[Content_Types].xml",
               '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
               '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
               '<Default Extension="xml" ContentType="application/xml"/>'
               '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
               '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
               '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
               '</Types>')
    z.writestr("_rels/.rels",
               '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
               '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
               '</Relationships>')
    z.writestr("xl/workbook.xml",
               '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
               'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
               '<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>')
    z.writestr("xl/_rels/workbook.xml.rels",
               '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
               '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
               '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>'
               '</Relationships>')


SHEET_START = (b'<?xml version="1.0" encoding="UTF-8"?><worksheet '
               b'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>')
SHEET_END = b"</sheetData></worksheet>"
SST_START = (b'<?xml version="1.0" encoding="UTF-8"?><sst '
             b'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">')


def minimal_xlsx(file_name, write_shared_strings, count=1):
    """Sheet1 whose first row holds the first `count` shared strings;
    `write_shared_strings(stream)` writes the <si> elements."""
    with zipfile.ZipFile(os.path.join(HERE, file_name), "w", zipfile.ZIP_DEFLATED,
                         compresslevel=9) as z:
        xlsx_parts(z)
        cells = "".join('<c r="%s1" t="s"><v>%d</v></c>' % ("AB"[i], i) for i in range(count))
        z.writestr("xl/worksheets/sheet1.xml",
                   SHEET_START + ('<row r="1">%s</row>' % cells).encode() + SHEET_END)
        with z.open("xl/sharedStrings.xml", "w", force_zip64=True) as stream:
            stream.write(SST_START)
            write_shared_strings(stream)
            stream.write(b"</sst>")


def streamed_xlsx(path, rows):
    """Rows of texts into Sheet1, every text in the shared-string table, the
    sheet written while the rows come: for workbooks too large for
    XlsxWriter's memory."""
    from xml.sax.saxutils import escape
    shared = {}
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
        xlsx_parts(z)
        with z.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as sheet:
            sheet.write(SHEET_START)
            for r, row in enumerate(rows, start=1):
                cells = []
                for c, value in enumerate(row):
                    if value is None:
                        continue
                    index = shared.setdefault(value, len(shared))
                    cells.append('<c r="%s%d" t="s"><v>%d</v></c>' % (chr(65 + c), r, index))
                sheet.write(('<row r="%d">%s</row>' % (r, "".join(cells))).encode())
            sheet.write(SHEET_END)
        with z.open("xl/sharedStrings.xml", "w", force_zip64=True) as stream:
            stream.write(SST_START)
            for text in shared:
                stream.write(("<si><t>%s</t></si>" % escape(text)).encode())
            stream.write(b"</sst>")


def texts_too_long():
    """A cell of 32,768 characters, one more than a cell may hold, in every
    format; and a shared string of 900 MiB packed into less than 1 MB."""
    too_long = long_text(32768)
    minimal_xlsx("broken_text_too_long.xlsx",
                 lambda s: s.write(("<si><t>科目</t></si><si><t>%s</t></si>" % too_long).encode()),
                 count=2)
    write_ods("broken_text_too_long.ods", [("Sheet1", ["科目", too_long], [])])
    # xlwt keeps to the limit; lift it for this one file.
    import xlwt.BIFFRecords as records
    limited = records.upack2

    def unlimited(text, encoding="ascii"):
        if len(text) <= 32767:
            return limited(text, encoding)
        data = text.encode("utf_16_le")
        return struct.pack("<HB", len(data) // 2, 1) + data
    records.upack2 = unlimited
    try:
        write_xls("broken_text_too_long.xls", [("Sheet1", ["科目", too_long], [])])
    finally:
        records.upack2 = limited

    chunk = b"A" * (1 << 20)

    def huge(stream):
        stream.write(b"<si><t>")
        for _ in range(900):
            stream.write(chunk)
        stream.write(b"</t></si>")
    minimal_xlsx("broken_huge_string.xlsx", huge)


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
    """bench_COUNT.xls (COUNT rows after the header, at most 65,535: with the
    header the 65,536 rows the format holds) and bench_COUNT.xlsx, its texts
    shared as Excel stores them."""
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
    rows = iter([QUESTION_HEADER])
    streamed_xlsx(os.path.join(folder, "bench_%d.xlsx" % count),
                  (row for part in (rows, bench_rows(count)) for row in part))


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

    write_all_formats("q_long_text", [("Sheet1", q, [["安全", "单选题", long_text(32767),
                                                      long_text(10000, 7), "甲", "乙", None,
                                                      None, "简单", "职工"]])])
    write_plain_ods("e_blanks.ods", e, [[" 孙七 ", "后勤部\u3000", "司机"],
                                        ["张三\t", " 生产部", "操作工"]])
    write_plain_ods("e_line_break.ods", e, [["孙\n七", "后勤部", "司机"]])
    write_xls("e_long_name.xls", [("Sheet1", e, [[long_text(10000, 3), "生产部", "操作工"]])])
    dates_xls()
    dates_xlsx()
    dates_ods()
    hidden_sheets()
    far_cells()
    texts_too_long()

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
    book = xlsxwriter.Workbook(os.path.join(HERE, "q_inline.xlsx"), {"constant_memory": True})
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

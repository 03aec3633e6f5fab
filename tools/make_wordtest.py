#!/usr/bin/python3
"""Writes the printed-paper template res/templates/wordtest.docx.

An Office Open XML word-processing document on an A4 page: the title, the
examinee line, the paper note, the notes to examinees and the question area,
with the bookmarks mark1 (title), mark2 (examinee line), mark3 (paper note) and
mark4 (questions) that the program fills, and page numbers in the footer.
The archive is written with fixed timestamps, so running the script again gives
the same bytes.

Run: /usr/bin/python3 tools/make_wordtest.py [output.docx]
"""
import os
import sys
import zipfile

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'

# A Song face whose Latin letters and blanks are exactly half as wide as its
# Chinese characters, so the blank-padded option columns line up; on systems
# without it the font table names 宋体 (SimSun), which has the same widths.
BODY_FONT = "AR PL UMing CN"
TITLE_FONT = "黑体"

CONTENT_TYPES = DECL + (
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
    '<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>'
    '<Override PartName="/word/settings.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"/>'
    '<Override PartName="/word/fontTable.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml"/>'
    '<Override PartName="/word/footer1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml"/>'
    '<Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>'
    '<Override PartName="/docProps/app.xml" ContentType="application/vnd.openxmlformats-officedocument.extended-properties+xml"/>'
    '</Types>')

PACKAGE_RELS = DECL + (
    f'<Relationships xmlns="{PKG}">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>'
    '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>'
    '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties" Target="docProps/app.xml"/>'
    '</Relationships>')

DOCUMENT_RELS = DECL + (
    f'<Relationships xmlns="{PKG}">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>'
    '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings" Target="settings.xml"/>'
    '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/fontTable" Target="fontTable.xml"/>'
    '<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer" Target="footer1.xml"/>'
    '</Relationships>')


def fonts(name):
    return (f'<w:rFonts w:ascii="{name}" w:eastAsia="{name}" w:hAnsi="{name}" '
            f'w:cs="{name}" w:hint="eastAsia"/>')


def run(text, props=""):
    return f'<w:r>{"<w:rPr>" + props + "</w:rPr>" if props else ""}<w:t xml:space="preserve">{text}</w:t></w:r>'


def bookmarked(ident, name, text, props):
    return (f'<w:bookmarkStart w:id="{ident}" w:name="{name}"/>' + run(text, props) +
            f'<w:bookmarkEnd w:id="{ident}"/>')


def paragraph(content, props=""):
    return f'<w:p>{"<w:pPr>" + props + "</w:pPr>" if props else ""}{content}</w:p>'


BOX = "".join(
    f'<w:{side} w:val="single" w:sz="6" w:space="4" w:color="000000"/>'
    for side in ("top", "left", "bottom", "right"))

NOTES = [
    "考生须知：",
    "1．答题前，请在试卷指定位置填写姓名、职务。",
    "2．请将所选答案的字母填在每题后的括号内；判断题正确选A，错误选B。",
    "3．请用黑色钢笔或签字笔作答，字迹清楚，卷面整洁。",
    "4．考试结束后，试卷一律交回，不得带出考场。",
]


def notes():
    paragraphs = []
    for index, line in enumerate(NOTES):
        spacing = '<w:spacing w:before="0" w:after="0" w:line="276" w:lineRule="auto"/>'
        paragraphs.append(paragraph(
            run(line, '<w:b/><w:bCs/><w:sz w:val="18"/><w:szCs w:val="18"/>' if index == 0
                else '<w:sz w:val="18"/><w:szCs w:val="18"/>'),
            f'<w:pBdr>{BOX}</w:pBdr>{spacing}<w:ind w:left="113" w:right="113"/>'))
    return "".join(paragraphs)


DOCUMENT = DECL + (
    f'<w:document xmlns:w="{W}" xmlns:r="{R}"><w:body>'
    # Title.
    + paragraph(
        bookmarked(0, "mark1", "考试名称",
                   fonts(TITLE_FONT) + '<w:b/><w:bCs/><w:sz w:val="40"/><w:szCs w:val="40"/>'),
        '<w:spacing w:before="0" w:after="160"/><w:jc w:val="center"/>')
    # Examinee line.
    + paragraph(
        bookmarked(1, "mark2", "姓名、职务、得分", ""),
        '<w:spacing w:before="0" w:after="0"/><w:jc w:val="right"/>')
    # Paper note.
    + paragraph(
        bookmarked(2, "mark3", "试卷说明", '<w:b/><w:bCs/>'),
        '<w:spacing w:before="0" w:after="160"/><w:jc w:val="center"/>')
    + notes()
    # A rule between the head of the paper and the questions.
    + paragraph("", '<w:pBdr><w:bottom w:val="thickThinSmallGap" w:sz="12" w:space="1" '
                    'w:color="000000"/></w:pBdr><w:spacing w:before="0" w:after="200"/>')
    # Question area.
    + paragraph(
        bookmarked(3, "mark4", "试题", ""),
        # No extra room between Chinese and Latin text: the option columns
        # are counted in character widths.
        '<w:autoSpaceDE w:val="0"/><w:autoSpaceDN w:val="0"/>'
        '<w:spacing w:before="0" w:after="0" w:line="360" w:lineRule="auto"/>')
    + '<w:sectPr>'
      f'<w:footerReference w:type="default" r:id="rId4"/>'
      '<w:pgSz w:w="11906" w:h="16838"/>'
      '<w:pgMar w:top="1247" w:right="964" w:bottom="1247" w:left="964" w:header="567" '
      'w:footer="567" w:gutter="0"/>'
      '<w:cols w:space="425"/>'
      '</w:sectPr>'
    '</w:body></w:document>')

STYLES = DECL + (
    f'<w:styles xmlns:w="{W}">'
    '<w:docDefaults><w:rPrDefault><w:rPr>' + fonts(BODY_FONT) +
    '<w:kern w:val="2"/><w:sz w:val="21"/><w:szCs w:val="21"/>'
    '<w:lang w:val="en-US" w:eastAsia="zh-CN" w:bidi="ar-SA"/>'
    '</w:rPr></w:rPrDefault>'
    '<w:pPrDefault><w:pPr><w:spacing w:after="0" w:line="300" w:lineRule="auto"/></w:pPr>'
    '</w:pPrDefault></w:docDefaults>'
    '<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/>'
    '<w:qFormat/><w:pPr><w:widowControl w:val="0"/><w:jc w:val="both"/></w:pPr></w:style>'
    '<w:style w:type="character" w:default="1" w:styleId="DefaultParagraphFont">'
    '<w:name w:val="Default Paragraph Font"/><w:uiPriority w:val="1"/><w:semiHidden/>'
    '</w:style>'
    '<w:style w:type="table" w:default="1" w:styleId="TableNormal"><w:name w:val="Normal Table"/>'
    '<w:semiHidden/><w:tblPr><w:tblInd w:w="0" w:type="dxa"/><w:tblCellMar>'
    '<w:top w:w="0" w:type="dxa"/><w:left w:w="108" w:type="dxa"/>'
    '<w:bottom w:w="0" w:type="dxa"/><w:right w:w="108" w:type="dxa"/>'
    '</w:tblCellMar></w:tblPr></w:style>'
    '<w:style w:type="paragraph" w:styleId="Footer"><w:name w:val="footer"/>'
    '<w:basedOn w:val="Normal"/><w:pPr><w:jc w:val="center"/></w:pPr>'
    '<w:rPr><w:sz w:val="18"/><w:szCs w:val="18"/></w:rPr></w:style>'
    '</w:styles>')

SETTINGS = DECL + (
    f'<w:settings xmlns:w="{W}">'
    '<w:defaultTabStop w:val="420"/>'
    # Blanks and Chinese characters keep their full widths, so the option
    # columns line up.
    '<w:characterSpacingControl w:val="doNotCompress"/>'
    '<w:compat><w:compatSetting w:name="compatibilityMode" '
    'w:uri="http://schemas.microsoft.com/office/word" w:val="15"/></w:compat>'
    '</w:settings>')

FONT_TABLE = DECL + (
    f'<w:fonts xmlns:w="{W}">'
    f'<w:font w:name="{BODY_FONT}"><w:altName w:val="宋体"/><w:charset w:val="86"/>'
    '<w:family w:val="roman"/><w:pitch w:val="fixed"/></w:font>'
    f'<w:font w:name="{TITLE_FONT}"><w:altName w:val="SimHei"/><w:charset w:val="86"/>'
    '<w:family w:val="modern"/><w:pitch w:val="fixed"/></w:font>'
    '</w:fonts>')


def field(instruction, shown):
    return f'<w:fldSimple w:instr=" {instruction} ">{run(shown)}</w:fldSimple>'


FOOTER = DECL + (
    f'<w:ftr xmlns:w="{W}" xmlns:r="{R}">'
    + paragraph(run("第 ") + field("PAGE", "1") + run(" 页  共 ") + field("NUMPAGES", "1") +
                run(" 页"), '<w:pStyle w:val="Footer"/>')
    + '</w:ftr>')

CORE = DECL + (
    '<cp:coreProperties '
    'xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" '
    'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" '
    'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">'
    '<dc:title>试卷</dc:title><dc:creator>Kelvo</dc:creator>'
    '</cp:coreProperties>')

APP = DECL + (
    '<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties">'
    '<Application>Kelvo</Application></Properties>')

PARTS = [
    ("[Content_Types].xml", CONTENT_TYPES),
    ("_rels/.rels", PACKAGE_RELS),
    ("docProps/core.xml", CORE),
    ("docProps/app.xml", APP),
    ("word/_rels/document.xml.rels", DOCUMENT_RELS),
    ("word/document.xml", DOCUMENT),
    ("word/styles.xml", STYLES),
    ("word/settings.xml", SETTINGS),
    ("word/fontTable.xml", FONT_TABLE),
    ("word/footer1.xml", FOOTER),
]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "res", "templates", "wordtest.docx")
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as package:
        for name, text in PARTS:
            info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            package.writestr(info, text.encode("utf-8"))
    print(os.path.abspath(out))


if __name__ == "__main__":
    main()

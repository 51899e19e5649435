#!/usr/bin/env python3
"""Writes the spreadsheet fixtures of the localisation tests.

Three workbooks per format (controls, menus, strings), each with the rows
below on its first worksheet and a decoy second worksheet that must never be
read. .xls files are written with Debian's python3-xlwt (BIFF8); .xlsx files
are put together by hand with zipfile. Run it in this folder:

    python3 make_fixtures.py
"""
import datetime
import zipfile
from xml.sax.saxutils import escape

import xlwt

HEADER = ["Key", "Text", "Note", "Translator", "Unused", "Translator"]

# (cells of columns 1..6); a cell is a str, an int/float, or a tuple
# (value, number format) for a formatted number. None leaves a cell empty.
CONTROLS = [
    ["frmTest.lblName.Caption", "Name (EN)", None, None, None, "Name (translator)"],
    ["frmTest.cmdOK.Caption", "Größe ändern", None, None, None, "Ändern (translator)"],
    ["frmTest.lblCount.Caption", 12.5, None, None, None, None],
    [None, "ends the sheet"],
    ["frmTest.lblHidden.Caption", "never read"],
]
MENUS = [
    ["frmTest.mnuDatei", "&File", None, "&Fichier (translator)"],
    ["frmTest.mnuDateiEnde", "E&xit", None, "&Quitter (translator)"],
]
STRINGS = [
    [1, "One", None, "Eins (translator)"],
    ["007", "Seven with zeros"],
    [42, "Größe"],
    [-5, "Minus five"],
    [3, 12.5],
    [4, (datetime.date(2004, 12, 24), "dd.mm.yyyy")],
    [5, None],
    [None, "ends the sheet"],
    [99, "never read"],
]
# Only the .xlsx reader knows number formats: a key 8 shown as 008.
STRINGS_XLSX_ONLY = [[(8, "000"), "Eight with zeros"]]
DECOY = [["decoy", "from the second sheet"]]


def write_xls(path, rows):
    book = xlwt.Workbook(encoding="utf-8")
    for name, content in (("Texts", rows), ("Decoy", DECOY)):
        sheet = book.add_sheet(name)
        for c, h in enumerate(HEADER):
            sheet.write(0, c, h)
        for r, row in enumerate(content, start=1):
            for c, cell in enumerate(row):
                if cell is None:
                    continue
                if isinstance(cell, tuple):
                    style = xlwt.easyxf(num_format_str=cell[1])
                    sheet.write(r, c, cell[0], style)
                else:
                    sheet.write(r, c, cell)
    book.save(path)


def col_name(c):
    return "ABCDEFGHIJ"[c]


def write_xlsx(path, rows):
    shared = []

    def sst(text):
        if text not in shared:
            shared.append(text)
        return shared.index(text)

    formats = {}  # format code -> style index (1..)

    def style_of(code):
        if code not in formats:
            formats[code] = len(formats) + 1
        return formats[code]

    def cell_xml(ref, cell):
        if isinstance(cell, tuple):
            value, code = cell
            if isinstance(value, datetime.date):
                value = (value - datetime.date(1899, 12, 30)).days
            return '<c r="%s" s="%d"><v>%s</v></c>' % (ref, style_of(code), value)
        if isinstance(cell, (int, float)):
            return '<c r="%s"><v>%s</v></c>' % (ref, cell)
        if cell == "Minus five":  # one inline string, as some writers use them
            return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, escape(cell))
        return '<c r="%s" t="s"><v>%d</v></c>' % (ref, sst(cell))

    def sheet_xml(content):
        out = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
               '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
               '<sheetData>']
        for r, row in enumerate([HEADER] + content, start=1):
            cells = "".join(cell_xml("%s%d" % (col_name(c), r), cell)
                            for c, cell in enumerate(row) if cell is not None)
            out.append('<row r="%d">%s</row>' % (r, cells))
        out.append("</sheetData></worksheet>")
        return "".join(out)

    sheet1 = sheet_xml(rows)
    # The decoy sheet is stored as sheet1.xml and listed second, so that a
    # reader going by file names instead of the workbook's order fails.
    decoy = sheet_xml(DECOY)
    # One rich-text shared string (with a phonetic run that is not shown),
    # as spreadsheet programs write them.
    shared_xml = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                  '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">']
    for text in shared:
        if text == "Größe ändern":
            shared_xml.append('<si><r><rPr><b/></rPr><t>Größe</t></r>'
                              '<r><t xml:space="preserve"> ändern</t></r>'
                              '<rPh sb="0" eb="1"><t>phonetic</t></rPh></si>')
        else:
            shared_xml.append("<si><t>%s</t></si>" % escape(text))
    shared_xml.append("</sst>")
    numfmts = "".join('<numFmt numFmtId="%d" formatCode="%s"/>' % (163 + i, escape(code))
                      for code, i in formats.items())
    xfs = "".join('<xf numFmtId="%d" applyNumberFormat="1"/>' % (163 + i)
                  for code, i in sorted(formats.items(), key=lambda kv: kv[1]))
    styles = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
              '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
              '<numFmts count="%d">%s</numFmts>'
              '<cellXfs count="%d"><xf numFmtId="0"/>%s</cellXfs></styleSheet>'
              % (len(formats), numfmts, len(formats) + 1, xfs))
    files = {
        "[Content_Types].xml":
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
            '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
            '<Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
            '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
            '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
            '</Types>',
        "_rels/.rels":
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
            '</Relationships>',
        "xl/workbook.xml":
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
            'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
            '<sheets><sheet name="Texts" sheetId="1" r:id="rId2"/>'
            '<sheet name="Decoy" sheetId="2" r:id="rId1"/></sheets></workbook>',
        "xl/_rels/workbook.xml.rels":
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
            '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet2.xml"/>'
            '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>'
            '<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>'
            '</Relationships>',
        "xl/worksheets/sheet1.xml": decoy,
        "xl/worksheets/sheet2.xml": sheet1,
        "xl/sharedStrings.xml": "".join(shared_xml),
        "xl/styles.xml": styles,
    }
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in files.items():
            info = zipfile.ZipInfo(name, date_time=(2004, 12, 24, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data.encode("utf-8"))


def main():
    for prefix, rows in (("Control_", CONTROLS), ("Menue_", MENUS), ("String_", STRINGS)):
        write_xls(prefix + "test.xls", rows)
        if prefix == "String_":
            end = [r[0] for r in rows].index(None)  # before the row that ends the sheet
            rows = rows[:end] + STRINGS_XLSX_ONLY + rows[end:]
        write_xlsx(prefix + "test.xlsx", rows)


if __name__ == "__main__":
    main()

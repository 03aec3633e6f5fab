#pragma once

#include <zip.h>

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include "data/sheet_stream.h"

// An .xlsx or .ods workbook: a zip archive whose parts are read from disk and
// inflated a stretch at a time, never whole. All parts together may unpack to
// at most a gigabyte, and no run of text between two tags may pass a
// megabyte, so neither a zip bomb nor one giant text is ever built.
class ZipArchive {
public:
    ZipArchive() = default;
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    SheetError Open(const QString& path);
    bool Has(const QString& name) const;
    // A small part (a list of relations, a workbook's sheet list) whole.
    SheetError ReadSmall(const QString& name, QByteArray* bytes);

private:
    friend class XmlPart;
    zip_t* m_archive = nullptr;
    quint64 m_unpacked = 0;
};

// One XML part of the archive, parsed while it is inflated.
class XmlPart {
public:
    explicit XmlPart(ZipArchive& archive) : m_archive(archive) {}
    ~XmlPart();
    XmlPart(const XmlPart&) = delete;
    XmlPart& operator=(const XmlPart&) = delete;

    SheetError Open(const QString& name);
    // The next token; Invalid at a failure (then Error() says which) and
    // EndDocument at the end.
    QXmlStreamReader::TokenType Next();
    SheetError Error() const { return m_error; }
    QXmlStreamReader& Reader() { return m_reader; }
    // The text of the current element (its start just read), up to its end;
    // elements inside give their text. Past what a cell may hold the text is
    // dropped and `tooLong` set. False at a failure.
    bool ElementText(QString* text, bool* tooLong);
    // Skips to the end of the current element (its start just read).
    bool Skip();

private:
    bool Feed();

    ZipArchive& m_archive;
    zip_file_t* m_file = nullptr;
    QXmlStreamReader m_reader;
    QByteArray m_chunk;
    qint64 m_run = 0;  // bytes since the last '<'
    bool m_end = false;
    SheetError m_error = SheetError::None;
};

// Resolves a part's target against the folder of the part that names it
// ("worksheets/sheet1.xml" from "xl/workbook.xml" is "xl/worksheets/sheet1.xml").
QString ResolvePart(const QString& from, const QString& target);

#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Word-processor documents (Office Open XML, .docx) made from a template: the
// texts of named bookmarks are replaced and blocks are appended at the end of
// the body; every other part of the template package is copied unchanged.

enum class ParagraphAlignment { Unchanged, Left, Centre, Right };

// The new text of one bookmark. Every line feed starts a new paragraph that
// takes the paragraph properties of the bookmark's paragraph; the runs take the
// character properties of the first run the bookmark held.
struct BookmarkFill {
    QString name;
    QString text;
    int pointSize = 0;  // 0 keeps the template's size
    bool bold = false;  // false keeps the template's weight
    ParagraphAlignment alignment = ParagraphAlignment::Unchanged;
};

struct DocTableRow {
    QStringList cells;
    bool emphasised = false;  // bold on a shaded background
};

// A paragraph (one per line of `text`) or, when `table` has rows, a table with
// a thin grid spanning the text width and equally wide centred columns.
struct DocBlock {
    QString text;
    int pointSize = 0;
    bool bold = false;
    ParagraphAlignment alignment = ParagraphAlignment::Unchanged;
    bool pageBreakBefore = false;
    std::vector<DocTableRow> table;
};

// Empty text when the file is a readable .docx whose main document holds every
// named bookmark with its end; otherwise a message that names the file and
// what is missing or damaged.
QString CheckWordTemplate(const QString& templatePath, const QStringList& bookmarks);

// Writes a new document from the template. Nothing is written on failure; the
// reason goes to *error.
bool WriteWordDocument(const QString& templatePath, const QString& outputPath,
                       const std::vector<BookmarkFill>& fills,
                       const std::vector<DocBlock>& appended, QString* error);

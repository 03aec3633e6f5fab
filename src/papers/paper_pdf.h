#pragma once

#include <QString>
#include <memory>

#include "papers/paper_sections.h"

class QPaintDevice;
class QPainter;
class QTextDocument;

// The printed paper as PDF, laid out by Qt, for machines without a word
// processor: the same title, examinee line, note, sections and answer key as
// the document.

// The paper laid out for a page of the device (A4 with the document's margins
// when it is a PDF writer): title, examinee line, note, the sections with the
// options in two columns, and the answer key after a page break.
std::unique_ptr<QTextDocument> LayOutPaper(const PrintedPaper& paper, QPaintDevice* device);

// Paints page `page` (from 0) of a laid-out paper with its number in a footer
// of `footerHeight` under the page: only the lines that lie on that page.
void PaintPaperPage(QPainter& painter, QTextDocument& document, int page, double footerHeight);

// Writes the PDF with page numbers in the footer; nothing is left behind on
// failure (reason in *error).
bool WritePaperPdf(const PrintedPaper& paper, const QString& path, QString* error);

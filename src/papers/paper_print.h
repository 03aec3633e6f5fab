#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

#include "papers/paper_sections.h"
#include "papers/word_document.h"

// Printing a paper: one set of questions drawn as an exam would (questions
// with pictures left out), laid out as a printed paper with its answer key and
// written as a word-processor document made from the template.

inline const QString kWordTemplateName = QStringLiteral("wordtest.docx");
inline const QStringList kPaperBookmarks = {QStringLiteral("mark1"), QStringLiteral("mark2"),
                                            QStringLiteral("mark3"), QStringLiteral("mark4")};
// Generated papers go into this folder of the working folder.
inline const QString kPaperFolder = QStringLiteral("papers");

// The template in the working folder, else the one beside the program; the
// working-folder path when there is neither (for the message).
QString FindWordTemplate();

// What the administrator types into the dialog.
struct PrintInputs {
    QString examName;
    QString timeLimit;
    QString passMark;

    bool IsComplete() const {
        return !examName.isEmpty() && !timeLimit.isEmpty() && !passMark.isEmpty();
    }
};

enum class PrintDrawResult {
    Drawn,      // the paper is laid out; the print work tables are empty again
    Missing,    // the paper is gone
    Stopped,    // a broken paper seal ended the program
    Shortage,   // the bank holds too few questions without picture
    Malformed,  // a rule string is broken
    Failed,     // a database error
};

// Draws the paper into the print work tables of exam.mdb (never the exam's
// own, which may hold an interrupted sheet), builds the question table for
// printing and lays it out. The print tables are emptied before the draw and
// after it, whatever happens in between. What the administrator is told of
// anything but Drawn and Stopped comes back in `refusal` (empty when a
// database could not be opened and the connection has said why).
PrintDrawResult DrawPrintedPaper(const QString& paperName, const PrintInputs& inputs,
                                 PrintedPaper* paper, QString* refusal = nullptr);

// The four bookmark texts with their formatting.
std::vector<BookmarkFill> PaperBookmarkFills(const PrintedPaper& paper);
// The answer key on a page of its own: a heading, then per section its name
// and a grid of numbers and answers. Nothing when the paper has no question.
std::vector<DocBlock> AnswerKeyBlocks(const PrintedPaper& paper);
// Writes the document; nothing is written on failure (reason in *error).
bool WritePaperDocument(const PrintedPaper& paper, const QString& templatePath,
                        const QString& outputPath, QString* error);

// A file name made of the text: characters a path cannot hold or would read
// differently are replaced, so a paper name never leaves the folder; at most
// kMaxFileStemBytes bytes in the file system's encoding, cut between
// characters.
inline constexpr int kMaxFileStemBytes = 200;
QString SafeFileName(const QString& name);
// <working folder>/papers/<paper name>_<yyyyMMdd-HHmmss>.<suffix>, with a
// counter added when that file exists; the folder is made. Empty when the
// folder cannot be made.
QString PaperOutputPath(const QString& paperName, const QDateTime& when, const QString& suffix);

/*
 * Turns a stored paper into a printable one and prepares its output. DrawPrintedPaper opens the
 * question bank and checks the paper's draw jobs and seals. It then draws questions into the exam
 * database's print work tables and reads them back, one question type at a time, into a
 * PrintedPaper. PaperBookmarkFills and AnswerKeyBlocks turn that PrintedPaper into the bookmark
 * texts and answer-key blocks that WritePaperDocument passes to WriteWordDocument. SafeFileName
 * and PaperOutputPath build a unique file path in the papers folder from the paper name and a time
 * stamp. A scope guard empties the print work tables on every return once the exam connection is
 * open.
 */
#include "papers/paper_print.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "data/adoconn.h"
#include "data/private_files.h"
#include "data/schema.h"
#include "data/seals.h"
#include "records/drawing.h"
#include "records/paper_rows.h"

namespace {

// The single refusal text for every read or write failure after a connection is open; failures to
// connect report the connection's own text instead.
const QString kDatabaseFailedText = QStringLiteral("生成考卷失败：数据库读写出错，请重试！");

// Empties the printed paper's work tables when it goes out of scope, so no
// generation leaves rows behind, whatever way it ends. The exam's own tables,
// and any interrupted sheet in them, are never touched.
class WorkTablesCleaner {
public:
    // Holds a reference, so the connection must outlive the cleaner; in DrawPrintedPaper the
    // cleaner is declared after exam and is therefore destroyed first.
    explicit WorkTablesCleaner(CADOConn& exam) : m_exam(exam) {}
    // Runs on every return, including each refusal after the draw, so the tables are emptied
    // whichever way generation ends.
    ~WorkTablesCleaner() { ClearExamTables(m_exam, DrawPurpose::Print); }
    // Copying is forbidden so the tables are cleared exactly once per cleaner.
    WorkTablesCleaner(const WorkTablesCleaner&) = delete;
    WorkTablesCleaner& operator=(const WorkTablesCleaner&) = delete;

private:
    CADOConn& m_exam;
};

// Writes the text only when the caller passed a place for it, then returns the result unchanged,
// so each refusal fits in one return statement.
PrintDrawResult Refused(PrintDrawResult result, const QString& text, QString* refusal) {
    if (refusal) {
        *refusal = text;
    }
    return result;
}

PrintDrawResult DatabaseFailed(QString* refusal) {
    return Refused(PrintDrawResult::Failed, kDatabaseFailedText, refusal);
}

}  // namespace

// The working folder wins over the program folder; when neither has the template, the
// working-folder path is returned even though no file exists there.
QString FindWordTemplate() {
    const QString inWorkingFolder = QDir::current().absoluteFilePath(kWordTemplateName);
    if (QFileInfo::exists(inWorkingFolder)) {
        return inWorkingFolder;
    }
    const QString besideProgram =
        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(kWordTemplateName);
    return QFileInfo::exists(besideProgram) ? besideProgram : inWorkingFolder;
}

PrintDrawResult DrawPrintedPaper(const QString& paperName, const PrintInputs& inputs,
                                 PrintedPaper* paper, QString* refusal) {
    // Cleared first so no text from an earlier call survives; on Drawn and Stopped it stays empty.
    if (refusal) {
        refusal->clear();
    }
    // The bank connection stays open through the draw, which reads its questions from it.
    CADOConn bank;
    if (!bank.Connect(kQuestionsDb)) {
        return Refused(PrintDrawResult::Failed, bank.FailureText(), refusal);
    }
    // Every seal of the paper is verified before anything is drawn.
    const PaperDrawJobs jobs = ReadPaperDrawJobs(bank, paperName);
    switch (jobs.status) {
        case PaperDrawJobs::Status::Ok:
            break;
        case PaperDrawJobs::Status::Missing:
            return Refused(PrintDrawResult::Missing,
                           QStringLiteral("找不到试卷“%1”！").arg(paperName), refusal);
        case PaperDrawJobs::Status::Tampered:
            // A broken seal is reported through its own box, not through refusal.
            TamperStopWithBox(kPaperTamperedText);
            return PrintDrawResult::Stopped;
        case PaperDrawJobs::Status::Failed:
            return DatabaseFailed(refusal);
    }

    // The exam database is opened only after every seal has passed.
    CADOConn exam;
    if (!exam.Connect(kExamDb)) {
        return Refused(PrintDrawResult::Failed, exam.FailureText(), refusal);
    }
    // Emptied before the draw (inside it) and after it, whatever happens.
    const WorkTablesCleaner cleaner(exam);
    const DrawOutcome drawn = DrawExamQuestions(bank, exam, jobs.jobs, DrawPurpose::Print);
    switch (drawn.result) {
        case DrawResult::Drawn:
            break;
        // Shortage and Malformed pass on the draw's own explanation.
        case DrawResult::Shortage:
            return Refused(PrintDrawResult::Shortage, drawn.refusal, refusal);
        case DrawResult::Malformed:
            return Refused(PrintDrawResult::Malformed, drawn.refusal, refusal);
        case DrawResult::Failed:
            return DatabaseFailed(refusal);
    }

    // Built in a local and copied to *paper only at the end, so *paper is left untouched on every
    // failure.
    PrintedPaper laidOut;
    laidOut.title = inputs.examName;
    laidOut.examineeLine = kExamineeLine;
    // The full score comes from the stored paper's jobs, not from summing the drawn questions.
    laidOut.note = PaperNote(jobs.fullScore, inputs.timeLimit, inputs.passMark);
    // Sections follow the order of kQuestionTypes; a type with no drawn question gets an empty
    // section.
    for (size_t t = 0; t < kQuestionTypes.size(); ++t) {
        std::vector<PrintQuestion> questions;
        // These reads run while the cleaner is still alive; after it runs, the work tables would
        // be empty.
        if (!ReadPrintQuestions(exam, kQuestionTypes[t], &questions)) {
            return DatabaseFailed(refusal);
        }
        laidOut.sections[t] = MakeTypeSection(kQuestionTypes[t], questions);
    }
    *paper = laidOut;
    return PrintDrawResult::Drawn;
}

// Pairs kPaperBookmarks by index with the title, examinee line, note and full question text; only
// the title sets a point size.
std::vector<BookmarkFill> PaperBookmarkFills(const PrintedPaper& paper) {
    return {
        {kPaperBookmarks[0], paper.title, 20, true, ParagraphAlignment::Centre},
        {kPaperBookmarks[1], paper.examineeLine, 0, false, ParagraphAlignment::Right},
        {kPaperBookmarks[2], paper.note, 0, true, ParagraphAlignment::Unchanged},
        {kPaperBookmarks[3], paper.QuestionText(), 0, false, ParagraphAlignment::Unchanged},
    };
}

// Returns no blocks when BuildAnswerKey finds no non-empty section, so no page break or title is
// written either.
std::vector<DocBlock> AnswerKeyBlocks(const PrintedPaper& paper) {
    const std::vector<AnswerKeySection> key = BuildAnswerKey(paper);
    std::vector<DocBlock> blocks;
    if (key.empty()) {
        return blocks;
    }
    DocBlock title;
    title.text = kAnswerKeyTitle;
    title.pointSize = 16;
    title.bold = true;
    title.alignment = ParagraphAlignment::Centre;
    // The page break puts the key on a page of its own, after the questions.
    title.pageBreakBefore = true;
    blocks.push_back(title);
    for (const AnswerKeySection& section : key) {
        DocBlock heading;
        heading.text = section.heading;
        heading.bold = true;
        heading.alignment = ParagraphAlignment::Left;
        blocks.push_back(heading);
        DocBlock grid;
        grid.bold = true;
        for (const auto& [numbers, answers] : section.rows) {
            QStringList numberCells{QStringLiteral("题号")};
            QStringList answerCells{QStringLiteral("答案")};
            numberCells << numbers;
            answerCells << answers;
            // Pads both rows to the label cell plus kAnswerKeyColumns, so every grid row has the
            // same width; if kAnswerKeyColumns were 10 and 3 questions remained, 7 empty cells
            // would follow.
            while (numberCells.size() < kAnswerKeyColumns + 1) {
                numberCells << QString();
                answerCells << QString();
            }
            grid.table.push_back({numberCells, true});
            grid.table.push_back({answerCells, false});
        }
        blocks.push_back(grid);
        // An empty block separates one section's grid from the next heading.
        blocks.push_back(DocBlock{});
    }
    return blocks;
}

// MakePrivate runs only when WriteWordDocument succeeds, and its result decides the return value.
bool WritePaperDocument(const PrintedPaper& paper, const QString& templatePath,
                        const QString& outputPath, QString* error) {
    // The document carries the answer key: its owner's alone.
    return WriteWordDocument(templatePath, outputPath, PaperBookmarkFills(paper),
                             AnswerKeyBlocks(paper), error) &&
           MakePrivate(outputPath);
}

// Trims the name, then replaces control characters and every character of kForbidden with an
// underscore; for example "a/b:c" becomes "a_b_c".
QString SafeFileName(const QString& name) {
    static const QString kForbidden = QStringLiteral("/\\:*?\"<>|");
    QString safe;
    for (const QChar c : name.trimmed()) {
        safe += (c.unicode() < 0x20 || kForbidden.contains(c)) ? QLatin1Char('_') : c;
    }
    // "." and ".." would name a folder; a leading dot hides the file.
    while (safe.startsWith(QLatin1Char('.'))) {
        safe.replace(0, 1, QLatin1Char('_'));
    }
    // Replacement keeps the length, so this is empty only when the trimmed input was empty.
    if (safe.isEmpty()) {
        return QStringLiteral("试卷");
    }
    // File names are limited in bytes, not characters (255 on most file
    // systems, and a CJK character takes three): the stem keeps room for the
    // time stamp, a "(n)" and the suffix, and is cut between characters.
    QString capped;
    qsizetype bytes = 0;
    // Steps one code point at a time so a surrogate pair is never split; a lone high surrogate at
    // the end counts alone.
    for (qsizetype i = 0; i < safe.size();) {
        const qsizetype width = safe.at(i).isHighSurrogate() && i + 1 < safe.size() ? 2 : 1;
        const QString character = safe.mid(i, width);
        bytes += QFile::encodeName(character).size();
        // Stops at the first character that would pass the limit; 67 CJK characters take 201 bytes
        // in UTF-8, so only 66 (198 bytes) are kept.
        if (bytes > kMaxFileStemBytes) {
            break;
        }
        capped += character;
        i += width;
    }
    return capped;
}

// Returns empty text when the papers folder cannot be made or entered; callers must check for it.
QString PaperOutputPath(const QString& paperName, const QDateTime& when, const QString& suffix) {
    QDir folder = QDir::current();
    if (!MakePrivateFolder(folder.filePath(kPaperFolder)) || !folder.cd(kPaperFolder)) {
        return {};
    }
    const QString stem = SafeFileName(paperName) + QLatin1Char('_') +
                         when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = folder.absoluteFilePath(stem + QLatin1Char('.') + suffix);
    // Numbering starts at 2: stem.docx, then stem(2).docx, stem(3).docx, until a free name is
    // found.
    for (int n = 2; QFileInfo::exists(path); ++n) {
        path = folder.absoluteFilePath(QStringLiteral("%1(%2).%3").arg(stem).arg(n).arg(suffix));
    }
    return path;
}

#pragma once

#include <QString>
#include <vector>

#include "records/answer_rows.h"
#include "scores/item_analysis.h"

class CADOConn;

// An examinee's answer sheet for an appeal: his questions with his answers
// beside the standard answers, read from the answers kept with his result.

struct SheetQuestion {
    KeptAnswer kept;
    QString standard;   // decoded from the kept answer code
    BankQuestion bank;  // the stem and options as the bank holds them now
};

enum class SheetStatus {
    Shown,
    NoResult,   // no such result
    NoAnswers,  // recorded before answers were kept
    Tampered,   // the result's seal or pass code, or its kept answers, broken
    Failed,
};

struct AnswerSheet {
    SheetStatus status = SheetStatus::Failed;
    qint64 resultId = 0;
    QString name;
    QString department;
    QString job;
    QString examName;
    QString paperName;
    QString examTime;
    QString timeUsed;
    double score = 0;
    QString passed;  // "是", "否", or empty without a pass code
    std::vector<SheetQuestion> questions;
    int RightCount() const;
};

// The sheet of one result, every seal checked; `questions`, when given,
// supplies the stems and options.
AnswerSheet ReadAnswerSheet(CADOConn& personnel, CADOConn* questions, qint64 resultId);

// What the user is told when a sheet cannot be shown (empty for Shown).
QString SheetRefusalText(SheetStatus status);

// The sheet as a document: a head with the examinee and his result, then each
// question with its options, his answer and the standard answer.
QString AnswerSheetHtml(const AnswerSheet& sheet);

// Prints the sheet to a PDF file (A4). False, with a reason for the user,
// when the file cannot be written.
bool WriteAnswerSheetPdf(const QString& path, const AnswerSheet& sheet, QString* error);

#pragma once

#include <QString>

#include "records/sheet_import.h"

class CADOConn;

// The workbook the bank imports: "questions" with .xls, .xlsx or .ods.
inline const QString kQuestionSheetBaseName = QStringLiteral("questions");
inline const QString kChooseQuestionSheetText = QStringLiteral("请选择'questions.xls'文件");

// Imports the questions of the workbook into the bank of `bank` (an open
// connection to questions.mdb): every row with 科目, 题型, 题干, 答案, A, B, 难度
// and 对象 filled is appended, duplicates of the whole bank are removed (the
// oldest stays), rows without 题型 go, and the bank is numbered 1 … N, all in
// one transaction. Pictures of removed rows that no remaining row shows are
// deleted from the picture folder after the commit.
ImportOutcome ImportQuestions(CADOConn& bank, const QString& path,
                              const ImportProgress& progress = {});

#pragma once

#include <QString>

#include "records/sheet_import.h"

class CADOConn;

// The workbook the register imports: "examinee" with .xls, .xlsx or .ods.
inline const QString kExamineeSheetBaseName = QStringLiteral("examinee");
inline const QString kChooseExamineeSheetText = QStringLiteral("请选择'examinee.xls'文件");

// Imports the examinees of the workbook into the register of `personnel` (an
// open connection to personnel.mdb): every row with 姓名, 部门 and 职务 filled
// is appended, duplicates are removed (the oldest stays), rows without a name
// go and the register is numbered 1 … N, all in one transaction. A ';' in a
// name, department or job refuses the whole sheet and changes nothing.
ImportOutcome ImportExaminees(CADOConn& personnel, const QString& path,
                              const ImportProgress& progress = {});

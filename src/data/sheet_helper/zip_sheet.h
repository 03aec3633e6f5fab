#pragma once

#include <QString>

#include "data/sheet_stream.h"

class RowWriter;

// Reads the sheet of an .xlsx or .ods workbook with orcus and writes its rows.
SheetError StreamZipSheet(const QString& path, const QString& sheetName, RowWriter& writer);

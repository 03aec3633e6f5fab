#pragma once

#include <QString>

#include "data/sheet_stream.h"

class RowWriter;

// Reads the sheet of an Excel workbook with FreeXL and writes its rows.
SheetError StreamFreeXlSheet(const QString& path, const QString& sheetName, RowWriter& writer);

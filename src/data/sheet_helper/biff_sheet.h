#pragma once

#include <QString>

#include "data/sheet_stream.h"

class CompoundFile;
class RowWriter;

// Reads the sheet of an Excel 97-2003 workbook (its "Workbook" stream, BIFF8)
// and writes its rows while it reads them. NotWorkbook for an older Excel
// workbook, which FreeXL reads.
SheetError StreamBiffSheet(CompoundFile& file, const QString& sheetName, RowWriter& writer);

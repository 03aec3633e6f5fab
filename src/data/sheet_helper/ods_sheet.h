#pragma once

#include <QString>

#include "data/sheet_stream.h"

class RowWriter;
class ZipArchive;

// Reads the sheet of an OpenDocument spreadsheet and writes its rows while it
// reads them.
SheetError StreamOdsSheet(ZipArchive& zip, const QString& sheetName, RowWriter& writer);

#pragma once

#include <xlsxwriter.h>
#include <QString>
#include <memory>

// Closes the workbook (writing the file) unless released; a workbook that is
// given up is still closed so that its memory goes.
struct WorkbookCloser {
    void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};
using OwnedWorkbook = std::unique_ptr<lxw_workbook, WorkbookCloser>;

// A new workbook to be written to `path` on close, or null with the reason
// when the target cannot be written.
OwnedWorkbook NewWorkbook(const QString& path, QString* reason);

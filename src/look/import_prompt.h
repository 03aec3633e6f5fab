#pragma once

#include <QString>
#include <functional>

#include "progress_run.h"

class CADOConn;
class QAbstractButton;
class QDialog;
class QWidget;

// What the confirmation dialogs of the spreadsheet imports share.

// The file dialog of an import: asks for a workbook and insists on the name
// `baseName` with .xls, .xlsx or .ods, showing `wrongNameText` otherwise.
// Empty when cancelled or refused.
QString ChooseImportFile(const QString& caption, const QString& baseName,
                         const QString& wrongNameText);

// Fixes the prompt's size, gives its note panel the base colour, and lets
// "退出", Escape and Enter leave without importing, except while an import
// runs.
void SetUpImportPrompt(QDialog* prompt, QWidget* notePanel, QAbstractButton* exitButton);

// Runs `work` on a connection to `file` with a progress dialog over the
// prompt, which meanwhile cannot be closed and has its buttons off. False when
// the file could not be opened.
bool RunPromptWork(QDialog* prompt, const QString& file,
                   const std::function<void(CADOConn& conn, const WorkProgress& progress)>& work);

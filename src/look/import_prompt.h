#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

#include "progress_run.h"

class CADOConn;

namespace Ui {
class CImportPrompt;
}

// The confirmation dialog of a spreadsheet import, one for every import: the
// import names its workbook, its wording and its work. A modal child of the
// screen that opened it, which hands it the path of the chosen workbook.
// "确定" imports, with a progress dialog for large workbooks, shows what came
// of it and closes; "退出", Escape and Enter close it without importing.

// How one import ended, as the prompt tells it.
struct ImportPromptOutcome {
    enum class Status { Imported, Cancelled, Refused };
    Status status = Status::Refused;
    QString message;  // what the user is told (a cancelled import has its own words)
};

struct ImportPromptDescription {
    QString windowTitle;    // "奥凡—题库导入提示"
    QString fileCaption;    // caption of the file dialog: "题库导入"
    QString baseName;       // the workbook's name without suffix: "questions"
    QString sheetFileName;  // as the note names it: "questions.xls"
    QString wrongNameText;  // said when another file is chosen
    QString whatText;       // what is imported, in the note and the question: "题库"
    QString databaseFile;   // the database file the import writes
    QString cancelledText;  // said when the user cancels: nothing has changed
    // The import itself, on a connection of its own, off the screen's thread.
    std::function<ImportPromptOutcome(CADOConn& conn, const QString& path,
                                      const WorkProgress& progress)>
        import;
};

class CImportPrompt : public QDialog {
    Q_OBJECT

public:
    CImportPrompt(ImportPromptDescription description, const QString& path,
                  QWidget* parent = nullptr);
    ~CImportPrompt() override;

    // What an import button of a screen does: asks for the workbook, insists
    // on its name (with .xls, .xlsx or .ods) and runs a prompt over `opener`;
    // `emptyList` runs once an import has finished.
    static void ChooseAndImport(QWidget* opener, const ImportPromptDescription& description,
                                const std::function<void()>& emptyList);

signals:
    // An import finished; the opener empties its list.
    void Imported();

public slots:
    void OnImport();

private:
    bool IsBusy() const { return m_busy; }
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::unique_ptr<Ui::CImportPrompt> m_ui;
    ImportPromptDescription m_description;
    QString m_strPath;
    bool m_busy = false;
};

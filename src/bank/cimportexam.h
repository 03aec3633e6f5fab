#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

namespace Ui {
class CImportExam;
}

// The confirmation dialog of the question import: a modal child of the bank
// screen, which hands it the path of the chosen workbook. "确定" imports, with
// a progress dialog for large workbooks, shows the counts and closes; "退出",
// Escape and Enter close it without importing.
class CImportExam : public QDialog {
    Q_OBJECT

public:
    explicit CImportExam(const QString& path, QWidget* parent = nullptr);
    ~CImportExam() override;

    // What "题库导入" of the bank screen does: asks for the workbook, insists on
    // the name questions.xls (or .xlsx / .ods) and runs this dialog over
    // `opener`; `emptyList` runs once an import has finished.
    static void ChooseAndImport(QWidget* opener, const std::function<void()>& emptyList);

signals:
    // An import finished; the opener empties its list.
    void Imported();

public slots:
    void OnImport();

private:
    std::unique_ptr<Ui::CImportExam> m_ui;
    QString m_strPath;
};

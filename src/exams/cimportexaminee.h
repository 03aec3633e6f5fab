#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

namespace Ui {
class CImportExaminee;
}

// The confirmation dialog of the examinee import: a modal child of the exam
// administrator's console, which hands it the path of the chosen workbook.
// "确定" imports, with a progress dialog for large workbooks, shows the counts
// and closes; "退出", Escape and Enter close it without importing.
class CImportExaminee : public QDialog {
    Q_OBJECT

public:
    explicit CImportExaminee(const QString& path, QWidget* parent = nullptr);
    ~CImportExaminee() override;

    // What "导入" of the console does: asks for the workbook, insists on the
    // name examinee.xls (or .xlsx / .ods) and runs this dialog over `opener`;
    // `emptyList` runs once an import has finished (it empties the console's
    // examinee list).
    static void ChooseAndImport(QWidget* opener, const std::function<void()>& emptyList);

signals:
    // An import finished; the opener empties its list.
    void Imported();

public slots:
    void OnImport();

private:
    std::unique_ptr<Ui::CImportExaminee> m_ui;
    QString m_strPath;
};

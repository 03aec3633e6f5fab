#pragma once

#include <QDialog>
#include <memory>
#include <vector>

#include "exams/examinee_register.h"

namespace Ui {
class CExamManager;
}

// The exam-administrator console: the examinee register (search, list, add,
// delete one by double-click, delete all, import) and the ways to exam
// management and score query.
class CExamManager : public QDialog {
    Q_OBJECT

public:
    explicit CExamManager(QWidget* parent = nullptr);
    ~CExamManager() override;

    // The import empties the list when it has finished.
    void EmptyExamineeList();

private slots:
    void OnSearchDeptChange(int index);
    void OnAddDeptChange(int index);
    void OnSearchExaminees();
    void OnShowAllExaminees();
    void OnAddToRegister();
    void OnImportExaminees();
    void OnDeleteAllExaminees();
    void OnOpenExamineeTemplate();
    void OnClearSearchFields();
    void OnClearAddFields();
    void OnExamManagement();
    void OnScoreQuery();
    void OnBack();
    void OnExit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void FillExamineeList(const std::vector<ExamineeRow>& rows);
    void OnDeleteExamineeRow(int row);

    std::unique_ptr<Ui::CExamManager> m_ui;
};

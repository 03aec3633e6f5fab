#pragma once

#include <QDialog>
#include <memory>
#include <optional>
#include <vector>

#include "exams/examinee_register.h"

class CListModel;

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
    // Reads the register off the screen's thread; nothing when it could not
    // be read (and that was said).
    std::optional<std::vector<ExamineeRow>> ReadExaminees(const ExamineeFilter& filter);
    void OnDeleteExamineeRow(int row);

    std::unique_ptr<Ui::CExamManager> m_ui;
    CListModel* m_model;  // owned by the screen
};

#pragma once

#include <QDialog>
#include <memory>

#include "look/navigation.h"

class CListModel;
class QTableWidgetItem;

namespace Ui {
class CCreateExam;
}

// Exam creation: a unique name, a time window, one paper, a time limit, a
// pass mark and the examinees, picked by department and job.
class CCreateExam : public QDialog {
    Q_OBJECT

public:
    // `returnTo` is the console exam management leads back to.
    explicit CCreateExam(ScreenId returnTo = ScreenId::ExamManager, QWidget* parent = nullptr);
    ~CCreateExam() override;

private slots:
    void OnPaperItemChanged(QTableWidgetItem* item);
    void OnDepartmentSelChange(int index);
    void OnShowExaminees();
    void OnClearConditions();
    void OnMoveChecked();
    void OnRemoveChosen();
    void OnSaveExam();
    void OnBack();
    void OnExit();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void LoadPapers();
    void ShowFullScore(const QString& text);

    std::unique_ptr<Ui::CCreateExam> m_ui;
    CListModel* m_candidates;  // owned by the screen
    CListModel* m_chosen;      // owned by the screen
    ScreenId m_returnTo;
    bool m_checking = false;  // while the paper checks are being changed
};

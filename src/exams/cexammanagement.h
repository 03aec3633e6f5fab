#pragma once

#include <QDialog>
#include <memory>
#include <vector>

#include "exams/exam_management.h"
#include "look/navigation.h"

class CListModel;
class QTableWidgetItem;

namespace Ui {
class CExamManagement;
}

// Exam management: the arranged exams (ending those whose time is up,
// deleting one), the participants of one exam (removing those who have not
// sat it) and adding single examinees to a running exam.
class CExamManagement : public QDialog {
    Q_OBJECT

public:
    // `returnTo` is the console of the administrator who came.
    explicit CExamManagement(ScreenId returnTo = ScreenId::ExamManager, QWidget* parent = nullptr);
    ~CExamManagement() override;

private slots:
    void OnExamItemChanged(QTableWidgetItem* item);
    void OnNameSelChange(int index);
    void OnDeleteExam();
    void OnViewExaminees();
    void OnDeleteExaminee();
    void OnAddExaminee();
    void OnRefreshExams();
    void OnClearSelection();
    void OnCreateExam();
    void OnBack();
    void OnExit();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void LoadExamList(CADOConn& personnel);
    void ShowParticipants(const std::vector<ParticipantListRow>& rows);
    // Lists the participants of m_nListedExamId, read off the screen's
    // thread; a failed check ends the program.
    void ListParticipants(ParticipantCheck check);
    void ClearCandidates();
    int CheckedExamRow() const;
    void UncheckAllExams();

    std::unique_ptr<Ui::CExamManagement> m_ui;
    CListModel* m_participants;  // owned by the screen
    // The examinees behind the name combo, in its order, with their place.
    CListModel* m_candidates;  // owned by the screen
    ScreenId m_returnTo;
    qint64 m_nSelectedExamId = 0;  // the checked exam
    qint64 m_nListedExamId = 0;    // the exam whose participants are listed
    bool m_checking = false;       // while the exam checks are being changed
};

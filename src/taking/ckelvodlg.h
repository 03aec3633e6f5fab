#pragma once

#include <QDateTime>
#include <QDialog>
#include <QRect>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "records/exam_questions.h"
#include "taking/exam_ticket.h"

class CADOConn;
class CShowMap;

namespace Ui {
class CKelvoDlg;
}

// The exam-taking screen: the rules until "开始考试", then one question at a
// time against the countdown, ending with submission and grading.
class CKelvoDlg : public QDialog {
    Q_OBJECT

public:
    explicit CKelvoDlg(const ExamTicket& ticket, QWidget* parent = nullptr);
    ~CKelvoDlg() override;

    // The period of both timers (1000 ms); a test lengthens it and drives the
    // ticks itself.
    void SetTickInterval(int milliseconds);
    // One tick of the clock, and one of the countdown (which also renews the
    // clock); the timers call these.
    void OnClockTick();
    void OnCountdownTick();

    bool IsStarted() const { return m_current > 0; }
    bool IsCountdownRunning() const { return m_countdownTimer.isActive(); }
    // Seconds left; meaningless for an exam without a time limit.
    int RemainingSeconds() const { return m_nRemaining; }
    int CurrentNumber() const { return m_current; }
    // The open picture window of the current question, or null.
    CShowMap* PictureView() const { return m_pPictureView.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void OnStartExam();
    void OnPrevQuestion();
    void OnNextQuestion();
    void OnSubmit();
    void OnBack();
    void OnExit();
    void OnNumberClicked(int number);
    void OnChoiceChanged();
    void OnClockTimer();

private:
    // Counts a second of the exam and writes the ticket every few of them.
    void CountProgressTick();
    // From the rules to the running exam: at the first question with the
    // full time, or where an interrupted exam stood.
    void StartRunning(int usedSeconds, int number, const QString& onScreen);
    // onScreen: a choice to show instead of the stored answer.
    void ShowQuestion(CADOConn& exam, int number, const QString& onScreen = QString());
    // Seconds of the exam used so far.
    int UsedSeconds() const;
    // Writes the sheet's progress mark and ticket: time used, the question on
    // screen and the choice there, so that a crash loses nothing of it.
    void SaveProgress();
    void SaveAnswer(CADOConn& exam, int number);
    void DiscardExamQuestions();
    void GradeAndSubmit();
    void LeaveWithoutResult();
    void ShowPicture(const QVariant& picture);
    void ClosePictureView();
    void RefreshAnsweredMarks(CADOConn& exam);
    void ShowRemaining();
    void SetCurrent(int number);
    void ApplyLayout();

    std::unique_ptr<Ui::CKelvoDlg> m_ui;
    ExamTicket m_ticket;
    TypeCounts m_counts;
    int m_limitMinutes = 0;  // 0: no usable limit, no countdown
    int m_nRemaining = 0;
    int m_current = 0;  // the number on screen; 0 before the start
    QDateTime m_startedAt;
    bool m_submitting = false;
    ResumeTicket m_resumeTicket;  // the sheet's ticket as last written
    int m_ticksSinceSave = 0;
    int m_tickMs = 1000;
    QTimer m_clockTimer;                       // timer 1
    QTimer m_countdownTimer;                   // timer 2
    std::unique_ptr<CShowMap> m_pPictureView;  // a child window of this screen
    std::vector<std::pair<QWidget*, QRect>> m_designRects;
};

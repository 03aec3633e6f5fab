#pragma once

#include <QDateTime>
#include <QString>
#include <array>

#include "records/paper_rows.h"

class CADOConn;

// The database steps of composing a paper: counting what the bank offers,
// the points a multi-subject paper is held to, saving a paper or section,
// completing and abandoning a multi-subject paper. Every step works on an
// open questions.mdb handed in by the caller.

inline const QString kNoPaperNameText = QStringLiteral("请输入的试卷名称！");
inline const QString kDisplaySubjectsDifferText = QStringLiteral("显示区中的科目应相同！");
inline const QString kNoPaperDataText = QStringLiteral("请输入组卷数据！");
inline const QString kPaperNameExistsText = QStringLiteral("您输入的试卷名称已存在！");
inline const QString kPaperSavedText = QStringLiteral("组卷成功！");
inline const QString kPaperSaveFailedText = QStringLiteral("试卷保存失败！");
inline const QString kSubjectComposedText = QStringLiteral("此科目已经组卷！");
inline const QString kMultiUnfinishedText = QStringLiteral("多科组卷未完成，不能退出");
inline const QString kMultiFinishedText = QStringLiteral("完成多科组卷！");
inline const QString kMultiFinishFailedText = QStringLiteral("多科组卷完成失败！");
inline const QString kFirstSectionQuestion =
    QStringLiteral("多科第1个科目组卷成功，是否继续？\n继续组卷请按'是'，放弃组卷请按'否'。");
// Filled with the number of the section just written (2, 3, ...).
QString LaterSectionQuestion(int section);

// The number of bank questions of a type for the chosen subject, object and
// difficulty, as decimal text; empty when a choice the mode needs is missing
// (the subject is not looked at for an all-subjects paper).
QString CountAvailable(CADOConn& questions, const QString& mode, const QString& type,
                       const QString& subject, const QString& object, const QString& difficulty);

// The sections of a multi-subject paper under way, or of a completed one.
// Sections that have neither (left behind when the program ended during a
// composition) are not a paper and count as none.
int LiveSectionCount(CADOConn& questions, const QString& name, bool multiPending);

// The points of each type a further section of a multi-subject paper is held
// to, from its earlier sections, in the order of kQuestionTypes: a type with
// one value gets it and is locked; the first type whose sections disagree is
// locked empty with its warning, and later types are not looked at.
struct PointsPrefill {
    std::array<QString, 3> points;
    std::array<bool, 3> locked{};
    QString warning;  // "单选题分值不统一！" …; empty when they agree
};
PointsPrefill PrefillPoints(CADOConn& questions, const QString& name, bool multiPending);

// True when a live section of the paper already has the subject.
bool SubjectComposed(CADOConn& questions, const QString& name, const QString& subject,
                     bool multiPending);

// What the composition screen hands over when "保存" is pressed.
struct SaveInputs {
    QString name;
    QString mode;
    QString subject;  // the chosen subject; ignored for an all-subjects paper
    std::array<QString, 3> displays;
    bool multiPending = false;
};

// The checks that need no database, and the row they give. refusal is the
// message to show, empty when the row may be written.
struct PreparedPaper {
    QString refusal;
    PaperRow row;
};
PreparedPaper PreparePaper(const SaveInputs& inputs, const QDateTime& now);

enum class SaveOutcome {
    Refused,         // a message said why; nothing written, the composition stays
    Saved,           // a one-subject or all-subjects paper: "组卷成功！" was shown
    SectionSaved,    // a section was written and the administrator goes on
    FirstDeclined,   // "否" before the first section: nothing written
    MultiAbandoned,  // "否" after a further section: all its sections deleted
    Failed,          // the database refused; nothing of this step written
};
struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Failed;
    int section = 0;  // the number of the section written (1, 2, ...)
};
// Saves the paper or section: the checks with their messages, the question
// of a multi-subject paper, the row with its seal. The first section of a
// paper removes sections a broken-off composition of that name left behind,
// in the same transaction; abandoning deletes the sections in one as well.
SaveResult SavePaper(CADOConn& questions, const SaveInputs& inputs, const QDateTime& now);

// Deletes every section of the paper and closes the gaps in testpaper's
// numbers, in one transaction.
bool DeleteSections(CADOConn& questions, const QString& name);

// Completes a multi-subject paper with its summary row. What the
// administrator is told, in order (a points column the sections disagree on,
// then the outcome), comes back in `messages`.
bool FinishMultiSubject(CADOConn& questions, const QString& name, const QDateTime& now,
                        QStringList* messages = nullptr);

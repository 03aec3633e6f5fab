#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "demo.h"

// A busy register for the screens: the demo content (three departments, two
// papers, twelve examinees, two exams) plus dozens more examinees and exams
// in every state: ended with results, running with some taken, expired but
// not yet ended, and not yet begun.
struct BusyScene {
    DemoExaminee examinee;
    QString singlePaper;    // a one-subject paper
    QString multiPaper;     // a multi-subject paper
    QStringList examNames;  // in table order
    QString expiredExam;    // open, but its end has passed
    QString takenExam;      // running, with participants who have sat it
};

// Builds the scene in the working folder at `now`; false with a reason.
bool BuildBusyScene(const QDateTime& now, BusyScene* scene, QString* error);

// Records a result for the participant row as grading would, with one kept
// answer worth the whole score.
bool SitExam(qint64 participantId, double score, const QDateTime& when);

// Three exams of examinees of 教务处/科员 whose participants and results
// interleave: 甲考试 (甲1, 甲2) and 乙考试 (乙1 … 乙3) are created, 丙考试 (丙1)
// follows, then 乙4 joins 乙考试 and 甲3 joins 甲考试; 甲1, 乙1, 丙1, 乙4 and 甲3
// sit their exams in that order. Participant numbers run 1 … 8 in that order.
struct InterleavedExams {
    qint64 a = 0;  // 甲考试
    qint64 b = 0;  // 乙考试
    qint64 c = 0;  // 丙考试
};
InterleavedExams MakeInterleavedExams();

// The ID of the participant row of `name` in the exam.
qint64 ParticipantId(const QString& name, qint64 examNo);

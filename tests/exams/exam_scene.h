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

// Records a result for the participant row as grading would.
bool SitExam(qint64 participantId, double score, const QDateTime& when);

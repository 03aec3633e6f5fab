#pragma once

#include <QDateTime>
#include <QString>

#include "exam_ticket.h"

class CADOConn;

struct GradeOutcome {
    bool stopped = false;       // a broken question seal ended the program
    bool failed = false;        // a database error; nothing was recorded
    bool alreadyTaken = false;  // the participant row has a result already; nothing recorded
    double score = 0;
    // Decided here once; the report shows this decision.
    bool passed = false;
    QString examTime;  // "%Y/%m/%d  %X"
    QString timeUsed;  // "%02dh%02dm%02ds"
};

// Grades the exam's question table and records the result in one transaction:
// the taken mark and participant seal, the result row with its pass code and
// seal, and the renewed count code. The answer on screen must already be stored.
// usedSeconds is the time limit in seconds minus the seconds remaining (for an
// exam without a valid limit, the seconds since the start).
GradeOutcome GradeAndRecord(CADOConn& exam, const ExamTicket& ticket, int usedSeconds,
                            const QDateTime& now);

// "%02dh%02dm%02ds" of a number of seconds.
QString TimeUsedText(int seconds);
// Minutes of a time limit text (ReadTimeLimit); 0 when it is none. Entry
// refuses such an exam; a screen given one runs without a countdown.
int TimeLimitMinutes(const QString& timeLimit);

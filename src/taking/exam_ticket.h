#pragma once

#include <QMetaType>
#include <QString>
#include <QVariantMap>

// What exam entry hands to the exam-taking screen, and grading to the report.
struct ExamTicket {
    QString examineeName;
    QString department;
    QString job;
    qint64 examNo = 0;         // 考试号
    QString examName;          // 考试名称
    QString paperName;         // 试卷名称
    QString paperTime;         // the paper's 创建时间
    QString timeLimit;         // 考试时限, minutes as stored
    int participantNo = 0;     // 编号 of the examinee's JoinExam row
    qint64 participantId = 0;  // ID of that row
    double passMark = 0;
    // The sheet's draw; for an interrupted exam that continues, the time
    // already used, the question that was on screen (0: the rules) and the
    // answer chosen there.
    bool resumed = false;
    QString drawnAt;
    QString drawId;  // the draw of the ticket and of the progress mark
    int secondsUsed = 0;
    int current = 0;
    QString pending;
    // Seconds of downtime beyond the grace counted into secondsUsed on
    // continuing.
    int downtimeCharged = 0;

    // The ticket as the next screen's arguments, carried whole.
    QVariantMap ToArgs() const;
    static ExamTicket FromArgs(const QVariantMap& args);
};

Q_DECLARE_METATYPE(ExamTicket)

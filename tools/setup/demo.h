#pragma once

#include <QDateTime>
#include <QString>

// The examinee the demo suggests for a first exam.
struct DemoExaminee {
    QString name;
    QString department;
    QString job;
};

// Adds demo content to a fresh installation in dir, through the program's
// own row writers so that every seal holds: the settings file (departments,
// jobs, objects), subjects, a bank of questions (some with pictures in
// QuestionMap), a one-subject and a multi-subject paper, examinees, an exam
// open from `now` for 30 days with every examinee, and one that starts later.
// Drawing the pictures needs a QGuiApplication. False with a reason on failure.
bool AddDemoContent(const QString& dir, const QDateTime& now, DemoExaminee* examinee,
                    QString* error);

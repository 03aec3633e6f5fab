#pragma once

#include <QMetaType>
#include <QString>
#include <QVariantMap>

// Registers the examinee's screens: exam entry, exam taking, the score report
// and the answer review.
void RegisterTakingScreens();

// What grading hands to the report, and the report and the review to each other.
struct ReportValues {
    double passMark = 0;
    double score = 0;
    QString examName;
    // The decision grading recorded; the screens show it, never judge again.
    bool passed = false;

    // The values as the next screen's arguments, carried whole.
    QVariantMap ToArgs() const;
    static ReportValues FromArgs(const QVariantMap& args);
};

Q_DECLARE_METATYPE(ReportValues)

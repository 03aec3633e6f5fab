/*
 * Registers the examinee's four screens, each factory building its dialog from the arguments map
 * the previous screen handed on. ReportValues rides in that map as a single QVariant under the key
 * "report", so the score report and the answer review receive the grading values whole.
 */
#include "taking_screens.h"

#include <QDialog>

#include "cexamlogin.h"
#include "ckelvodlg.h"
#include "creport.h"
#include "cseeachievement.h"
#include "exam_ticket.h"
#include "look/navigation.h"

QVariantMap ReportValues::ToArgs() const {
    return {{QStringLiteral("report"), QVariant::fromValue(*this)}};
}

// A map without the "report" key gives a default ReportValues: zero marks, an empty name and
// passed false.
ReportValues ReportValues::FromArgs(const QVariantMap& args) {
    return args.value(QStringLiteral("report")).value<ReportValues>();
}

void RegisterTakingScreens() {
    RegisterScreen(ScreenId::ExamEntry,
                   [](const QVariantMap&) { return std::make_unique<CExamLogin>(); });
    RegisterScreen(ScreenId::ExamTaking, [](const QVariantMap& args) {
        return std::make_unique<CKelvoDlg>(ExamTicket::FromArgs(args));
    });
    RegisterScreen(ScreenId::ScoreReport, [](const QVariantMap& args) {
        return std::make_unique<CReport>(ReportValues::FromArgs(args));
    });
    RegisterScreen(ScreenId::AnswerReview, [](const QVariantMap& args) {
        return std::make_unique<CSeeAchievement>(ReportValues::FromArgs(args));
    });
}

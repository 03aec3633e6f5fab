#include "taking_screens.h"

#include <QDialog>

#include "app/look/navigation.h"
#include "exam_ticket.h"

#if __has_include("cexamlogin.h")
#include "cexamlogin.h"
#define KELVO_HAS_EXAM_LOGIN 1
#endif
#if __has_include("ckelvodlg.h")
#include "ckelvodlg.h"
#define KELVO_HAS_KELVO_DLG 1
#endif
#if __has_include("creport.h")
#include "creport.h"
#define KELVO_HAS_REPORT 1
#endif
#if __has_include("cseeachievement.h")
#include "cseeachievement.h"
#define KELVO_HAS_REVIEW 1
#endif

QVariantMap ReportValues::ToArgs() const {
    return {{QStringLiteral("passMark"), passMark},
            {QStringLiteral("score"), score},
            {QStringLiteral("examName"), examName}};
}

ReportValues ReportValues::FromArgs(const QVariantMap& args) {
    ReportValues values;
    values.passMark = args.value(QStringLiteral("passMark")).toDouble();
    values.score = args.value(QStringLiteral("score")).toDouble();
    values.examName = args.value(QStringLiteral("examName")).toString();
    return values;
}

void RegisterTakingScreens() {
#ifdef KELVO_HAS_EXAM_LOGIN
    RegisterScreen(ScreenId::ExamEntry,
                   [](const QVariantMap&) { return std::make_unique<CExamLogin>(); });
#endif
#ifdef KELVO_HAS_KELVO_DLG
    RegisterScreen(ScreenId::ExamTaking, [](const QVariantMap& args) {
        return std::make_unique<CKelvoDlg>(ExamTicket::FromArgs(args));
    });
#endif
#ifdef KELVO_HAS_REPORT
    RegisterScreen(ScreenId::ScoreReport, [](const QVariantMap& args) {
        return std::make_unique<CReport>(ReportValues::FromArgs(args));
    });
#endif
#ifdef KELVO_HAS_REVIEW
    RegisterScreen(ScreenId::AnswerReview, [](const QVariantMap& args) {
        return std::make_unique<CSeeAchievement>(ReportValues::FromArgs(args));
    });
#endif
}

/*
 * Registers the factories that build the three exam administration screens by their screen ids.
 */
#include "exams_screens.h"

#include <QDialog>

#include "ccreateexam.h"
#include "cexammanagement.h"
#include "cexammanager.h"
#include "look/navigation.h"

void RegisterExamScreens() {
    RegisterScreen(ScreenId::ExamManager,
                   [](const QVariantMap&) { return std::make_unique<CExamManager>(); });
    // The creation and management screens both pass their arguments and ExamManager to
    // ReturnTarget, the console taking no arguments.
    RegisterScreen(ScreenId::ExamManagement, [](const QVariantMap& args) {
        return std::make_unique<CExamManagement>(ReturnTarget(args, ScreenId::ExamManager));
    });
    RegisterScreen(ScreenId::ExamCreation, [](const QVariantMap& args) {
        return std::make_unique<CCreateExam>(ReturnTarget(args, ScreenId::ExamManager));
    });
}

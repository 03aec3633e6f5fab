/*
 * Registers the factories that navigation uses to build the question bank screen and the settings
 * screen.
 */
#include "bank/bank_screens.h"

#include <QDialog>

#include "bank/cexampaper.h"
#include "bank/cvariouset.h"
#include "look/navigation.h"

void RegisterBankScreens() {
    RegisterScreen(ScreenId::QuestionBank, [](const QVariantMap& args) {
        // A missing question id reads as 0, and the bank screen then opens with no question shown.
        return std::make_unique<CExamPaper>(args.value(kQuestionIdArg).toLongLong());
    });
    RegisterScreen(ScreenId::Settings,
                   [](const QVariantMap&) { return std::make_unique<CVariouSet>(); });
}

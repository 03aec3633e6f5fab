#include "bank/bank_screens.h"

#include <QDialog>

#include "bank/cexampaper.h"
#include "bank/cvariouset.h"
#include "look/navigation.h"

void RegisterBankScreens() {
    RegisterScreen(ScreenId::QuestionBank,
                   [](const QVariantMap&) { return std::make_unique<CExamPaper>(); });
    RegisterScreen(ScreenId::Settings,
                   [](const QVariantMap&) { return std::make_unique<CVariouSet>(); });
}

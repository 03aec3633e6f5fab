#pragma once

#include <QString>
#include <functional>

#include "look/import_prompt.h"

// The confirmation dialog of the examinee import, over the exam
// administrator's console: the shared import prompt told about examinee.xls
// and the register.
class CImportExaminee : public CImportPrompt {
    Q_OBJECT

public:
    explicit CImportExaminee(const QString& path, QWidget* parent = nullptr);

    // What "导入" of the console does (see CImportPrompt).
    static void ChooseAndImport(QWidget* opener, const std::function<void()>& emptyList);

    static ImportPromptDescription Description();
};

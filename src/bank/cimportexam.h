#pragma once

#include <QString>
#include <functional>

#include "look/import_prompt.h"

// The confirmation dialog of the question import, over the bank screen: the
// shared import prompt told about questions.xls and the bank.
class CImportExam : public CImportPrompt {
    Q_OBJECT

public:
    explicit CImportExam(const QString& path, QWidget* parent = nullptr);

    // What "题库导入" of the bank screen does (see CImportPrompt).
    static void ChooseAndImport(QWidget* opener, const std::function<void()>& emptyList);

    static ImportPromptDescription Description();
};

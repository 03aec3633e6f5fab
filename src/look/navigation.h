#pragma once

#include <QVariantMap>
#include <functional>
#include <memory>

class QDialog;

// Every main screen of the program. Subsystems name the next screen by its id;
// the application's screen loop builds it, so no subsystem includes another's
// screens.
enum class ScreenId {
    None,
    Login,             // CLogin
    Admin,             // CAdmin
    ExamManager,       // CExamManager
    QuestionBank,      // CExamPaper
    Settings,          // CVariouSet
    PaperManagement,   // CTestManage
    PaperComposition,  // CSetPaper
    ExamManagement,    // CExamManagement
    ExamCreation,      // CCreateExam
    ScoreQuery,        // CCheckScore
    ScoreSheet,        // CScoreMap
    ExamEntry,         // CExamLogin
    ExamTaking,        // CKelvoDlg
    ScoreReport,       // CReport
    AnswerReview,      // CSeeAchievement
};

struct ScreenRequest {
    ScreenId id = ScreenId::None;
    QVariantMap args;
};

// The bank question the question bank is asked to show at once.
inline const QString kQuestionIdArg = QStringLiteral("questionId");

// A screen that both administrators reach leads back to the console of the
// one who came; the console names itself in the arguments it passes on.
QVariantMap ReturnToArgs(ScreenId console);
// The console named in the arguments, or `fallback` when none is.
ScreenId ReturnTarget(const QVariantMap& args, ScreenId fallback);

// The navigation step: ends the current screen with OK and names the next one,
// which the loop shows as a fresh instance.
void GoToScreen(QDialog* current, ScreenId next, const QVariantMap& args = {});
// What a finished screen asked for; None when it was simply closed, which ends
// the program.
ScreenRequest NextScreenOf(const QDialog* screen);

// The exit step of every "退出": ends the process at once with code 0. Under a
// scripted seam (tests) it returns; it then ends the running screen loop as the
// process would have, and the caller must return at once.
void OnExitProgram();

// Screens register a factory under their id; the loop creates them from here.
// An empty factory takes the id off the registry again.
using ScreenFactory = std::function<std::unique_ptr<QDialog>(const QVariantMap& args)>;
void RegisterScreen(ScreenId id, ScreenFactory factory);
bool IsScreenAvailable(ScreenId id);
std::unique_ptr<QDialog> CreateScreen(const ScreenRequest& request);

// Runs screens one at a time, starting with the given one, until a screen ends
// without naming another. Returns the number of screens shown.
int RunScreenLoop(ScreenRequest first);

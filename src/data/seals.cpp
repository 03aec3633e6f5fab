/*
 * Computes the check values that the exam tables store beside their rows, and reads them back.
 * These are MD5 seals over a row's texts, numeric codes that offset a row's ID by build-time
 * addends, a coded score, and a ten-digit answer code padded with random digits. Each seal joins
 * its fields in a fixed order, so the writer and the checker must pass the same texts in the same
 * form; PlainNumberText and the FieldsOf readers exist for that. The tamper-stop helpers show a
 * notice and end the program when a check fails.
 */
#include "seals.h"

#include <QCryptographicHash>
#include <array>
#include <random>

#include "adoconn.h"
#include "gbk.h"
#include "kelvo_build_settings.h"
#include "message_seam.h"

namespace {

// The fifteen answer values; an answer's index here also selects its key in
// kelvo_build::kAnswerKeys, so both lists must keep the same order.
const std::array<const char*, 15> kAnswerValues = {
    "A", "B", "C", "D", "AB", "AC", "AD", "ABC", "ABD", "ACD", "ABCD", "BC", "BD", "BCD", "CD"};

// Exact, case-sensitive match: "BA" or "a" gives -1, as does any text whose letters are out of
// order.
int AnswerIndex(const QString& answer) {
    for (size_t i = 0; i < kAnswerValues.size(); ++i) {
        if (answer == QLatin1String(kAnswerValues[i])) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// One generator seeded once from random_device on the first call; in this file only
// RandomTwoDigits draws from it.
std::mt19937& Generator() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

}  // namespace

QString MD5Hex(const QString& text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(ToGbk(text), QCryptographicHash::Md5).toHex().toUpper());
}

// Fifteen significant digits give "2" for 2.0 and "0.1" for 0.1 rather than a long binary
// expansion; from 1e15 upward the text turns to exponent form, such as "1e+15".
QString PlainNumberText(double value) {
    return QString::number(value, 'g', 15);
}

qint64 ParticipantNumber(qint64 eid, qint64 rowId) {
    return kelvo_build::kParticipantAddend + eid * rowId;
}

qint64 TakenMark(qint64 rowId) {
    return rowId + kelvo_build::kTakenAddend;
}

// Checks by difference, so a mark copied from another row fails: for row 5 only TakenMark(5)
// passes.
bool IsTakenMarkOf(qint64 takenMark, qint64 rowId) {
    return takenMark - rowId == kelvo_build::kTakenAddend;
}

QString ParticipantSeal(const QString& name, qint64 examNo, qint64 participantNumber,
                        const QString& takenMarkText) {
    return MD5Hex(name + QString::number(examNo) + QString::number(participantNumber) +
                  takenMarkText);
}

QString ArrangementSeal(const QString& examName, const QString& start, const QString& end,
                        const QString& status) {
    return MD5Hex(examName + start + end + status);
}

QString CountCode(const QString& examName, qint64 takenCount) {
    return MD5Hex(examName + QLatin1String(kelvo_build::kCountText) + QString::number(takenCount));
}

QString PaperSeal(const PaperSealFields& f) {
    return MD5Hex(f.name + f.mode + f.singleRule + f.singlePoints + f.judgeRule + f.judgePoints +
                  f.multiRule + f.multiPoints + f.subject + f.totalCount + f.fullScore +
                  f.createdAt);
}

// The braces fill PaperSealFields in declaration order, so the column list must follow the
// struct's fields one for one; reordering the struct would seal the wrong texts.
PaperSealFields PaperSealFieldsOf(const CRecordset& row) {
    const auto text = [&row](const QString& column) { return row.GetString(column); };
    return {text("名称"),   text("科目选项"), text("单选题"), text("单选分值"),
            text("判断题"), text("判断分值"), text("多选题"), text("多选分值"),
            text("科目"),   text("总题数"),   text("满分"),   text("创建时间")};
}

QString QuestionSeal(double points, const QString& answerCode) {
    return MD5Hex(PlainNumberText(points) + answerCode);
}

// Length prefixes fix where each field ends: {"12","3"} gives "2:121:3" and {"1","23"} gives
// "1:12:23", while plain joining gives "123" for both. Lengths count the QString's UTF-16 units.
QString FramedFields(const QStringList& fields) {
    QString joined;
    for (const QString& field : fields) {
        joined += QString::number(field.size()) + QLatin1Char(':') + field;
    }
    return joined;
}

// The leading "考卷" field differs from the progress seal's "进度", so equal values never give the
// same seal in both tables.
QString TicketSeal(const TicketSealFields& f) {
    return MD5Hex(QLatin1String(kelvo_build::kTicketPrefix) +
                  FramedFields({QStringLiteral("考卷"), QString::number(f.participantId),
                                QString::number(f.examNo), f.drawnAt, f.drawId,
                                QString::number(f.secondsUsed), QString::number(f.current),
                                f.pending, QString::number(f.questionCount)}));
}

// Plain joining without frames, used to check tickets sealed before they carried a draw id.
QString LegacyTicketSeal(qint64 participantId, qint64 examNo, const QString& drawnAt,
                         int secondsUsed, int questionCount) {
    return MD5Hex(QLatin1String(kelvo_build::kTicketPrefix) + QString::number(participantId) +
                  QString::number(examNo) + drawnAt + QString::number(secondsUsed) +
                  QString::number(questionCount));
}

QString ProgressSeal(const ProgressSealFields& f) {
    return MD5Hex(QLatin1String(kelvo_build::kTicketPrefix) +
                  FramedFields({QStringLiteral("进度"), QString::number(f.participantId),
                                QString::number(f.examNo), f.drawnAt, f.drawId,
                                QString::number(f.secondsUsed), f.lastSaved,
                                QString::number(f.interruptions)}));
}

// Rounded to one decimal after scaling; DecodeScore reverses the scaling, and a text that does not
// parse reads as 0 before the reversal.
QString CodedScore(double score) {
    return QString::asprintf("%.1f",
                             score * kelvo_build::kScoreMultiplier + kelvo_build::kScoreAddend);
}

double DecodeScore(const QString& codedScore) {
    return (codedScore.toDouble() - kelvo_build::kScoreAddend) / kelvo_build::kScoreMultiplier;
}

qint64 PassCode(qint64 rowId, bool passed) {
    return passed ? kelvo_build::kPassAddend + rowId : kelvo_build::kPassAddend - rowId;
}

// For row 7 a pass stores addend + 7 and a fail addend − 7. Passed is tested first, so for row ID
// 0, where both codes equal the addend, the verdict is Passed.
PassVerdict ReadPassCode(qint64 passCode, qint64 rowId) {
    if (passCode - rowId == kelvo_build::kPassAddend) {
        return PassVerdict::Passed;
    }
    if (passCode + rowId == kelvo_build::kPassAddend) {
        return PassVerdict::Failed;
    }
    return PassVerdict::Tampered;
}

QString ResultSeal(const ResultSealFields& f) {
    return MD5Hex(QLatin1String(kelvo_build::kResultPrefix) + f.codedScore + f.name +
                  QString::number(f.rowId) + f.department + f.job + f.paperName + f.paperTime +
                  f.examName + f.examTime + f.timeUsed + QString::number(f.passCode));
}

ResultSealFields ResultSealFieldsOf(const CRecordset& row) {
    const auto text = [&row](const QString& column) { return row.GetString(column); };
    ResultSealFields fields;
    fields.codedScore = text(QStringLiteral("判断码"));
    fields.name = text(QStringLiteral("姓名"));
    fields.rowId = row.GetInt(QStringLiteral("ID"));
    fields.department = text(QStringLiteral("部门"));
    fields.job = text(QStringLiteral("职务"));
    fields.paperName = text(QStringLiteral("试卷名"));
    fields.paperTime = text(QStringLiteral("组卷时间"));
    fields.examName = text(QStringLiteral("考试名称"));
    fields.examTime = text(QStringLiteral("考试时间"));
    fields.timeUsed = text(QStringLiteral("考试用时"));
    fields.passCode = row.GetInt(QStringLiteral("数字码"));
    return fields;
}

// 正误 enters as a single "1" or "0".
QString AnswerSeal(const AnswerSealFields& f) {
    return MD5Hex(QLatin1String(kelvo_build::kResultPrefix) + QString::number(f.resultId) +
                  QString::number(f.number) + QString::number(f.count) + f.questionId + f.type +
                  f.code + f.points + f.answer + QLatin1Char(f.correct ? '1' : '0') + f.given);
}

bool IsAnswerValue(const QString& answer) {
    return AnswerIndex(answer) >= 0;
}

// R1, R2 and R3 are fresh random pairs on every call, so one answer encodes to many texts; only
// the two key halves carry the value.
QString EncodeAnswer(const QString& answer) {
    const int index = AnswerIndex(answer);
    if (index < 0) {
        return {};
    }
    const QString key = QLatin1String(kelvo_build::kAnswerKeys[index]);
    return RandomTwoDigits() + key.left(2) + RandomTwoDigits() + key.mid(2, 2) + RandomTwoDigits();
}

// Compares the characters at indexes 2-3 and 6-7 with each whole key; the random pairs are
// ignored, and a shorter text or an unknown key gives empty.
QString DecodeAnswer(const QString& code) {
    if (code.size() < 8) {
        return {};
    }
    const QString key = code.mid(2, 2) + code.mid(6, 2);
    for (size_t i = 0; i < kAnswerValues.size(); ++i) {
        if (key == QLatin1String(kelvo_build::kAnswerKeys[i])) {
            return QLatin1String(kAnswerValues[i]);
        }
    }
    return {};
}

QString RandomTwoDigits() {
    // The range 10..99 keeps every pair two characters long, so the key halves stay at fixed
    // positions.
    std::uniform_int_distribution<int> digits(10, 99);
    return QString::number(digits(Generator()));
}

// The notice comes before EndProgram(0), so the user sees the reason before the program ends.
void TamperStop(const QString& message, int seconds) {
    Seam().TimedNotice(message, kNoticeTitle, seconds);
    Seam().EndProgram(0);
}

void TamperStopWithBox(const QString& message) {
    Seam().Notice(message, kNoticeTitle);
    Seam().EndProgram(0);
}

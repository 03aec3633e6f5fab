/*
 * Reads one exam result and its kept answers into an AnswerSheet, renders that as HTML, and prints
 * the HTML to PDF. ReadAnswerSheet checks the result's seal, its pass code and that the kept
 * answers add up to the recorded score. Any failure returns a sheet carrying only a status, which
 * SheetRefusalText turns into the user's message. Stems and options are looked up by bank id only
 * when a questions connection is given; answers whose question is not found are still listed.
 */
#include "scores/answer_sheet.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <cmath>
#include <unordered_map>

#include "data/adoconn.h"
#include "data/seals.h"
#include "records/vocabulary.h"

namespace {

// The review's colours of right and wrong.
const QString kRightHex = QStringLiteral("#1d7a3a");
const QString kWrongHex = QStringLiteral("#c0392b");

// A sheet with only a status and default fields, returned on every refusal.
AnswerSheet WithStatus(SheetStatus status) {
    AnswerSheet sheet;
    sheet.status = status;
    return sheet;
}

// True-false options have fixed texts; other types take the option from the bank, where letter 0
// is A, and give empty text when the question was not found.
QString OptionText(const SheetQuestion& q, int letter) {
    if (q.kept.type == kTrueFalse) {
        return letter == 0 ? QStringLiteral("正确") : QStringLiteral("错误");
    }
    return q.bank.found ? q.bank.options[static_cast<size_t>(letter)] : QString();
}

// Number of option lines to print; any other type prints none.
int OptionCountOf(const QString& type) {
    if (type == kTrueFalse) {
        return 2;
    }
    return type == kSingleChoice || type == kMultipleChoice ? 4 : 0;
}

}  // namespace

int AnswerSheet::RightCount() const {
    int right = 0;
    for (const SheetQuestion& q : questions) {
        // Counts the correctness kept with each answer, without comparing against the standard
        // answer again.
        right += q.kept.correct ? 1 : 0;
    }
    return right;
}

AnswerSheet ReadAnswerSheet(CADOConn& personnel, CADOConn* questions, qint64 resultId) {
    const CRecordset result = personnel.Query(
        QStringLiteral("select ID, 姓名, 部门, 职务, 判断码, 数字码, 考试用时, 考试时间, 考试名称, "
                       "试卷名, 组卷时间, \"32位码\" from ExamScore where ID=?"),
        {resultId});
    // The query itself failed, as opposed to finding no matching row.
    if (!result.IsOpen()) {
        return WithStatus(SheetStatus::Failed);
    }
    // Covers both zero rows and more than one row with this ID.
    if (result.GetRecordCount() != 1) {
        return WithStatus(SheetStatus::NoResult);
    }
    const ResultSealFields fields = ResultSealFieldsOf(result);
    const QString seal = result.GetString(QStringLiteral("32位码"));
    // A row without a seal is accepted; only a present seal that differs from the one recomputed
    // from the fields counts as tampered.
    if (!seal.isEmpty() && ResultSeal(fields) != seal) {
        return WithStatus(SheetStatus::Tampered);
    }
    AnswerSheet sheet;
    sheet.resultId = resultId;
    // The pass verdict is read only when 数字码 is present; otherwise passed stays empty.
    if (!result.IsNull(QStringLiteral("数字码"))) {
        switch (ReadPassCode(fields.passCode, fields.rowId)) {
            case PassVerdict::Passed:
                sheet.passed = QStringLiteral("是");
                break;
            case PassVerdict::Failed:
                sheet.passed = QStringLiteral("否");
                break;
            case PassVerdict::Tampered:
                return WithStatus(SheetStatus::Tampered);
        }
    }
    sheet.name = fields.name;
    sheet.department = fields.department;
    sheet.job = fields.job;
    sheet.examName = fields.examName;
    sheet.paperName = fields.paperName;
    sheet.examTime = fields.examTime;
    sheet.timeUsed = fields.timeUsed;
    sheet.score = DecodeScore(fields.codedScore);

    const ResultAnswers read = ReadResultAnswers(personnel, resultId);
    switch (read.status) {
        case AnswersStatus::Kept:
            break;
        case AnswersStatus::None:
            return WithStatus(SheetStatus::NoAnswers);
        case AnswersStatus::Tampered:
            return WithStatus(SheetStatus::Tampered);
        case AnswersStatus::Failed:
            return WithStatus(SheetStatus::Failed);
    }
    double sum = 0;
    std::vector<qint64> ids;
    for (const KeptAnswer& kept : read.answers) {
        sum += kept.given;
        // Answers whose BankId() is 0 are not looked up in the bank.
        if (kept.BankId() != 0) {
            ids.push_back(kept.BankId());
        }
    }
    // The kept answers must add up to the recorded score.
    if (std::abs(sum - sheet.score) > 1e-6) {
        return WithStatus(SheetStatus::Tampered);
    }
    std::unordered_map<qint64, BankQuestion> bank;
    // Without a questions connection the map stays empty, and every question is shown without bank
    // text.
    if (questions && !ReadBankQuestions(*questions, ids, &bank)) {
        return WithStatus(SheetStatus::Failed);
    }
    sheet.questions.reserve(read.answers.size());
    for (const KeptAnswer& kept : read.answers) {
        SheetQuestion q;
        q.kept = kept;
        // The standard answer is decoded from each kept code, so it does not depend on the bank.
        q.standard = DecodeAnswer(kept.code);
        const auto found = bank.find(kept.BankId());
        // A question missing from the bank keeps a default-constructed BankQuestion.
        if (found != bank.end()) {
            q.bank = found->second;
        }
        sheet.questions.push_back(std::move(q));
    }
    sheet.status = SheetStatus::Shown;
    return sheet;
}

QString SheetRefusalText(SheetStatus status) {
    switch (status) {
        // Shown has no refusal text.
        case SheetStatus::Shown:
            return {};
        case SheetStatus::NoResult:
            return QStringLiteral("找不到这条成绩记录！");
        case SheetStatus::NoAnswers:
            return QStringLiteral("这条成绩记录于保留作答之前，没有答卷。");
        case SheetStatus::Tampered:
            return kDatabaseTamperedText;
        // Failed, and any value outside the listed cases, falls through to the generic failure
        // text.
        case SheetStatus::Failed:
            break;
    }
    return QStringLiteral("读取答卷失败！");
}

QString AnswerSheetHtml(const AnswerSheet& sheet) {
    // Every record text is HTML-escaped before insertion, so a name containing "<" cannot open a
    // tag.
    const auto e = [](const QString& text) { return text.toHtmlEscaped(); };
    QString html;
    html += QStringLiteral(
        "<html><head><style>"
        "body { font-size: 10.5pt; }"
        "h2 { text-align: center; margin-bottom: 4px; }"
        "table.head td { padding: 2px 10px 2px 0; }"
        "p.stem { margin-top: 12px; margin-bottom: 2px; }"
        "p.option { margin: 0 0 0 24px; }"
        "p.answers { margin: 3px 0 0 24px; }"
        "</style></head><body>");
    html += QStringLiteral("<h2>考生答卷</h2>");
    html += QStringLiteral("<table class='head'>");
    html += QStringLiteral("<tr><td>姓名：%1</td><td>部门：%2</td><td>职务：%3</td></tr>")
                .arg(e(sheet.name), e(sheet.department), e(sheet.job));
    html += QStringLiteral("<tr><td colspan='2'>考试名称：%1</td><td>试卷：%2</td></tr>")
                .arg(e(sheet.examName), e(sheet.paperName));
    html += QStringLiteral("<tr><td>考试时间：%1</td><td>考试用时：%2</td><td></td></tr>")
                .arg(e(sheet.examTime), e(sheet.timeUsed));
    html += QStringLiteral(
                "<tr><td>得分：<b>%1</b>分</td><td>合格：%2</td><td>共%3题，答对%4题</td></tr>")
                .arg(QString::asprintf("%.1f", sheet.score), e(sheet.passed))
                .arg(sheet.questions.size())
                .arg(sheet.RightCount());
    html += QStringLiteral("</table><hr/>");

    QString section;
    for (const SheetQuestion& q : sheet.questions) {
        // A type heading is printed whenever a question's type differs from the previous one's, so
        // consecutive questions of one type share a heading.
        if (q.kept.type != section) {
            section = q.kept.type;
            html += QStringLiteral("<h3>%1</h3>").arg(e(section));
        }
        const QString stem =
            q.bank.found ? e(q.bank.stem).replace(QLatin1Char('\n'), QStringLiteral("<br/>"))
                         : QStringLiteral("<i>（题库中已无此题，题干无法显示）</i>");
        html += QStringLiteral(
                    "<p class='stem'><b>%1、</b>%2 <span style='color:#555'>（%3分）</span></p>")
                    .arg(q.kept.number)
                    .arg(stem, PlainNumberText(q.kept.points));
        const int options = OptionCountOf(q.kept.type);
        for (int l = 0; l < options; ++l) {
            const QChar letter(QLatin1Char(static_cast<char>('A' + l)));
            // Options are matched by letter membership, so a multiple-choice answer "AC" marks
            // both A and C as chosen.
            const bool mine = q.kept.answer.contains(letter);
            const bool right = q.standard.contains(letter);
            QString line = QString(letter) + QStringLiteral("、") + e(OptionText(q, l));
            if (mine) {
                line =
                    QStringLiteral("<b>%1</b>　<span style='color:#555'>（所选）</span>").arg(line);
            }
            // Because this wrapping comes after the chosen marking, a chosen right option is both
            // bold and green.
            if (right) {
                line = QStringLiteral("<span style='color:%1'>%2</span>").arg(kRightHex, line);
            }
            html += QStringLiteral("<p class='option'>%1</p>").arg(line);
        }
        // The escaping of yours happens in the arg call below.
        const QString yours =
            q.kept.answer.isEmpty() ? QStringLiteral("（未作答）") : q.kept.answer;
        html += QStringLiteral(
                    "<p class='answers'>您的答案：<b style='color:%1'>%2</b>　　标准答案：<b "
                    "style='color:%3'>%4</b>　　<b style='color:%1'>%5</b></p>")
                    .arg(q.kept.correct ? kRightHex : kWrongHex, e(yours), kRightHex, e(q.standard),
                         q.kept.correct ? QStringLiteral("答对") : QStringLiteral("答错"));
    }
    html += QStringLiteral("</body></html>");
    return html;
}

bool WriteAnswerSheetPdf(const QString& path, const AnswerSheet& sheet, QString* error) {
    const auto fail = [&](const QString& reason) {
        if (error) {
            *error = QStringLiteral("%1无法写入：%2").arg(QFileInfo(path).fileName(), reason);
        }
        return false;
    };
    {
        // Opening the file first reports an unwritable path with QFile's error text before any
        // printing; it also empties the file.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return fail(probe.errorString());
        }
    }
    {
        // The block ends the writer before the size check below.
        QPdfWriter writer(path);
        writer.setTitle(QStringLiteral("考生答卷 %1 %2").arg(sheet.name, sheet.examName));
        writer.setCreator(QStringLiteral("Kelvo"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
        writer.setResolution(300);
        QTextDocument document;
        document.setHtml(AnswerSheetHtml(sheet));
        document.print(&writer);
    }
    // An empty file after printing counts as a failed write even though no step reported an error.
    if (QFileInfo(path).size() == 0) {
        return fail(QStringLiteral("写入的文件为空"));
    }
    return true;
}

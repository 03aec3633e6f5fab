// The printed paper's text: option layout in GBK byte widths, section texts,
// ordinals, the note and the answer key.

#include <QtTest>

#include "data/adoconn.h"
#include "data/schema.h"
#include "papers/paper_sections.h"
#include "records/vocabulary.h"
#include "temp_installation.h"

namespace {

QString Blanks(int n) {
    return QString(n, QLatin1Char(' '));
}

// The GBK byte offset at which `mark` starts in the line (ASCII counts one,
// everything in these tests that is not ASCII is a Chinese character or
// full-width sign and counts two).
int ByteColumn(const QString& line, const QString& mark) {
    // Returns -1 when the mark is absent, so a column check then fails instead of silently
    // matching offset 0.
    const qsizetype at = line.indexOf(mark);
    if (at < 0) {
        return -1;
    }
    int column = 0;
    // Worked example: in "    A、" followed by a 42-byte option, the four spaces count 4, A counts
    // 1 and 、 counts 2, so "B、" starts at byte 4 + 3 + 42 = 49, the column optionColumnsLineUp
    // expects.
    for (qsizetype i = 0; i < at; ++i) {
        column += line.at(i).unicode() < 0x80 ? 1 : 2;
    }
    return column;
}

// Aggregate initialisation in the member order stem, answer, options, points.
PrintQuestion Question(const QString& stem, const QString& answer, const QStringList& options,
                       double points) {
    return {stem, answer, options, points};
}

// A section of n single-choice questions 题1 … with answers A, B, C, D, A, …
std::vector<PrintQuestion> SingleChoices(int n, double points) {
    std::vector<PrintQuestion> questions;
    for (int i = 0; i < n; ++i) {
        // The answer cycles with i % 4, so question 5 (i = 4) is A again and question 23 (i = 22)
        // is C; noteAndAnswerKey's last key row depends on this.
        questions.push_back(Question(QStringLiteral("题%1").arg(i + 1),
                                     QString(QChar(u'A' + i % 4)),
                                     {QStringLiteral("甲"), QStringLiteral("乙"),
                                      QStringLiteral("丙"), QStringLiteral("丁")},
                                     points));
    }
    return questions;
}

}  // namespace

// Each slot checks one piece of the printed paper's text, mostly as whole strings, so any change
// in spacing, brackets or number formatting shows up as a failed comparison.
class TestPaperSections : public QObject {
    Q_OBJECT

private slots:
    void optionLines_data();
    void optionLines();
    void optionColumnsLineUp();
    void sectionText();
    void answerBracket_data();
    void answerBracket();
    void ordinals_data();
    void ordinals();
    void numberingRestartsPerSection();
    void noteAndAnswerKey();
    void sectionFromTheQuestionTable();
};

// Each row gives a question type, the raw option texts and the exact lines LayOutOptions must
// produce, padding blanks included.
void TestPaperSections::optionLines_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("lines");

    // Twenty-one two-byte characters make 42 bytes, the widest option that still lets two options
    // share one line.
    const QString twentyOne = QString(21, QChar(u'字'));  // 42 bytes
    // The given options are ignored for true/false: the line always shows 正确 and 错误, with B at
    // byte 31 (4 indent + "A、" 3 + "正确" 4 + 20 blanks), not at the 49 the choice types use.
    QTest::newRow("true/false: one line with 正确 and 错误")
        << kTrueFalse << QStringList{QStringLiteral("对"), QStringLiteral("不对")}
        << QStringList{QStringLiteral("    A、正确") + Blanks(20) + QStringLiteral("B、错误")};
    // The text of A or C plus its padding always fills 42 bytes: 红色 is 4 bytes + 38 blanks, and
    // TCP/IP协议 is 6 ASCII + 4 = 10 bytes + 32 blanks.
    QTest::newRow("short options: two lines")
        << kSingleChoice
        << QStringList{QStringLiteral("红色"), QStringLiteral("蓝色"), QStringLiteral("TCP/IP协议"),
                       QStringLiteral("x")}
        << QStringList{QStringLiteral("    A、红色") + Blanks(38) + QStringLiteral("B、蓝色"),
                       QStringLiteral("    C、TCP/IP协议") + Blanks(32) + QStringLiteral("D、x")};
    // A 42-byte A gets no padding at all, so "B、" follows the text directly.
    QTest::newRow("42 bytes still fit two lines")
        << kMultipleChoice
        << QStringList{twentyOne, QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("丁")}
        << QStringList{QStringLiteral("    A、") + twentyOne + QStringLiteral("B、乙"),
                       QStringLiteral("    C、丙") + Blanks(40) + QStringLiteral("D、丁")};
    // One option of 43 bytes is enough to put all four on lines of their own, short ones too, with
    // no padding.
    QTest::newRow("one option of 43 bytes: four lines")
        << kSingleChoice
        << QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"),
                       twentyOne + QStringLiteral("x")}
        << QStringList{QStringLiteral("    A、甲"), QStringLiteral("    B、乙"),
                       QStringLiteral("    C、丙"),
                       QStringLiteral("    D、") + twentyOne + QStringLiteral("x")};
    // Spaces, tabs, the full-width space and the trailing newline are stripped before the width is
    // measured, so twentyOne + " \n" counts 42 bytes and the layout stays at two lines.
    QTest::newRow("blanks are removed before measuring")
        << kSingleChoice
        << QStringList{QStringLiteral(" 红 色 "), QStringLiteral("蓝\t色"),
                       QStringLiteral("绿　色"), twentyOne + QStringLiteral(" \n")}
        << QStringList{
               QStringLiteral("    A、红色") + Blanks(38) + QStringLiteral("B、蓝色"),
               QStringLiteral("    C、绿色") + Blanks(38) + QStringLiteral("D、") + twentyOne};
    // Options beyond the given list print as bare labels; an empty C is padded with the full 42
    // blanks.
    QTest::newRow("missing options print empty")
        << kSingleChoice << QStringList{QStringLiteral("甲"), QStringLiteral("乙")}
        << QStringList{QStringLiteral("    A、甲") + Blanks(40) + QStringLiteral("B、乙"),
                       QStringLiteral("    C、") + Blanks(42) + QStringLiteral("D、")};
}

void TestPaperSections::optionLines() {
    QFETCH(QString, type);
    QFETCH(QStringList, options);
    QFETCH(QStringList, lines);
    QStringList laidOut;
    // Comparing the whole list checks the number of rows as well as each row's padding.
    for (const OptionRow& row : LayOutOptions(type, options)) {
        laidOut << row.Text();
    }
    QCOMPARE(laidOut, lines);
}

void TestPaperSections::optionColumnsLineUp() {
    // Whatever the widths of A and C, B and D start in the same column.
    const QStringList texts = {QStringLiteral("一"), QStringLiteral("ab"),
                               QStringLiteral("中文与English混排"), QString(21, QChar(u'字')),
                               QString()};
    // Every pair of the five texts, the empty one and the 42-byte one included, is tried as A and
    // C; none is wider than 42 bytes, so two rows are expected each time.
    for (const QString& a : texts) {
        for (const QString& c : texts) {
            const std::vector<OptionRow> rows =
                LayOutOptions(kSingleChoice, {a, QStringLiteral("乙"), c, QStringLiteral("丁")});
            QCOMPARE(rows.size(), size_t(2));
            // 4 spaces of indent, 3 bytes for "A、" or "C、", and the fixed 42-byte column.
            QCOMPARE(ByteColumn(rows[0].Text(), QStringLiteral("B、")), 4 + 3 + 42);
            QCOMPARE(ByteColumn(rows[1].Text(), QStringLiteral("D、")), 4 + 3 + 42);
        }
    }
}

void TestPaperSections::sectionText() {
    const std::vector<PrintQuestion> questions = {
        Question(QStringLiteral("天空是什么颜色"), QStringLiteral("B"),
                 {QStringLiteral("红"), QStringLiteral("蓝"), QStringLiteral("绿"),
                  QStringLiteral("黄")},
                 2.5),
        Question(QStringLiteral("水是什么颜色"), QStringLiteral("D"),
                 {QStringLiteral("红"), QStringLiteral("蓝"), QStringLiteral("绿"),
                  QStringLiteral("无色")},
                 2.5),
    };
    // Heading arithmetic: 2 questions × 2.5 points = 5.0. A stem without an answer bracket of its
    // own gets one appended, filled with four no-break spaces.
    const QString expected = QStringLiteral("单选题（每题2.5分，共5.0分）\n") +
                             QStringLiteral("1、天空是什么颜色（\u00A0\u00A0\u00A0\u00A0）\n") +
                             QStringLiteral("    A、红") + Blanks(40) + QStringLiteral("B、蓝\n") +
                             QStringLiteral("    C、绿") + Blanks(40) + QStringLiteral("D、黄\n") +
                             QStringLiteral("2、水是什么颜色（\u00A0\u00A0\u00A0\u00A0）\n") +
                             QStringLiteral("    A、红") + Blanks(40) + QStringLiteral("B、蓝\n") +
                             QStringLiteral("    C、绿") + Blanks(40) + QStringLiteral("D、无色\n");
    QCOMPARE(MakeTypeSection(kSingleChoice, questions).Text(), expected);

    // The points of one question print plain; the total with one decimal.
    const PrintedSection judge = MakeTypeSection(
        kTrueFalse, {Question(QStringLiteral("地球是圆的"), QStringLiteral("A"), {}, 2),
                     Question(QStringLiteral("一年有十三个月"), QStringLiteral("B"), {}, 2)});
    // startsWith is enough here because the fixed 正确/错误 option line follows; 2 points each prints
    // as "2", and 2 × 2 prints as "4.0".
    QVERIFY(judge.Text().startsWith(
        QStringLiteral("判断题（每题2分，共4.0分）\n1、地球是圆的（\u00A0\u00A0\u00A0\u00A0）\n")));
    // An empty question list yields no text at all, not a bare heading.
    QCOMPARE(MakeTypeSection(kMultipleChoice, {}).Text(), QString());
}

// Each row is a stem and the first line it prints as; the data shows that blanks inside the stem's
// own bracket become as many no-break spaces as their GBK byte width (one full-width blank gives
// two, one ASCII blank gives one).
void TestPaperSections::answerBracket_data() {
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QString>("line");
    const QString nb = QStringLiteral("\u00A0");
    QTest::newRow("no bracket of its own")
        << QStringLiteral("天空是什么颜色")
        << QStringLiteral("1、天空是什么颜色（") + nb.repeated(4) + QStringLiteral("）");
    QTest::newRow("its own full-width bracket")
        << QStringLiteral("天空是（　）颜色")
        << QStringLiteral("1、天空是（") + nb.repeated(2) + QStringLiteral("）颜色");
    QTest::newRow("its own bracket at the end, blanks typed")
        << QStringLiteral("正确的是（  ）")
        << QStringLiteral("1、正确的是（") + nb.repeated(2) + QStringLiteral("）");
    // An empty full-width bracket still counts as the stem's own, so nothing is appended and it
    // stays empty.
    QTest::newRow("an empty full-width bracket")
        << QStringLiteral("正确的是（）") << QStringLiteral("1、正确的是（）");
    QTest::newRow("ASCII bracket with a blank")
        << QStringLiteral("正确的是( )")
        << QStringLiteral("1、正确的是(") + nb + QStringLiteral(")");
    // An empty ASCII bracket is not taken as an answer bracket, unlike the full-width "（）", so a
    // bracket is appended.
    QTest::newRow("a call is no answer bracket")
        << QStringLiteral("f()返回什么")
        << QStringLiteral("1、f()返回什么（") + nb.repeated(4) + QStringLiteral("）");
    QTest::newRow("a bracket with words is no answer bracket")
        << QStringLiteral("（单位：米）多高")
        << QStringLiteral("1、（单位：米）多高（") + nb.repeated(4) + QStringLiteral("）");
    // Every empty bracket in the stem is filled, not only the first.
    QTest::newRow("two of its own")
        << QStringLiteral("（　）和（　）")
        << QStringLiteral("1、（") + nb.repeated(2) + QStringLiteral("）和（") + nb.repeated(2) +
               QStringLiteral("）");
}

void TestPaperSections::answerBracket() {
    QFETCH(QString, stem);
    QFETCH(QString, line);
    // A one-question true/false section is used so the line is always numbered "1、".
    const PrintedSection section =
        MakeTypeSection(kTrueFalse, {Question(stem, QStringLiteral("A"), {}, 2)});
    QCOMPARE(section.questions.front().QuestionLine(), line);
}

// The three flags say which of the single-choice, true/false and multiple-choice sections have
// content; parts holds the expected text for each slot.
void TestPaperSections::ordinals_data() {
    QTest::addColumn<bool>("single");
    QTest::addColumn<bool>("judge");
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("all three") << true << true << true
                               << QStringList{QStringLiteral("一、单"), QStringLiteral("二、判"),
                                              QStringLiteral("三、多")};
    // Ordinals count only non-empty sections, so the multiple-choice section becomes 二 when
    // true/false is absent.
    QTest::newRow("no true/false")
        << true << false << true
        << QStringList{QStringLiteral("一、单"), QString(), QStringLiteral("二、多")};
    QTest::newRow("true/false only")
        << false << true << false << QStringList{QString(), QStringLiteral("一、判"), QString()};
    // With every section empty the last slot still carries a lone 一、.
    QTest::newRow("all empty") << false << false << false
                               << QStringList{QString(), QString(), QStringLiteral("一、")};
}

void TestPaperSections::ordinals() {
    QFETCH(bool, single);
    QFETCH(bool, judge);
    QFETCH(bool, multi);
    QFETCH(QStringList, parts);
    // JoinSections takes the three texts in the fixed order single, true/false, multiple.
    const std::array<QString, 3> joined = JoinSections({single ? QStringLiteral("单") : QString(),
                                                        judge ? QStringLiteral("判") : QString(),
                                                        multi ? QStringLiteral("多") : QString()});
    QCOMPARE(QStringList(joined.begin(), joined.end()), parts);

    // The same through a paper: the question area and the answer key agree.
    PrintedPaper paper;
    // Slots 0, 1 and 2 of paper.sections follow the same order as kQuestionTypes, which the
    // expected headings below rely on.
    if (single) {
        paper.sections[0] = MakeTypeSection(kSingleChoice, SingleChoices(1, 1));
    }
    if (judge) {
        paper.sections[1] = MakeTypeSection(
            kTrueFalse, {Question(QStringLiteral("对吗"), QStringLiteral("A"), {}, 1)});
    }
    if (multi) {
        paper.sections[2] = MakeTypeSection(
            kMultipleChoice,
            {Question(QStringLiteral("选两项"), QStringLiteral("AB"), {QStringLiteral("甲")}, 1)});
    }
    QStringList headings;
    for (const AnswerKeySection& section : BuildAnswerKey(paper)) {
        headings << section.heading;
    }
    QStringList expected;
    // left(2) keeps the ordinal with its 、 and drops the section text; the all-empty case adds no
    // heading because the section itself is empty.
    for (size_t t = 0; t < 3; ++t) {
        if (!parts[static_cast<qsizetype>(t)].isEmpty() && !paper.sections[t].IsEmpty()) {
            expected << parts[static_cast<qsizetype>(t)].left(2) + kQuestionTypes[t];
            QVERIFY(paper.QuestionText().contains(expected.back()));
        }
    }
    QCOMPARE(headings, expected);
    if (!single && !judge && !multi) {
        // The lone ordinal from JoinSections is then the whole question text.
        QCOMPARE(paper.QuestionText(), QStringLiteral("一、"));
    }
}

void TestPaperSections::numberingRestartsPerSection() {
    PrintedPaper paper;
    // Slot 1 stays empty, so the multiple-choice section prints with ordinal 二.
    paper.sections[0] = MakeTypeSection(kSingleChoice, SingleChoices(3, 1));
    paper.sections[2] = MakeTypeSection(
        kMultipleChoice, {Question(QStringLiteral("多甲"), QStringLiteral("AB"), {}, 2),
                          Question(QStringLiteral("多乙"), QStringLiteral("CD"), {}, 2)});
    const QString text = paper.QuestionText();
    // The leading and trailing newlines pin this to a whole line: the third question of the first
    // section.
    QVERIFY(text.contains(QStringLiteral("\n3、题3（\u00A0\u00A0\u00A0\u00A0）\n")));
    // Numbering starts again at 1 in the second section; its heading shows 2 × 2 = 4.0.
    QVERIFY(text.contains(
        QStringLiteral("二、多选题（每题2分，共4.0分）\n1、多甲（\u00A0\u00A0\u00A0\u00A0）\n")));
    QVERIFY(text.contains(QStringLiteral("\n2、多乙（\u00A0\u00A0\u00A0\u00A0）\n")));
    // No standard answer is printed in the question area.
    QVERIFY(!text.contains(QStringLiteral("）AB")));
    QVERIFY(!text.contains(QStringLiteral("）CD")));
}

void TestPaperSections::noteAndAnswerKey() {
    // The full score is formatted from a number, while the time and the pass mark are inserted as
    // given.
    QCOMPARE(PaperNote(92.5, QStringLiteral("90"), QStringLiteral("60")),
             QStringLiteral("（试卷满分92.5分，要求在90分内完成，合格分为60分）"));

    PrintedPaper paper;
    // Twenty-three questions give three key rows; the last row is short and holds only questions
    // 21 to 23.
    paper.sections[0] = MakeTypeSection(kSingleChoice, SingleChoices(23, 1));
    paper.sections[1] =
        MakeTypeSection(kTrueFalse, {Question(QStringLiteral("对吗"), QStringLiteral("B"), {}, 1)});
    const std::vector<AnswerKeySection> key = BuildAnswerKey(paper);
    QCOMPARE(key.size(), size_t(2));
    QCOMPARE(key[0].heading, QStringLiteral("一、单选题"));
    QCOMPARE(key[0].rows.size(), size_t(3));
    QCOMPARE(key[0].rows[0].first.size(), kAnswerKeyColumns);
    // Each row pairs question numbers with answers; questions 21, 22 and 23 have i = 20, 21, 22,
    // which SingleChoices turns into A, B and C.
    QCOMPARE(key[0].rows[2].first,
             (QStringList{QStringLiteral("21"), QStringLiteral("22"), QStringLiteral("23")}));
    QCOMPARE(key[0].rows[2].second,
             (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    QCOMPARE(key[1].heading, QStringLiteral("二、判断题"));
    QCOMPARE(key[1].rows[0].second, QStringList{QStringLiteral("B")});
}

void TestPaperSections::sectionFromTheQuestionTable() {
    // A temporary installation gives the test its own databases to write into.
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    CADOConn exam;
    QVERIFY(exam.Connect(kExamDb));
    // The printed paper's own question table; table order, not 编号, decides;
    // null values read as empty texts.
    QVERIFY(exam.Execute(QStringLiteral(
        "insert into print_question (编号, 题型, 题干, 答案, A, B, C, D, 分值) values "
        "(2, '单选题', '先写的', 'A', '甲', '乙', '丙', '丁', 3), "
        "(1, '多选题', '别的题型', 'AB', '甲', '乙', '丙', '丁', 4), "
        "(3, '单选题', '后写的', null, '甲', null, '丙', '丁', 3)")));
    // Only the rows of the requested type are read: the 多选题 row is skipped, and 2 × 3 points gives
    // 6.0.
    const QString text = BuildTypeSection(exam, kSingleChoice);
    QCOMPARE(text,
             QStringLiteral("单选题（每题3分，共6.0分）\n1、先写的（\u00A0\u00A0\u00A0\u00A0）\n") +
                 QStringLiteral("    A、甲") + Blanks(40) + QStringLiteral("B、乙\n") +
                 QStringLiteral("    C、丙") + Blanks(40) + QStringLiteral("D、丁\n") +
                 QStringLiteral("2、后写的（\u00A0\u00A0\u00A0\u00A0）\n") +
                 QStringLiteral("    A、甲") + Blanks(40) + QStringLiteral("B、\n") +
                 QStringLiteral("    C、丙") + Blanks(40) + QStringLiteral("D、丁\n"));
    // A type with no rows in the table yields an empty text.
    QCOMPARE(BuildTypeSection(exam, kTrueFalse), QString());
}

QTEST_GUILESS_MAIN(TestPaperSections)
#include "test_paper_sections.moc"

/*
 * Checks the hashing and coding functions behind the program's seals. MD5Hex is compared with
 * fixed reference digests, and each seal builder must equal Md5OfGbk of the plain concatenation of
 * its fields in a stated order. Further tests cover score codes, pass codes, per-role password
 * hashes, the ten-digit answer codes with their decoding, and the random two-digit filler.
 * Expected values are computed from the build-settings constants rather than written as literals,
 * so the tests follow whatever values the build defines.
 */
#include <QCryptographicHash>
#include <QSet>
#include <QStringEncoder>
#include <QTest>

#include "data/gbk.h"
#include "data/passwords.h"
#include "data/seals.h"
#include "kelvo_build_settings.h"
#include "md5_of_gbk.h"

namespace {

// The fifteen non-empty choice sets of A to D, each with its letters ascending; an answer's
// position in this list selects its entry in the build's answer-key table, so the order matters.
const QStringList kAnswers = {"A",   "B",   "C",    "D",  "AB", "AC",  "AD", "ABC",
                              "ABD", "ACD", "ABCD", "BC", "BD", "BCD", "CD"};

}  // namespace

class TestSeals : public QObject {
    Q_OBJECT

private slots:
    void md5HexOfKnownTexts_data();
    void md5HexOfKnownTexts();
    void sealFormulas_data();
    void sealFormulas();
    void scoreAndPassCodes();
    void passwordHashesPerRole();
    void answerCodeRoundTrip_data();
    void answerCodeRoundTrip();
    void invalidAnswersGetNoCode_data();
    void invalidAnswersGetNoCode();
    void codesWithoutKeyDecodeEmpty_data();
    void codesWithoutKeyDecodeEmpty();
    void randomTwoDigitsStayInRange();
};

void TestSeals::md5HexOfKnownTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("digest");
    // Reference digests from an independent MD5 over the GBK bytes.
    QTest::newRow("empty") << ""
                           << "D41D8CD98F00B204E9800998ECF8427E";
    QTest::newRow("ascii") << "abc"
                           << "900150983CD24FB0D6963F7D28E17F72";
    QTest::newRow("chinese in GBK")
        << QStringLiteral("单选题") << "1A1FDD92D505E22F5CEAA7657313D4CD";
    // Characters outside GBK keep their own bytes instead of becoming "?", so
    // these three names have three seals.
    QTest::newRow("four-byte character") << QStringLiteral("王") + QString::fromUcs4(U"\U0001F600")
                                         << "C3D00CABF833D217388289317916B685";
    QTest::newRow("its neighbour") << QStringLiteral("王") + QString::fromUcs4(U"\U0001F601")
                                   << "92D4E93DD54609DAD0419C8E719EE73B";
    // Together with the two rows above, this shows that a character outside GBK is not hashed as
    // if it were a literal "?".
    QTest::newRow("question mark") << QStringLiteral("王?") << "C9ACB2F3A4559528305554791551A287";
    QTest::newRow("rare name character")
        << QString(QChar(0x4DAE)) << "802E2E55E0452E096C537E76B6D57E41";
}

void TestSeals::md5HexOfKnownTexts() {
    QFETCH(QString, text);
    QFETCH(QString, digest);
    QCOMPARE(MD5Hex(text), digest);
    // The start-up check passes on this machine, whatever was hashed before.
    QCOMPARE(TextEncodingProblem(), QString());
}

// Each row pairs a seal builder's output with the text it should hash; sealFormulas hashes the
// second column and compares the two, so the second column fixes both the field order and the
// formatting.
void TestSeals::sealFormulas_data() {
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("concatenation");
    QTest::newRow("participant, not taken")
        << ParticipantSeal(QStringLiteral("张三"), 12, 4021, QString())
        << QStringLiteral("张三124021");
    // The taken form appends TakenMark(7) as decimal text, and the expected value assumes that
    // mark is 7 plus the build's taken addend.
    QTest::newRow("participant, taken")
        << ParticipantSeal(QStringLiteral("张三"), 12, 4021, QString::number(TakenMark(7)))
        << QStringLiteral("张三124021") + QString::number(7 + kelvo_build::kTakenAddend);
    QTest::newRow("arrangement, open")
        << ArrangementSeal(QStringLiteral("期末考试"), "2026/12/01 08:00", "2026/12/31 18:00",
                           QString())
        << QStringLiteral("期末考试2026/12/01 08:002026/12/31 18:00");
    QTest::newRow("arrangement, ended")
        << ArrangementSeal(QStringLiteral("期末考试"), "2026/12/01 08:00", "2026/12/31 18:00",
                           QStringLiteral("结束"))
        << QStringLiteral("期末考试2026/12/01 08:002026/12/31 18:00结束");
    QTest::newRow("count code") << CountCode(QStringLiteral("期末考试"), 3)
                                << QStringLiteral("期末考试") +
                                       QLatin1String(kelvo_build::kCountText) + QStringLiteral("3");
    // The twelve fields are positional; the four empty ones contribute nothing, which is why "2.0"
    // runs straight into "安全" in the expected text.
    PaperSealFields paper{QStringLiteral("卷一"),
                          QStringLiteral("单科"),
                          QStringLiteral("职工:简单=5;"),
                          "2.0",
                          "",
                          "",
                          "",
                          "",
                          QStringLiteral("安全"),
                          "5",
                          "10.0",
                          "2026/12/15 09:30:00"};
    QTest::newRow("paper") << PaperSeal(paper)
                           << QStringLiteral("卷一单科职工:简单=5;2.0安全510.02026/12/15 09:30:00");
    // Every field its own text, so that no two can trade places unseen.
    const PaperSealFields everyType{QStringLiteral("卷二"),
                                    QStringLiteral("全科"),
                                    QStringLiteral("职工:简单=2;"),
                                    "1.0",
                                    QStringLiteral("职工:中等=3;"),
                                    "1.5",
                                    QStringLiteral("学生:简单=4;"),
                                    "3.0",
                                    QStringLiteral("无"),
                                    "9",
                                    "18.5",
                                    "2026/12/16 10:45:00"};
    QTest::newRow("paper, every type")
        << PaperSeal(everyType)
        << QStringLiteral(
               "卷二全科职工:简单=2;1.0职工:中等=3;1.5学生:简单=4;3.0无918.5"
               "2026/12/16 10:45:00");
    // Whole points are written without ".0" (2.0 gives "2"), half points keep their decimal, and
    // the answer code follows; a null answer adds nothing.
    QTest::newRow("question, whole points") << QuestionSeal(2.0, "1213141516") << "21213141516";
    QTest::newRow("question, half points") << QuestionSeal(2.5, "1213141516") << "2.51213141516";
    QTest::newRow("question, no answer") << QuestionSeal(3.0, QString()) << "3";
    // The doubled space in the second time text is kept verbatim in the expected concatenation,
    // and the integer fields 9 and 5182 appear as plain decimals after the result prefix.
    ResultSealFields result{"426.0",
                            QStringLiteral("张三"),
                            9,
                            QStringLiteral("教务处"),
                            QStringLiteral("教师"),
                            QStringLiteral("卷一"),
                            "2026/12/15 09:30:00",
                            QStringLiteral("期末考试"),
                            "2026/12/15  10:00:00",
                            "00h30m00s",
                            5182};
    QTest::newRow("result") << ResultSeal(result)
                            << QLatin1String(kelvo_build::kResultPrefix) +
                                   QStringLiteral(
                                       "426.0张三9教务处教师卷一2026/12/15 09:30:00期末考试"
                                       "2026/12/15  10:00:0000h30m00s5182");
}

void TestSeals::sealFormulas() {
    QFETCH(QString, actual);
    QFETCH(QString, concatenation);
    QCOMPARE(actual, Md5OfGbk(concatenation));
}

void TestSeals::scoreAndPassCodes() {
    // The expected value is the build's participant addend plus 66, the product of 6 and 11.
    QCOMPARE(ParticipantNumber(6, 11), kelvo_build::kParticipantAddend + 66);
    QVERIFY(IsTakenMarkOf(TakenMark(42), 42));
    QVERIFY(!IsTakenMarkOf(TakenMark(42), 43));
    // Scores are coded as score × multiplier + addend and formatted with one decimal; DecodeScore
    // must invert this exactly, as checked with 17.5.
    const double coded = 20 * kelvo_build::kScoreMultiplier + kelvo_build::kScoreAddend;
    QCOMPARE(CodedScore(20), QString::asprintf("%.1f", coded));
    QCOMPARE(DecodeScore(CodedScore(17.5)), 17.5);
    // The result seal's prefix text is the score addend written as a number.
    QCOMPARE(QLatin1String(kelvo_build::kResultPrefix), QString::number(kelvo_build::kScoreAddend));
    QCOMPARE(ReadPassCode(PassCode(9, true), 9), PassVerdict::Passed);
    QCOMPARE(ReadPassCode(PassCode(9, false), 9), PassVerdict::Failed);
    // A code shifted by one from the passing code reads as Tampered, not as Failed.
    QCOMPARE(ReadPassCode(PassCode(9, true) + 1, 9), PassVerdict::Tampered);
    QCOMPARE(PlainNumberText(2.0), QStringLiteral("2"));
    QCOMPARE(PlainNumberText(0.5), QStringLiteral("0.5"));
}

// The first hash is the bare password for both roles; the system admin puts each build salt string
// before the password and the exam admin puts it after.
void TestSeals::passwordHashesPerRole() {
    const QString first = QLatin1String(kelvo_build::kPasswordStringLong);
    const QString second = QLatin1String(kelvo_build::kPasswordStringShort);
    const auto sys = PasswordHashes(AdminRole::SystemAdmin, "123456");
    const auto exam = PasswordHashes(AdminRole::ExamAdmin, "123456");
    QCOMPARE(sys[0], Md5OfGbk("123456"));
    QCOMPARE(sys[1], Md5OfGbk(first + "123456"));
    QCOMPARE(sys[2], Md5OfGbk(second + "123456"));
    QCOMPARE(exam[0], sys[0]);
    QCOMPARE(exam[1], Md5OfGbk("123456" + first));
    QCOMPARE(exam[2], Md5OfGbk("123456" + second));
}

void TestSeals::answerCodeRoundTrip_data() {
    QTest::addColumn<QString>("answer");
    for (const QString& answer : kAnswers) {
        QTest::newRow(qPrintable(answer)) << answer;
    }
}

// A code has the layout filler, key, filler, key, filler in two-digit groups: the fillers at 0, 4
// and 8 lie in 10 to 99, and digits 2–3 joined with 6–7 must equal the key of the answer's index
// in kAnswers.
void TestSeals::answerCodeRoundTrip() {
    QFETCH(QString, answer);
    const QString code = EncodeAnswer(answer);
    QCOMPARE(code.size(), 10);
    for (const QChar c : code) {
        QVERIFY(c.isDigit());
    }
    for (int pos : {0, 4, 8}) {
        const int part = code.mid(pos, 2).toInt();
        QVERIFY(part >= 10 && part <= 99);
    }
    const int index = kAnswers.indexOf(answer);
    const QString key = QLatin1String(kelvo_build::kAnswerKeys[index]);
    QCOMPARE(code.mid(2, 2) + code.mid(6, 2), key);
    QCOMPARE(DecodeAnswer(code), answer);
}

// Lowercase, reversed or repeated letters, letters past D, a leading space, five letters,
// non-Latin text and empty text all get an empty code.
void TestSeals::invalidAnswersGetNoCode_data() {
    QTest::addColumn<QString>("answer");
    for (const char* text : {"", "a", "BA", "E", "ABCDE", "DA", " A", "AA", "正确"}) {
        QTest::newRow(text[0] ? text : "empty") << QString::fromUtf8(text);
    }
}

void TestSeals::invalidAnswersGetNoCode() {
    QFETCH(QString, answer);
    QCOMPARE(EncodeAnswer(answer), QString());
}

// Takes the first four-digit string from 0000 upward that is not in the key table and wraps it in
// the valid layout, so only the key is wrong.
void TestSeals::codesWithoutKeyDecodeEmpty_data() {
    QTest::addColumn<QString>("code");
    QSet<QString> keys;
    for (const char* key : kelvo_build::kAnswerKeys) {
        keys.insert(QLatin1String(key));
    }
    QString unknown;
    for (int k = 0; k < 10000 && unknown.isEmpty(); ++k) {
        const QString candidate = QStringLiteral("%1").arg(k, 4, 10, QLatin1Char('0'));
        if (!keys.contains(candidate)) {
            unknown = candidate;
        }
    }
    QTest::newRow("unknown key") << QStringLiteral("11") + unknown.left(2) + "22" + unknown.mid(2) +
                                        "33";
    QTest::newRow("empty") << QString();
    // Seven digits, shorter than the ten a code needs.
    QTest::newRow("short") << QStringLiteral("1234567");
}

void TestSeals::codesWithoutKeyDecodeEmpty() {
    QFETCH(QString, code);
    QCOMPARE(DecodeAnswer(code), QString());
}

// Every one of 2000 draws must lie in 10 to 99, and more than 80 of the 90 possible values must
// appear, a loose check that the draws are spread out.
void TestSeals::randomTwoDigitsStayInRange() {
    QSet<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int value = RandomTwoDigits().toInt();
        QVERIFY(value >= 10 && value <= 99);
        seen.insert(value);
    }
    QVERIFY(seen.size() > 80);
}

QTEST_GUILESS_MAIN(TestSeals)
#include "test_seals.moc"

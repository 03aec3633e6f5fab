// Adding questions by hand and deleting them, with their picture files: the
// inputs, the duplicate test, the numbering, and a picture that appears and
// goes together with its row.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QtTest>

#include "bank/question_pictures.h"
#include "bank/question_rows.h"
#include "data/adoconn.h"
#include "data/schema.h"
#include "fixtures.h"
#include "records/vocabulary.h"
#include "temp_installation.h"

using namespace fixtures;

namespace {

// Every field that MissingInputMessage checks for a choice question is filled, so clearing exactly
// one of them in missingInputs produces the single missing input under test. Callers vary only the
// stem when they need several rows that are not duplicates of each other.
NewQuestion Choice(const QString& stem = QStringLiteral("下列哪种灭火器适用于电器火灾？")) {
    NewQuestion q;
    q.subject = QStringLiteral("消防");
    q.type = kSingleChoice;
    q.stem = stem;
    q.options[0] = QStringLiteral("清水灭火器");
    q.options[1] = QStringLiteral("二氧化碳灭火器");
    q.options[2] = QStringLiteral("泡沫灭火器");
    q.options[3] = QStringLiteral("以上都可以");
    q.answer = QStringLiteral("B");
    q.difficulty = kEasy;
    q.object = QStringLiteral("职工");
    return q;
}

// Only judgeAnswer carries the answer here; options and the typed answer stay empty. The default
// "A" can be overridden, as trueFalseRowHoldsFixedOptions does with "B".
NewQuestion Judge(const QString& answer = QStringLiteral("A")) {
    NewQuestion q;
    q.subject = QStringLiteral("安全");
    q.type = kTrueFalse;
    q.stem = QStringLiteral("进入施工现场必须佩戴安全帽。");
    q.judgeAnswer = answer;
    q.difficulty = kMedium;
    q.object = QStringLiteral("职工");
    return q;
}

// Encodes a solid-colour image as BMP bytes in memory. These are the exact bytes handed to
// AddQuestion, so the tests compare the stored file with them byte for byte. The default size is
// 40 x 30.
QByteArray Bmp(const QColor& colour, QSize size = QSize(40, 30)) {
    QImage image(size, QImage::Format_RGB888);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// A file that cannot be opened reads as an empty array. A comparison against a non-empty Bmp
// result then fails cleanly instead of the test stopping.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Picture numbers are integers, but PicturePath takes the number as text.
QString PictureFile(qint64 number) {
    return PicturePath(QString::number(number));
}

// Opens a fresh connection for each call. When the bytes are left empty, the question is added
// without a picture, as the plain rows below rely on.
AddResult Add(const NewQuestion& q, const QByteArray& bmp = {}) {
    CADOConn conn;
    conn.Connect(kQuestionsDb);
    return AddQuestion(conn, q, bmp);
}

// Uses the same connection pattern as Add. The result reports whether the row went, the 编号 it had,
// and whether its picture file was removed.
DeleteResult Delete(qint64 id) {
    CADOConn conn;
    conn.Connect(kQuestionsDb);
    return DeleteQuestion(conn, id);
}

// Count is used here to read a single value: the ID of the row holding the given 编号, bound as the
// one parameter.
qint64 IdOfNumber(int number) {
    return Count(kQuestionsDb, QStringLiteral("select ID from question where 编号=?"), {number});
}

// The next identity the bank hands out.
// The identity the next row gets: from the file engine's sequence table, or
// the server's sequence.
qint64 NextId() {
    // A PostgreSQL sequence reports last_value before its first use as well, and is_called tells
    // the two cases apart. last_value 5 with is_called gives 6; a fresh sequence with last_value 1
    // and not called gives 1.
    if (fixtures::Open(kQuestionsDb)->Engine() == SqlEngine::PostgreSql) {
        return Count(kQuestionsDb, QStringLiteral("select last_value + case when is_called then "
                                                  "1 else 0 end from question_id_seq"));
    }
    // With AUTOINCREMENT, SQLite keeps the largest ID the table has ever used in sqlite_sequence.
    // Adding 1 therefore gives the next ID even after the last row was deleted: IDs 1 and 2 were
    // used, 2 was deleted, and the next is still 3.
    return Count(kQuestionsDb,
                 QStringLiteral("select seq from sqlite_sequence where name='question'")) +
           1;
}

}  // namespace

// Every test gets its own TempInstallation from init, which cleanup drops afterwards. Rows,
// identity sequences and picture files therefore never carry over from one test to the next.
class TestQuestionRows : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // A new installation is made before each test; IsValid stops the test when the setup did
        // not succeed.
        m_installation = std::make_unique<TempInstallation>();
        QVERIFY(m_installation->IsValid());
    }
    void cleanup() { m_installation.reset(); }

    void missingInputs_data();
    void missingInputs();
    void duplicates_data();
    void duplicates();
    void trueFalseRowHoldsFixedOptions();
    void numbersFollowTheLastRow();
    void pictureIsNamedByTheRowsId();
    void pictureNeverReplacesAnotherQuestionsPicture();
    void failedPictureWriteLeavesNoRow();
    void failedRowLeavesNoPicture();
    void missingPictureFolderIsMade();
    void pictureExtensions_data();
    void pictureExtensions();
    void deletionsKeepNumbersInStep();
    void pictureGoesWithItsQuestion();
    void failedRenumberingKeepsQuestionAndPicture();
    void wholeBankGoesBeforeItsPictures();

private:
    std::unique_ptr<TempInstallation> m_installation;
};

// Each row names one field to clear and the message expected after clearing it. An empty field
// name clears nothing, and an empty message means the question counts as complete.
void TestQuestionRows::missingInputs_data() {
    QTest::addColumn<bool>("judge");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    const QString choiceMessage = QStringLiteral("添加数据不能为空！");
    const QString judgeMessage = QStringLiteral("数据选择不能为空！");
    // A choice question needs all nine of these fields.
    for (const char* field :
         {"subject", "stem", "A", "B", "C", "D", "answer", "difficulty", "object"}) {
        QTest::addRow("choice without %s", field) << false << field << choiceMessage;
    }
    // A true/false question needs only these five; the options and the typed answer play no part.
    for (const char* field : {"subject", "stem", "judgeAnswer", "difficulty", "object"}) {
        QTest::addRow("true/false without %s", field) << true << field << judgeMessage;
    }
    // No type chosen counts as a choice question.
    QTest::newRow("no type") << false << "type" << choiceMessage;
    // The empty field name matches none of the names in missingInputs, so the question stays
    // complete.
    QTest::newRow("complete choice") << false << "" << QString();
    QTest::newRow("complete true/false") << true << "" << QString();
    // Options and the typed answer are no part of a true/false question.
    QTest::newRow("true/false without options") << true << "A" << QString();
}

void TestQuestionRows::missingInputs() {
    QFETCH(bool, judge);
    QFETCH(QString, field);
    QFETCH(QString, message);
    NewQuestion q = judge ? Judge() : Choice();
    // fields and names are parallel arrays: the name at index i selects the pointer at index i,
    // for example "judgeAnswer" at index 7 in both. The two arrays must stay in the same order.
    QString* fields[] = {&q.subject,    &q.stem,       &q.options[0], &q.options[1],
                         &q.options[2], &q.options[3], &q.answer,     &q.judgeAnswer,
                         &q.difficulty, &q.object,     &q.type};
    const char* names[] = {"subject", "stem",        "A",          "B",      "C",   "D",
                           "answer",  "judgeAnswer", "difficulty", "object", "type"};
    // The names are unique, so at most one field is cleared.
    for (size_t i = 0; i < std::size(names); ++i) {
        if (field == QLatin1String(names[i])) {
            fields[i]->clear();
        }
    }
    QCOMPARE(MissingInputMessage(q), message);
}

// For every type, a second copy that differs only in difficulty or object is still a duplicate. A
// different answer, stem or subject makes it a new question. Changed options count for the two
// choice types only.
void TestQuestionRows::duplicates_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("duplicate");
    for (const QString& type : kQuestionTypes) {
        // The row names are formatted from the type's UTF-8 bytes, which must stay alive while
        // addRow runs, hence the named local.
        const QByteArray t = type.toUtf8();
        QTest::addRow("%s: the same", t.constData()) << type << "" << true;
        QTest::addRow("%s: other difficulty", t.constData()) << type << "difficulty" << true;
        QTest::addRow("%s: other object", t.constData()) << type << "object" << true;
        QTest::addRow("%s: other answer", t.constData()) << type << "answer" << false;
        QTest::addRow("%s: other stem", t.constData()) << type << "stem" << false;
        QTest::addRow("%s: other subject", t.constData()) << type << "subject" << false;
    }
    QTest::newRow("单选题: other option C") << kSingleChoice << "C" << false;
    QTest::newRow("多选题: other option D") << kMultipleChoice << "D" << false;
    // Options play no part in a true/false question.
    QTest::newRow("判断题: other options typed") << kTrueFalse << "C" << true;
}

void TestQuestionRows::duplicates() {
    QFETCH(QString, type);
    QFETCH(QString, change);
    QFETCH(bool, duplicate);
    // Judge serves true/false, and Choice serves both choice types; the type is then overwritten,
    // so multiple choice reuses the single-choice options.
    NewQuestion first = type == kTrueFalse ? Judge() : Choice();
    first.type = type;
    if (type == kMultipleChoice) {
        first.answer = QStringLiteral("ABD");
    }
    // The bank holds exactly this one row before the second question is tested.
    QCOMPARE(Add(first).outcome, AddOutcome::Added);

    NewQuestion second = first;
    if (change == QLatin1String("difficulty")) {
        second.difficulty = kBankHard;
    } else if (change == QLatin1String("object")) {
        second.object = QStringLiteral("干部");
    } else if (change == QLatin1String("answer")) {
        // Setting both answer fields lets one data row serve every type. A true/false question
        // stores only judgeAnswer, as trueFalseRowHoldsFixedOptions shows, so for that type it is
        // the judge answer that differs.
        second.answer = QStringLiteral("C");
        second.judgeAnswer = QStringLiteral("B");
    } else if (change == QLatin1String("stem")) {
        second.stem += QStringLiteral("（续）");
    } else if (change == QLatin1String("subject")) {
        second.subject = QStringLiteral("财务");
    } else if (change == QLatin1String("C")) {
        second.options[2] = QStringLiteral("干粉灭火器");
    } else if (change == QLatin1String("D")) {
        second.options[3] = QStringLiteral("都不可以");
    }
    CADOConn conn;
    conn.Connect(kQuestionsDb);
    // IsDuplicateQuestion returns an optional, so a check that yields no value fails this
    // comparison instead of passing as false.
    QCOMPARE(IsDuplicateQuestion(conn, second), std::optional<bool>(duplicate));
    // AddQuestion makes the same check itself. On Duplicate no row is written, so the count stays
    // at 1; otherwise it becomes 2.
    QCOMPARE(AddQuestion(conn, second).outcome,
             duplicate ? AddOutcome::Duplicate : AddOutcome::Added);
    QCOMPARE(Count(kQuestionsDb, QStringLiteral("select count(*) from question")),
             duplicate ? 1 : 2);
}

// The typed option A and the typed answer D are ignored. The stored row holds Y and N as A and B,
// nulls for C and D, and the judge answer B. %1 is the new row's ID, followed by 编号 1.
void TestQuestionRows::trueFalseRowHoldsFixedOptions() {
    NewQuestion q = Judge(QStringLiteral("B"));
    q.options[0] = QStringLiteral("typed but hidden");
    q.answer = QStringLiteral("D");
    const AddResult added = Add(q);
    QCOMPARE(added.outcome, AddOutcome::Added);
    QCOMPARE(Dump(kQuestionsDb, {QStringLiteral("question")}),
             QStringList{QStringLiteral("question|%1|1|安全|判断题|进入施工现场必须佩戴安全帽。|B|"
                                        "Y|N|<null>|<null>|中等|职工|<null>")
                             .arg(added.id)});
}

// A new row takes the 编号 after the highest one in the bank. Trace: the first two adds get 1 and 2,
// AddBank's three rows take 3 to 5, so the next add gets 6 and appears last in the bank.
void TestQuestionRows::numbersFollowTheLastRow() {
    QCOMPARE(Add(Choice(QStringLiteral("一"))).number, 1);
    QCOMPARE(Add(Choice(QStringLiteral("二"))).number, 2);
    AddBank({QStringLiteral("安全"), kSingleChoice, QStringLiteral("职工"), kEasy, 3, {}});
    const AddResult added = Add(Choice(QStringLiteral("六")));
    QCOMPARE(added.number, 6);
    QCOMPARE(BankNumbersAndStems().last(), QStringLiteral("6 六"));
}

void TestQuestionRows::pictureIsNamedByTheRowsId() {
    // The first question of an empty bank with a picture: ID 1, 图片 1, 1.bmp.
    const QByteArray red = Bmp(Qt::red);
    // In an empty bank the first row's ID, its 图片 value and its file name all share the number 1.
    AddResult added = Add(Choice(QStringLiteral("一")), red);
    QCOMPARE(added.outcome, AddOutcome::Added);
    QCOMPARE(added.id, 1);
    QCOMPARE(added.picture, 1);
    QCOMPARE(FileBytes(PictureFile(1)), red);

    // After the last row was deleted, the new row's ID is not the last ID + 1.
    const AddResult second = Add(Choice(QStringLiteral("二")));
    // The second row had no picture, so deleting it leaves no file behind; its ID is still used
    // up.
    QVERIFY(Delete(second.id).deleted);
    const QByteArray blue = Bmp(Qt::blue);
    added = Add(Choice(QStringLiteral("三")), blue);
    QCOMPARE(added.outcome, AddOutcome::Added);
    // IDs are not reused, so the row after second gets second.id + 1, 3 in this trace, and its
    // picture number follows that ID rather than the row count.
    QCOMPARE(added.id, second.id + 1);
    QCOMPARE(added.picture, added.id);
    QCOMPARE(
        Count(kQuestionsDb, QStringLiteral("select 图片 from question where ID=?"), {added.id}),
        added.id);
    QCOMPARE(FileBytes(PictureFile(added.id)), blue);
    QVERIFY(!QFile::exists(PictureFile(second.id)));
    // Adding and deleting other rows leaves 1.bmp untouched.
    QCOMPARE(FileBytes(PictureFile(1)), red);
}

void TestQuestionRows::pictureNeverReplacesAnotherQuestionsPicture() {
    // A row made elsewhere already uses the number the next row would get.
    const AddResult other = Add(Choice(QStringLiteral("旧题")));
    // Read before the add, so the test knows the ID the new row will get.
    const qint64 next = NextId();
    // Another row now refers to picture number next, and the file for that number exists.
    // AddQuestion must pick another number for the new picture instead of writing over this file.
    QVERIFY(Exec(kQuestionsDb, QStringLiteral("update question set 图片=? where ID=?"),
                 {next, other.id}));
    const QByteArray old = Bmp(Qt::green);
    QVERIFY(WritePictureFile(next, old));

    const QByteArray mine = Bmp(Qt::yellow);
    const AddResult added = Add(Choice(QStringLiteral("新题")), mine);
    QCOMPARE(added.outcome, AddOutcome::Added);
    QCOMPARE(added.id, next);
    QVERIFY(added.picture != next);
    QCOMPARE(FileBytes(PictureFile(next)), old);
    QCOMPARE(FileBytes(PictureFile(added.picture)), mine);
    // Only the new row refers to its picture number.
    QCOMPARE(Count(kQuestionsDb, QStringLiteral("select count(*) from question where 图片=?"),
                   {added.picture}),
             1);
}

// Deleting the folder and putting a plain file of the same name in its place makes the picture
// write fail, and also stops the folder from being made again. The dumps before and after must
// match, so a failed write leaves no row.
void TestQuestionRows::failedPictureWriteLeavesNoRow() {
    // A plain file where the folder should be: the picture cannot be written.
    QVERIFY(QDir(kPictureFolder).removeRecursively());
    QFile blocker(kPictureFolder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QStringList before = Dump(kQuestionsDb, {QStringLiteral("question")});
    QCOMPARE(Add(Choice(), Bmp(Qt::red)).outcome, AddOutcome::Failed);
    QCOMPARE(Dump(kQuestionsDb, {QStringLiteral("question")}), before);
    // The blocking file is left as it was.
    QVERIFY(QFileInfo(kPictureFolder).isFile());
}

// The trigger aborts any update of 图片. Adding a pictured question includes such an update on the
// new row, so the add fails after the picture file has been written.
void TestQuestionRows::failedRowLeavesNoPicture() {
    // The row cannot take its picture number: the file written for it goes again.
    QVERIFY(Exec(kQuestionsDb, QStringLiteral("create trigger refuse_picture before update of 图片 "
                                              "on question begin select raise(abort, 'no'); end")));
    // The number the file would carry, read before the failing add.
    const qint64 next = NextId();
    QCOMPARE(Add(Choice(), Bmp(Qt::red)).outcome, AddOutcome::Failed);
    QCOMPARE(Count(kQuestionsDb, QStringLiteral("select count(*) from question")), 0);
    QVERIFY(!QFile::exists(PictureFile(next)));
    // No picture file of any name is left behind, not only the one named after next.
    QCOMPARE(BankPictureFiles(), QStringList());
}

void TestQuestionRows::missingPictureFolderIsMade() {
    // AddQuestion has to create the picture folder again before it writes the file.
    QVERIFY(QDir(kPictureFolder).removeRecursively());
    const QByteArray red = Bmp(Qt::red);
    const AddResult added = Add(Choice(), red);
    QCOMPARE(added.outcome, AddOutcome::Added);
    QCOMPARE(FileBytes(PictureFile(added.picture)), red);
}

// Only the final suffix counts, and it must be exactly lowercase jpg, jpeg or bmp. An upper or
// mixed case suffix, png, a name ending in .txt, or a bare name "jpg" with no dot are all refused.
void TestQuestionRows::pictureExtensions_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("jpg") << "/home/pictures/电路图.jpg" << true;
    QTest::newRow("jpeg") << "/home/pictures/a.b.jpeg" << true;
    QTest::newRow("bmp") << "C:/pictures/图1.bmp" << true;
    QTest::newRow("JPG") << "/home/pictures/a.JPG" << false;
    QTest::newRow("Bmp") << "/home/pictures/a.Bmp" << false;
    QTest::newRow("png") << "/home/pictures/a.png" << false;
    QTest::newRow("jpg inside the name") << "/home/pictures/a.jpg.txt" << false;
    QTest::newRow("no extension") << "/home/pictures/jpg" << false;
}

void TestQuestionRows::pictureExtensions() {
    QFETCH(QString, path);
    QFETCH(bool, accepted);
    QCOMPARE(IsAcceptedPictureFile(path), accepted);
}

// Ten rows numbered 1 to 10. Each deletion renumbers the later rows down, so 编号 always run from 1
// to N with no gaps. Trace: the rows left are the former 1 to 4, 7, 8 and 9, renumbered 1 to 7.
void TestQuestionRows::deletionsKeepNumbersInStep() {
    AddBank({QStringLiteral("安全"), kSingleChoice, QStringLiteral("职工"), kEasy, 10, {}});
    QStringList expected = BankNumbersAndStems();
    // Delete 编号 5, then the row now numbered 5 (the former 6), then the last.
    for (const int number : {5, 5, 8}) {
        // deleted.number is the 编号 the row had when it was deleted.
        const DeleteResult deleted = Delete(IdOfNumber(number));
        QVERIFY(deleted.deleted);
        QCOMPARE(deleted.number, number);
        // AddBank rows have no pictures, so no file is removed.
        QVERIFY(!deleted.pictureRemoved);
        // expected mirrors the bank: the deleted entry is dropped, then each entry's leading
        // number is rewritten.
        expected.removeAt(number - 1);
        for (int i = 0; i < expected.size(); ++i) {
            // mid keeps the text from the first space, so after the first deletion "6 第6题" at
            // index 4 becomes "5 第6题".
            expected[i] = QString::number(i + 1) + expected[i].mid(expected[i].indexOf(' '));
        }
        QCOMPARE(BankNumbersAndStems(), expected);
    }
    QVERIFY(expected.first().endsWith(QStringLiteral("第1题")));
    QVERIFY(expected[4].endsWith(QStringLiteral("第7题")));
    QCOMPARE(expected.size(), 7);
}

// A picture file is removed only when the last row that refers to its number goes.
void TestQuestionRows::pictureGoesWithItsQuestion() {
    const AddResult pictured = Add(Choice(QStringLiteral("有图")), Bmp(Qt::red));
    const AddResult plain = Add(Choice(QStringLiteral("无图")));
    // A second row sharing the picture (made elsewhere) keeps the file alive.
    const AddResult sharing = Add(Choice(QStringLiteral("同图")));
    // The sharing row now refers to the first row's picture number.
    QVERIFY(Exec(kQuestionsDb, QStringLiteral("update question set 图片=? where ID=?"),
                 {pictured.picture, sharing.id}));

    DeleteResult deleted = Delete(pictured.id);
    QVERIFY(deleted.deleted);
    // The sharing row still refers to the picture, so the file stays and pictureRemoved is false.
    QVERIFY(!deleted.pictureRemoved);
    QVERIFY(QFile::exists(PictureFile(pictured.picture)));

    deleted = Delete(sharing.id);
    QVERIFY(deleted.deleted);
    // The last reference has gone, so the file is deleted and reported.
    QVERIFY(deleted.pictureRemoved);
    QVERIFY(!QFile::exists(PictureFile(pictured.picture)));

    // A row without a picture deletes with no file involved.
    QVERIFY(Delete(plain.id).deleted);
    QCOMPARE(Count(kQuestionsDb, QStringLiteral("select count(*) from question")), 0);
}

// The pictured row sits between two rows before it and two after. Deleting it means renumbering
// the two later rows, which the trigger below refuses.
void TestQuestionRows::failedRenumberingKeepsQuestionAndPicture() {
    AddBank({QStringLiteral("安全"), kSingleChoice, QStringLiteral("职工"), kEasy, 2, {}});
    const QByteArray red = Bmp(Qt::red);
    const AddResult pictured = Add(Choice(QStringLiteral("有图")), red);
    AddBank({QStringLiteral("安全"), kSingleChoice, QStringLiteral("职工"), kEasy, 2, {}});
    QVERIFY(
        Exec(kQuestionsDb, QStringLiteral("create trigger refuse_renumber before update of 编号 "
                                          "on question begin select raise(abort, 'no'); end")));
    const QStringList before = Dump(kQuestionsDb, {QStringLiteral("question")});

    // The failed renumbering undoes the deletion. The dump is unchanged and the picture file still
    // holds its bytes, so the file is only touched once the rows have changed.
    const DeleteResult deleted = Delete(pictured.id);
    QVERIFY(!deleted.deleted);
    QVERIFY(!deleted.pictureRemoved);
    QCOMPARE(Dump(kQuestionsDb, {QStringLiteral("question")}), before);
    QCOMPARE(FileBytes(PictureFile(pictured.picture)), red);
}

// DeleteAllQuestions changes only the database. The picture files are removed by a separate
// RemoveFiles call once the rows are gone.
void TestQuestionRows::wholeBankGoesBeforeItsPictures() {
    Add(Choice(QStringLiteral("一")), Bmp(Qt::red));
    Add(Choice(QStringLiteral("二")), Bmp(Qt::blue));
    // A folder whose name ends in .bmp is not counted, so BankPictureFiles lists only files.
    QVERIFY(QDir().mkpath(kPictureFolder + QStringLiteral("/sub.bmp")));  // a folder, skipped
    QCOMPARE(BankPictureFiles().size(), 2);

    // A bank that cannot be emptied keeps its pictures: the files are the
    // caller's step after the rows are gone.
    QVERIFY(Exec(kQuestionsDb, QStringLiteral("create trigger refuse_delete before delete on "
                                              "question begin select raise(abort, 'no'); end")));
    {
        CADOConn conn;
        conn.Connect(kQuestionsDb);
        // The trigger aborts the delete, so DeleteAllQuestions reports false and both rows stay.
        QVERIFY(!DeleteAllQuestions(conn));
    }
    QCOMPARE(Count(kQuestionsDb, QStringLiteral("select count(*) from question")), 2);
    // A server keeps the pictures as rows, which go with the questions only.
    const bool server = fixtures::Open(kQuestionsDb)->Engine() == SqlEngine::PostgreSql;
    const QString sharedPictures = QStringLiteral("select count(*) from kelvo_picture");
    if (server) {
        QCOMPARE(Count(kQuestionsDb, sharedPictures), 2);
    }
    QVERIFY(Exec(kQuestionsDb, QStringLiteral("drop trigger refuse_delete")));
    {
        CADOConn conn;
        conn.Connect(kQuestionsDb);
        QVERIFY(DeleteAllQuestions(conn));
    }
    QCOMPARE(Count(kQuestionsDb, QStringLiteral("select count(*) from question")), 0);
    if (server) {
        QCOMPARE(Count(kQuestionsDb, sharedPictures), 0);
    }

    QList<int> progress;
    // RemoveFiles calls back after each removed file with the running count and returns how many
    // it removed: 2 here, with the calls 1 then 2.
    QCOMPARE(RemoveFiles(BankPictureFiles(), [&](int done) { progress << done; }), 2);
    QCOMPARE(progress, (QList<int>{1, 2}));
    QCOMPARE(BankPictureFiles(), QStringList());
    // The folder named sub.bmp was never on the list, so it survives.
    QVERIFY(QFileInfo(kPictureFolder + QStringLiteral("/sub.bmp")).isDir());
}

QTEST_GUILESS_MAIN(TestQuestionRows)
#include "test_question_rows.moc"

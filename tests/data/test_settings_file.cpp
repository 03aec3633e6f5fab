/*
 * Tests the module that keeps departments with their jobs, and four object names, in an INI-style
 * profile file. init gives each test function and each data row a new temporary directory, so
 * every case starts without a file. Writes go through WriteOrganisation and WriteObjects; results
 * are read back through ReadDepartments, ReadJobs, ReadObjects, ReadObjectSlots and ProfileFile,
 * and are also checked as raw bytes to pin the on-disk encoding. ScopedScriptedSeam captures the
 * messages that would be shown to the user, so tests can assert their text, their title and how
 * many there were.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "data/gbk.h"
#include "data/settings_file.h"
#include "scripted_seam.h"

namespace {

// The open result is not checked; a file that cannot be opened reads as an empty array.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Writes raw bytes so that tests control the exact encoding and line endings of the file.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

}  // namespace

class TestSettingsFile : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init before each test function and before each data row, so objects rows never
    // see an earlier row's file.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    void missingFileReadsAsEmpty();
    void emptyTreeIsRefused();
    void organisationIsWrittenInTreeOrder();
    void shrinkingTheTreeLeavesNoOldSection();
    void readsFollowPrivateProfileRules_data();
    void readsFollowPrivateProfileRules();
    void objects_data();
    void objects();
    void fileIsGbkOnDisk();
    void rareCharactersSurvive();
    void countsBeyondTheFileAreBounded_data();
    void countsBeyondTheFileAreBounded();
    void utf8FileReadsAsUtf8_data();
    void utf8FileReadsAsUtf8();
    void failedSaveIsSaid();

private:
    QString Path() const { return m_dir->filePath(QStringLiteral("kelvoconf.ini")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Reading a missing file yields empty results and must not create the file.
void TestSettingsFile::missingFileReadsAsEmpty() {
    QVERIFY(ReadDepartments(Path()).isEmpty());
    QVERIFY(ReadJobs(0, Path()).isEmpty());
    QVERIFY(ReadObjects(4, Path()).isEmpty());
    QCOMPARE(ReadObjectSlots(Path())[0], QString());
    QVERIFY(!QFile::exists(Path()));
}

// An empty tree is refused with a message and its title, and no file is created.
void TestSettingsFile::emptyTreeIsRefused() {
    ScopedScriptedSeam seam;
    QVERIFY(!WriteOrganisation({}, Path()));
    QCOMPARE(seam->LastText(), QStringLiteral("请添加部门或岗位！"));
    QCOMPARE(seam->Last()->title, QStringLiteral("Kelvo提示"));
    QVERIFY(!QFile::exists(Path()));
}

void TestSettingsFile::organisationIsWrittenInTreeOrder() {
    // The layout is INFO/Count for the department total, then 1-based departmentN sections with
    // name, number (the job count) and jobN; a department without jobs gets no number key, and
    // ReadJobs takes a 0-based department index.
    QVERIFY(WriteOrganisation({{"A", {"x", "y"}}, {"B", {}}}, Path()));
    const ProfileFile file(Path());
    QCOMPARE(file.GetString("INFO", "Count"), QStringLiteral("2"));
    QCOMPARE(file.GetString("department1", "name"), QStringLiteral("A"));
    QCOMPARE(file.GetString("department1", "number"), QStringLiteral("2"));
    QCOMPARE(file.GetString("department1", "job1"), QStringLiteral("x"));
    QCOMPARE(file.GetString("department1", "job2"), QStringLiteral("y"));
    QCOMPARE(file.GetString("department2", "name"), QStringLiteral("B"));
    QCOMPARE(file.GetString("department2", "number", "absent"), QStringLiteral("absent"));
    QCOMPARE(ReadDepartments(Path()), QStringList({"A", "B"}));
    QCOMPARE(ReadJobs(0, Path()), QStringList({"x", "y"}));
    QVERIFY(ReadJobs(1, Path()).isEmpty());
}

// After rewriting with two departments, department3 is gone, and department2, now A with no jobs,
// no longer lists B's old job.
void TestSettingsFile::shrinkingTheTreeLeavesNoOldSection() {
    QVERIFY(WriteOrganisation({{"A", {"x"}}, {"B", {"y"}}, {"C", {"z"}}}, Path()));
    QVERIFY(WriteOrganisation({{"C", {"z"}}, {"A", {}}}, Path()));
    const ProfileFile file(Path());
    QVERIFY(!file.SectionNames().contains(QStringLiteral("department3")));
    QCOMPARE(ReadDepartments(Path()), QStringList({"C", "A"}));
    // The old jobs of department2 went with its section.
    QVERIFY(ReadJobs(1, Path()).isEmpty());
}

// Rows show that a count beyond the sections or keys reads each missing entry as "没找到信息", that
// section and key names match without case, that blanks around values are dropped, that values are
// cut to 259 characters, and that a non-numeric count gives no departments.
void TestSettingsFile::readsFollowPrivateProfileRules_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("departments");
    QTest::addColumn<QStringList>("jobsOfFirst");
    QTest::newRow("count beyond the sections")
        << QByteArray("[INFO]\r\nCount=2\r\n[department1]\r\nname=A\r\n")
        << QStringList({"A", "没找到信息"}) << QStringList();
    QTest::newRow("job count beyond the keys")
        << QByteArray("[INFO]\nCount=1\n[department1]\nname=A\nnumber=2\njob1=x\n")
        << QStringList({"A"}) << QStringList({"x", "没找到信息"});
    QTest::newRow("names match without case")
        << QByteArray("[info]\ncount=1\n[DEPARTMENT1]\nNAME = A \n") << QStringList({"A"})
        << QStringList();
    QTest::newRow("value cut to 259 characters")
        << QByteArray("[INFO]\nCount=1\n[department1]\nname=") + QByteArray(300, 'n') + "\n"
        << QStringList({QString(259, QLatin1Char('n'))}) << QStringList();
    QTest::newRow("count that is not a number")
        << QByteArray("[INFO]\nCount=abc\n") << QStringList() << QStringList();
}

void TestSettingsFile::readsFollowPrivateProfileRules() {
    QFETCH(QByteArray, content);
    QFETCH(QStringList, departments);
    QFETCH(QStringList, jobsOfFirst);
    WriteBytes(Path(), content);
    QCOMPARE(ReadDepartments(Path()), departments);
    QCOMPARE(ReadJobs(0, Path()), jobsOfFirst);
}

// Rows show that an empty second or third slot clears every slot after it; that an empty or
// blank-only first slot, a name over 259 characters or a line break writes nothing and shows a
// message; and that blanks, including the ideographic space, are trimmed.
void TestSettingsFile::objects_data() {
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("message");
    QTest::newRow("all four") << QStringList({"", "", "", ""})
                              << QStringList({"职工", "学生", "教师", "干部"})
                              << QStringList({"职工", "学生", "教师", "干部"}) << QString();
    QTest::newRow("second empty clears third and fourth")
        << QStringList({"职工", "学生", "教师", "干部"})
        << QStringList({"职工", "", "教师", "干部"}) << QStringList({"职工", "", "", ""})
        << QString();
    QTest::newRow("third empty clears fourth")
        << QStringList({"职工", "学生", "教师", "干部"})
        << QStringList({"职工", "学生", "", "干部"}) << QStringList({"职工", "学生", "", ""})
        << QString();
    QTest::newRow("first empty writes nothing")
        << QStringList({"职工", "学生", "", ""}) << QStringList({"", "新", "", ""})
        << QStringList({"职工", "学生", "", ""}) << QStringLiteral("第一个对象不能为空！");
    // Stored as the rule strings and the draw read them back.
    QTest::newRow("blanks around names are dropped")
        << QStringList({"", "", "", ""}) << QStringList({" 职工", "学生\u3000", "", ""})
        << QStringList({"职工", "学生", "", ""}) << QString();
    QTest::newRow("blanks only are empty")
        << QStringList({"职工", "", "", ""}) << QStringList({"  ", "", "", ""})
        << QStringList({"职工", "", "", ""}) << QStringLiteral("第一个对象不能为空！");
    QTest::newRow("a name longer than the file reads back writes nothing")
        << QStringList({"职工", "", "", ""}) << QStringList({"职工", QString(260, 'x'), "", ""})
        << QStringList({"职工", "", "", ""}) << QStringLiteral("名称不能超过259个字符！");
    QTest::newRow("a line break writes nothing")
        << QStringList({"职工", "", "", ""}) << QStringList({"职\n工", "", "", ""})
        << QStringList({"职工", "", "", ""}) << QStringLiteral("名称中不能含有换行符！");
}

void TestSettingsFile::objects() {
    QFETCH(QStringList, stored);
    QFETCH(QStringList, edits);
    QFETCH(QStringList, after);
    QFETCH(QString, message);
    {
        // Scoped so that the stored names are saved and the ProfileFile is released before
        // WriteObjects reads the file.
        ProfileFile file(Path());
        for (int k = 0; k < 4; ++k) {
            file.SetString("object", QStringLiteral("name%1").arg(k + 1), stored[k]);
        }
        QVERIFY(file.Save());
    }
    ScopedScriptedSeam seam;
    // WriteObjects returns the slots as they stand after the call, and the file must hold the same
    // four values.
    const auto result = WriteObjects({edits[0], edits[1], edits[2], edits[3]}, Path());
    QCOMPARE(QStringList(result.begin(), result.end()), after);
    const auto onDisk = ReadObjectSlots(Path());
    QCOMPARE(QStringList(onDisk.begin(), onDisk.end()), after);
    QCOMPARE(seam->LastText(), message);
    QStringList nonEmpty = after;
    nonEmpty.removeAll(QString());
    // ReadObjects skips empty slots, so it must equal the expected slots with the empty ones
    // removed.
    QCOMPARE(ReadObjects(4, Path()), nonEmpty);
}

void TestSettingsFile::fileIsGbkOnDisk() {
    QVERIFY(WriteOrganisation({{QStringLiteral("教务处"), {QStringLiteral("教师")}}}, Path()));
    const QByteArray bytes = ReadBytes(Path());
    // The saved text must be in GBK and must not contain the UTF-8 form of the same name.
    QVERIFY(bytes.contains(ToGbk(QStringLiteral("name=教务处"))));
    QVERIFY(!bytes.contains(QStringLiteral("教务处").toUtf8()));

    // A file written by another tool in GBK reads back as Chinese.
    WriteBytes(Path(),
               ToGbk(QStringLiteral("[INFO]\r\nCount=1\r\n[department1]\r\nname=信息中心\r\n")));
    QCOMPARE(ReadDepartments(Path()), QStringList({QStringLiteral("信息中心")}));
}

void TestSettingsFile::rareCharactersSurvive() {
    // 䶮 is not in GBK; GB18030 keeps it as FE 9F instead of "?".
    const QString name = QStringLiteral("李") + QChar(0x4DAE);
    QVERIFY(WriteOrganisation({{QStringLiteral("教务处"), {name}}}, Path()));
    QVERIFY(ReadBytes(Path()).contains(QByteArray::fromHex("c0eefe9f")));
    QCOMPARE(ReadJobs(0, Path()), QStringList({name}));
}

// Counts far beyond the file must not make reading loop that far; rows give the few placeholder
// entries that do appear and the count line the message must quote.
void TestSettingsFile::countsBeyondTheFileAreBounded_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("departments");
    QTest::addColumn<QStringList>("jobsOfFirst");
    QTest::addColumn<QString>("said");
    QTest::newRow("department count")
        << QByteArray("[INFO]\nCount=2147483647\n[department1]\nname=A\n[department2]\nname=B\n")
        << QStringList({"A", "B", "没找到信息"}) << QStringList() << "Count=2147483647";
    QTest::newRow("job count")
        << QByteArray("[INFO]\nCount=1\n[department1]\nname=A\nnumber=99999999\njob1=x\n")
        << QStringList({"A"}) << QStringList({"x", "没找到信息", "没找到信息"})
        << "number=99999999";
    QTest::newRow("consistent") << QByteArray("[INFO]\nCount=1\n[department1]\nname=A\n")
                                << QStringList({"A"}) << QStringList() << QString();
}

void TestSettingsFile::countsBeyondTheFileAreBounded() {
    QFETCH(QByteArray, content);
    QFETCH(QStringList, departments);
    QFETCH(QStringList, jobsOfFirst);
    QFETCH(QString, said);
    WriteBytes(Path(), content);
    ScopedScriptedSeam seam;
    // Reading twice shows that the warning is given once per file, not once per read.
    for (int read = 0; read < 2; ++read) {
        QCOMPARE(ReadDepartments(Path()), departments);
        QCOMPARE(ReadJobs(0, Path()), jobsOfFirst);
    }
    // Said once, with the file, however often it is read.
    if (said.isEmpty()) {
        QVERIFY(seam->shown.empty());
    } else {
        QCOMPARE(seam->shown.size(), size_t(1));
        QVERIFY(seam->LastText().contains(said));
        QVERIFY(seam->LastText().contains(Path()));
    }
}

// The same content as UTF-8, UTF-8 with its byte-order mark, and GBK must all read back
// identically.
void TestSettingsFile::utf8FileReadsAsUtf8_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QString text = QStringLiteral(
        "[INFO]\r\nCount=1\r\n[department1]\r\nname=教务处\r\nnumber=1\r\njob1=科员\r\n");
    QTest::newRow("UTF-8") << text.toUtf8();
    QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QTest::newRow("GBK") << ToGbk(text);
}

void TestSettingsFile::utf8FileReadsAsUtf8() {
    QFETCH(QByteArray, bytes);
    WriteBytes(Path(), bytes);
    QCOMPARE(ReadDepartments(Path()), QStringList({QStringLiteral("教务处")}));
    QCOMPARE(ReadJobs(0, Path()), QStringList({QStringLiteral("科员")}));
    // Saved again in the program's own encoding.
    QVERIFY(WriteOrganisation(
        {{QStringLiteral("教务处"), {QStringLiteral("科员"), QStringLiteral("科长")}}}, Path()));
    const QByteArray saved = ReadBytes(Path());
    QVERIFY(saved.contains(ToGbk(QStringLiteral("name=教务处"))));
    QVERIFY(!saved.contains(QStringLiteral("教务处").toUtf8()));
    QCOMPARE(ReadJobs(0, Path()), QStringList({QStringLiteral("科员"), QStringLiteral("科长")}));
}

void TestSettingsFile::failedSaveIsSaid() {
    // The file cannot be made where a folder of its name stands.
    const QString path = m_dir->filePath(QStringLiteral("blocked"));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("blocked")));
    ScopedScriptedSeam seam;
    // The write fails, and exactly one message names the path together with "无法保存".
    QVERIFY(!WriteOrganisation({{QStringLiteral("A"), {}}}, path));
    QCOMPARE(seam->shown.size(), size_t(1));
    QVERIFY2(
        seam->LastText().contains(path) && seam->LastText().contains(QStringLiteral("无法保存")),
        qPrintable(seam->LastText()));
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "test_settings_file.moc"

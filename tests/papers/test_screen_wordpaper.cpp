// The printed-paper dialog, driven through its widgets.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "data/schema.h"
#include "fixtures.h"
#include "papers/cwordpaper.h"
#include "papers/paper_print.h"
#include "papers/word_document.h"
#include "screen_driver.h"
#include "screen_fixture.h"
#include "screenshots.h"
#include "scripted_seam.h"
#include "widgets.h"

using namespace fixtures;

namespace {

// Paper name given to every dialog. Every file generated must be named starting with it followed
// by an underscore.
const QString kPaper = QStringLiteral("安全试卷");

// Sets the three inputs directly as text, without simulating key presses.
void FillIn(QWidget* dialog, const QString& name, const QString& minutes, const QString& pass) {
    Child<QLineEdit>(dialog, "examNameEdit")->setText(name);
    Child<QLineEdit>(dialog, "timeLimitEdit")->setText(minutes);
    Child<QLineEdit>(dialog, "passMarkEdit")->setText(pass);
}

// Lists the files in the paper folder under the working directory; an empty list means nothing was
// written.
QStringList PaperFiles() {
    return QDir(QDir::current().filePath(kPaperFolder)).entryList(QDir::Files);
}

}  // namespace

// init opens a new dialog for kPaper over fresh data and waits until it is exposed, so clicks land
// on a shown window. cleanup destroys the dialog before the seam and the fixture.
class TestScreenWordPaper : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void emptyInputs_data();
    void emptyInputs();
    void clearEmptiesTheInputs();
    void generatesAndOpensTheDocument_data();
    void generatesAndOpensTheDocument();
    void withoutWordProcessorThePathIsShown();
    void shortageKeepsTheDialogOpen();
    void unusableTemplateDrawsNothing();
    void keyboardReachesEveryControl();
    void exportFromPaperManagement();

private:
    ScreenFixture m_fixture;
    std::unique_ptr<ScopedScriptedSeam> m_seam;
    std::unique_ptr<CWordPaper> m_dialog;
};

void TestScreenWordPaper::initTestCase() {
    Scene scene;
    scene.bankAndPapers = true;
    QVERIFY(m_fixture.Prepare(scene));
}

void TestScreenWordPaper::init() {
    QVERIFY(m_fixture.Fresh());
    m_seam = std::make_unique<ScopedScriptedSeam>();
    m_dialog = std::make_unique<CWordPaper>(kPaper);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
}

void TestScreenWordPaper::cleanup() {
    m_dialog.reset();
    m_seam.reset();
    m_fixture.Leave();
}

void TestScreenWordPaper::emptyInputs_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("pass");
    QTest::newRow("no exam name") << QString() << QStringLiteral("60") << QStringLiteral("60");
    QTest::newRow("no time limit") << QStringLiteral("考试") << QString() << QStringLiteral("60");
    QTest::newRow("no pass mark") << QStringLiteral("考试") << QStringLiteral("60") << QString();
}

// Each data row leaves one input empty. Both output buttons must refuse with the same message, and
// the dialog stays open with no file written.
void TestScreenWordPaper::emptyInputs() {
    QFETCH(QString, name);
    QFETCH(QString, minutes);
    QFETCH(QString, pass);
    FillIn(m_dialog.get(), name, minutes, pass);
    for (const char* button : {"generateButton", "pdfButton"}) {
        (*m_seam)->Clear();
        Click(m_dialog.get(), button);
        QCOMPARE((*m_seam)->Texts(), QStringList{QStringLiteral("输入数据不能为空！")});
        QCOMPARE((*m_seam)->Last()->title, QStringLiteral("Kelvo提示"));
    }
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(PaperFiles(), QStringList());
}

void TestScreenWordPaper::clearEmptiesTheInputs() {
    FillIn(m_dialog.get(), QStringLiteral("考试"), QStringLiteral("60"), QStringLiteral("50"));
    Click(m_dialog.get(), "clearButton");
    for (const char* edit : {"examNameEdit", "timeLimitEdit", "passMarkEdit"}) {
        QCOMPARE(Child<QLineEdit>(m_dialog.get(), edit)->text(), QString());
    }
    QVERIFY(m_dialog->isVisible());
}

void TestScreenWordPaper::generatesAndOpensTheDocument_data() {
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("document") << QByteArray("generateButton") << QStringLiteral(".docx");
    QTest::newRow("PDF") << QByteArray("pdfButton") << QStringLiteral(".pdf");
}

void TestScreenWordPaper::generatesAndOpensTheDocument() {
    QFETCH(QByteArray, button);
    QFETCH(QString, suffix);
    // The screenshot is taken before filling in, so it shows the empty form.
    SaveForViewing(m_dialog.get(), QStringLiteral("cwordpaper.png"));
    FillIn(m_dialog.get(), QStringLiteral("2030年安全知识考试"), QStringLiteral("45"),
           QStringLiteral("60"));
    Click(m_dialog.get(), button.constData());

    // The file is opened with the desktop's program and the dialog closes.
    QCOMPARE((*m_seam)->shown.size(), size_t(1));
    QCOMPARE((*m_seam)->Last()->kind, ScriptedSeam::Kind::Shell);
    const QString path = (*m_seam)->LastText();
    // The path checked has to be in the paper folder, named after the paper, ending in the row's
    // suffix, non-empty, and the only file there.
    QCOMPARE(QFileInfo(path).dir().absolutePath(), QDir::current().absoluteFilePath(kPaperFolder));
    QVERIFY2(QFileInfo(path).fileName().startsWith(kPaper + QLatin1Char('_')), qPrintable(path));
    QVERIFY(path.endsWith(suffix));
    QVERIFY(QFileInfo(path).size() > 0);
    QCOMPARE(PaperFiles().size(), 1);
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    // After a successful generation the work table is left with no rows.
    QCOMPARE(WorkTableRows(), qint64(0));
    if (suffix == QLatin1String(".docx")) {
        // The document keeps the bookmarks it was filled through.
        QCOMPARE(CheckWordTemplate(path, kPaperBookmarks), QString());
    }
    // Kept for looking at in a word processor or PDF viewer.
    const QString viewing = qEnvironmentVariable("KELVO_SCREENSHOT_DIR");
    if (!viewing.isEmpty()) {
        // Any old copy is removed first because QFile::copy does not overwrite an existing file.
        QFile::remove(viewing + QStringLiteral("/printed_paper") + suffix);
        QVERIFY(QFile::copy(path, viewing + QStringLiteral("/printed_paper") + suffix));
    }
}

void TestScreenWordPaper::withoutWordProcessorThePathIsShown() {
    (*m_seam)->shellOpens = false;
    FillIn(m_dialog.get(), QStringLiteral("考试"), QStringLiteral("45"), QStringLiteral("60"));
    Click(m_dialog.get(), "generateButton");

    QCOMPARE((*m_seam)->shown.size(), size_t(2));
    const QString path = (*m_seam)->shown[0].text;
    QCOMPARE((*m_seam)->Last()->kind, ScriptedSeam::Kind::Notice);
    QCOMPARE((*m_seam)->Last()->title, QStringLiteral("Kelvo"));
    QCOMPARE((*m_seam)->LastText(), QStringLiteral("本机没有安装word产品！\n试卷已保存为：\n") +
                                        QDir::toNativeSeparators(path));
    // The document is kept and the dialog stays.
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(WorkTableRows(), qint64(0));
}

void TestScreenWordPaper::shortageKeepsTheDialogOpen() {
    // One multiple-choice question of 安全 without picture; the paper needs two.
    QVERIFY(
        Exec(kQuestionsDb,
             QStringLiteral("update question set 图片=7 where 题型='多选题' and 科目='安全' and "
                            "ID <> (select min(ID) from question where 题型='多选题' and "
                            "科目='安全')")));
    FillIn(m_dialog.get(), QStringLiteral("考试"), QStringLiteral("45"), QStringLiteral("60"));
    Click(m_dialog.get(), "generateButton");

    // A shortage gives exactly this message. The application keeps running, and no file or
    // work-table row is left behind.
    QCOMPARE((*m_seam)->Texts(),
             QStringList{QStringLiteral("题库不能提供本次考试要求的“多选题”数量！")});
    QVERIFY(!(*m_seam)->ended);
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(WorkTableRows(), qint64(0));
    QCOMPARE(PaperFiles(), QStringList());
    // The buttons work again.
    QVERIFY(Child<QWidget>(m_dialog.get(), "generateButton")->isEnabled());
}

void TestScreenWordPaper::unusableTemplateDrawsNothing() {
    // Removing the template and seeding one row in interim shows that a failed document leaves the
    // work table as it was: one row, the one inserted here.
    QVERIFY(QFile::remove(m_fixture.FilePath(kWordTemplateName)));
    Exec(kExamDb, QStringLiteral("insert into interim (题型, 题干) values ('单选题', '原有的')"));
    FillIn(m_dialog.get(), QStringLiteral("考试"), QStringLiteral("45"), QStringLiteral("60"));
    Click(m_dialog.get(), "generateButton");

    QCOMPARE((*m_seam)->shown.size(), size_t(1));
    // The message gives the template's full path, written with native separators.
    QCOMPARE((*m_seam)->LastText(),
             QStringLiteral("找不到试卷模板文件：\n") +
                 QDir::toNativeSeparators(m_fixture.FilePath(kWordTemplateName)));
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(PaperFiles(), QStringList());
    QCOMPARE(WorkTableRows(), qint64(1));

    // A PDF needs no template.
    (*m_seam)->Clear();
    Click(m_dialog.get(), "pdfButton");
    QCOMPARE((*m_seam)->Last()->kind, ScriptedSeam::Kind::Shell);
    QVERIFY((*m_seam)->LastText().endsWith(QStringLiteral(".pdf")));
}

void TestScreenWordPaper::keyboardReachesEveryControl() {
    // Walks the focus chain from the name edit, skipping widgets without tab focus, until it gets
    // back to the start. Every stop must carry an accessible name, and the order must match the
    // seven listed.
    QStringList reached;
    QWidget* start = Child<QWidget>(m_dialog.get(), "examNameEdit");
    start->setFocus();
    QWidget* widget = start;
    do {
        QVERIFY2(!widget->accessibleName().isEmpty(), widget->objectName().toUtf8().constData());
        reached << widget->objectName();
        widget = widget->nextInFocusChain();
        // The start check comes first, so the skipping loop also ends once it gets back to the
        // starting widget.
        while (widget != start && (widget->focusPolicy() & Qt::TabFocus) == 0) {
            widget = widget->nextInFocusChain();
        }
    } while (widget != start);
    QCOMPARE(reached, (QStringList{"examNameEdit", "timeLimitEdit", "passMarkEdit", "clearButton",
                                   "generateButton", "pdfButton", "exitButton"}));
    // The exit button closes the dialog as Rejected.
    Click(m_dialog.get(), "exitButton");
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
}

void TestScreenWordPaper::exportFromPaperManagement() {
    // The dialog from init is destroyed so that only the one opened by ExportPaper exists, and a
    // plain QWidget serves as its parent.
    m_dialog.reset();
    QWidget opener;
    {
        // No paper selected: said, and no dialog comes up.
        const ScreenDriver driver({});
        // An empty paper name returns Rejected with the selection message, the same message the
        // list screen shows.
        QCOMPARE(CWordPaper::ExportPaper(&opener, QString()), int(QDialog::Rejected));
        QCOMPARE((*m_seam)->Texts(), QStringList{QStringLiteral("请左键点击选择试卷！")});
        QCOMPARE((*m_seam)->Last()->title, QStringLiteral("Kelvo提示"));
    }
    (*m_seam)->Clear();
    QString shownPaper;
    QWidget* shownOver = nullptr;
    // The step fills in and generates inside the modal dialog, so ExportPaper returns Accepted
    // only after that dialog closes.
    const ScreenDriver driver({[&](QDialog* dialog) {
        shownPaper = Child<QLabel>(dialog, "paperNameLabel")->text();
        shownOver = dialog->parentWidget();
        FillIn(dialog, QStringLiteral("考试"), QStringLiteral("45"), QStringLiteral("60"));
        Click(dialog, "generateButton");
    }});
    QCOMPARE(CWordPaper::ExportPaper(&opener, kPaper), int(QDialog::Accepted));
    QCOMPARE(driver.StepsDone(), size_t(1));
    QCOMPARE(shownPaper, QStringLiteral("试卷：") + kPaper);
    // The dialog is parented to the opener passed to ExportPaper.
    QCOMPARE(shownOver, &opener);
    QCOMPARE((*m_seam)->Last()->kind, ScriptedSeam::Kind::Shell);
    QCOMPARE(PaperFiles().size(), 1);
}

QTEST_MAIN(TestScreenWordPaper)
#include "test_screen_wordpaper.moc"

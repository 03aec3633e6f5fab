/*
 * Checks the shared look helpers through real widgets. Message boxes and the timed box CMyMsgDlg
 * must show their whole title and text, and Qt's standard file dialog must come up translated.
 * RunWithProgress must run work on another thread while the calling screen's event loop keeps
 * turning, showing a progress window only after a delay. The placement functions for the picture
 * viewer are checked against worked rectangles, and numbered picture resources are loaded and
 * measured. The list look helpers and CReadEdit are driven with mouse clicks and events as a user
 * would.
 */
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include "look/look.h"
#include "look/mymsgdlg.h"
#include "look/progress_run.h"
#include "look/readedit.h"
#include "look/showmap.h"
#include "look/widget_seam.h"
#include "screenshots.h"
#include "scripted_seam.h"
#include "widgets.h"

// Each test builds its own widgets and ends with them, so the tests can run in any order.
class TestLook : public QObject {
    Q_OBJECT

private slots:
    void everyPictureIsCompiledIn();
    void missingPictureDrawsNothing();
    void boxCountsDownAndCloses();
    void boxClosesByItselfInItsOwnLoop();
    void okClosesTheBoxAtOnce();
    void timedMessageGoesThroughTheSeam();
    void viewerPlacement_data();
    void viewerPlacement();
    void boxesShowTheirWholeTitle();
    void boxesHoldTheirWholeText_data();
    void boxesHoldTheirWholeText();
    void standardDialogsSpeakChinese();
    void workRunsOffTheScreensThread();
    void quickWorkShowsNoProgress();
    void viewerBesideTheExam_data();
    void viewerBesideTheExam();
    void viewerShowsThePictureAndItsCloseBoxOnlyHides();
    void listLook();
    void readEditHidesWhenThePointerLeaves();
};

void TestLook::boxesShowTheirWholeTitle() {
    // Both titles are tried, since each must fit whole in the box's title bar.
    for (const QString& title : {QStringLiteral("Kelvo提示"), QStringLiteral("Kelvo提醒")}) {
        QMessageBox box(QMessageBox::NoIcon, title, QStringLiteral("已经是第1题了！"),
                        QMessageBox::Yes | QMessageBox::No);
        // ApplyBoxLook gives the box an icon even though it was made with NoIcon, as the check
        // below shows.
        ApplyBoxLook(&box, true);
        box.show();
        QCoreApplication::processEvents();
        QVERIFY(!box.iconPixmap().isNull());
        const int caption = box.fontMetrics().horizontalAdvance(title);
        // The box must be at least 150 px wider than its title text; on failure the actual width
        // is printed.
        QVERIFY2(box.width() >= caption + 150, qPrintable(QString::number(box.width())));
        SaveForViewing(&box, QStringLiteral("box.png"));

        // The timed box is held to the same width rule for the same title.
        CMyMsgDlg timed;
        timed.m_nSeconds = 3;
        timed.m_strCaption = title;
        timed.m_strText = QStringLiteral("考卷已被篡改,将退出程序！");
        timed.show();
        QCoreApplication::processEvents();
        QVERIFY(timed.width() >= caption + 150);
        // Closed at once rather than left to count down.
        timed.reject();
    }
}

namespace {

// Every line of a label lies inside it, and no character of `text` is lost on
// the way (line breaks and blanks aside).
void CheckLabelHolds(const QLabel* label, const QWidget* box, const QString& text) {
    const QFontMetrics metrics(label->font());
    // contentsRect leaves out the label's margins, so each line is measured against the room the
    // text really has.
    const QRect room = label->contentsRect();
    // The text is split on '\n', so each line is measured on its own, including breaks the box may
    // have put in.
    const QStringList lines = label->text().split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        QVERIFY2(metrics.size(Qt::TextExpandTabs, line).width() <= room.width(),
                 qPrintable(QStringLiteral("%1 > %2: %3")
                                .arg(metrics.size(Qt::TextExpandTabs, line).width())
                                .arg(room.width())
                                .arg(line)));
    }
    // All lines must fit the height, allowing one leading and 1 px more: 3 lines at a spacing of
    // 20 need a height of at least 59 with no leading.
    QVERIFY2(metrics.lineSpacing() * lines.size() <= room.height() + metrics.leading() + 1,
             qPrintable(QStringLiteral("%1 lines in %2 px").arg(lines.size()).arg(room.height())));
    // The whole label lies inside the box, measured in the box's coordinates.
    QVERIFY(box->rect().contains(QRect(label->mapTo(box, QPoint(0, 0)), label->size())));
    // White space is removed from both texts before comparing, so inserted breaks do not count and
    // only lost visible characters make the check fail.
    const auto squeezed = [](QString all) {
        all.remove(QRegularExpression(QStringLiteral("\\s")));
        return all;
    };
    QCOMPARE(squeezed(label->text()), squeezed(text));
}

}  // namespace

void TestLook::boxesHoldTheirWholeText_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // A deep path with many characters and few break points, used inside the unreadable-file
    // message.
    const QString folder = QStringLiteral(
        "/home/kaoshi/单位培训资料/二〇二四年度安全生产知识考试/第三季度/导入文件备份/"
        "questions.xlsx");
    QTest::newRow("duplicate question")
        << kNoticeTitle << QStringLiteral("题目已存在，不能重复添加！");
    QTest::newRow("import report")
        << kNoticeTitle
        << QStringLiteral(
               "导入数据100000条，已删除37条重复数据！\n另有12行数据不完整，未导入。"
               "第3、17、254、1096、2048、4097、8191、16384、32768、65535、70001、"
               "99999行缺少题干、答案或选项。");
    QTest::newRow("unreadable file with its path")
        << kNoticeTitle << QStringLiteral("无法读取文件“%1”：文件已损坏或不完整。").arg(folder);
    // 150 letters with no break point, so the text has to be broken inside the word.
    QTest::newRow("path without any break")
        << kProgramTitle
        << QStringLiteral("本机没有安装word产品！试卷已保存为") +
               QStringLiteral("/tmp/").repeated(3) + QStringLiteral("A").repeated(150) +
               QStringLiteral(".docx");
    // The text carries "\r\n", which must be laid out without losing any visible character.
    QTest::newRow("multi-subject question")
        << kReminderTitle
        << QStringLiteral(
               "本试卷为多科试卷，是否继续添加下一个科目？\r\n选择“否”将删除已保存的"
               "各科目试卷段落，试卷不会保存。");
}

void TestLook::boxesHoldTheirWholeText() {
    QFETCH(QString, title);
    QFETCH(QString, text);
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Yes | QMessageBox::No);
    ApplyBoxLook(&box, true);
    box.show();
    QCoreApplication::processEvents();
    // Reaches the label QMessageBox makes for its text through that label's object name.
    const auto* label = Child<QLabel>(&box, "qt_msgbox_label");
    QVERIFY(label);
    CheckLabelHolds(label, &box, text);
    // Long text may not widen the box past the screen's available width.
    QVERIFY(box.width() <= box.screen()->availableGeometry().width());
    SaveForViewing(&box, QStringLiteral("box_%1.png").arg(QTest::currentDataTag()));

    CMyMsgDlg timed;
    timed.m_nSeconds = 3;
    timed.m_strCaption = title;
    timed.m_strText = text;
    timed.show();
    QCoreApplication::processEvents();
    // The timed box has its own message label, held to the same rules.
    CheckLabelHolds(Child<QLabel>(&timed, "messageLabel"), &timed, text);
    SaveForViewing(&timed, QStringLiteral("timed_%1.png").arg(QTest::currentDataTag()));
    timed.reject();
}

void TestLook::standardDialogsSpeakChinese() {
    // Without the Chinese translation file every check below would fail, so the test stops here
    // with a message saying so.
    QVERIFY2(InstallChineseTranslations(), "qtbase_zh_CN.qm is not installed");
    QFileDialog dialog(nullptr, QStringLiteral("导入"));
    // Qt's own dialog is used instead of a native one, so its labels and buttons exist as widgets
    // that can be read.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QStringList english = {QStringLiteral("Look in:"), QStringLiteral("File name:"),
                                 QStringLiteral("Save"),     QStringLiteral("Cancel"),
                                 QStringLiteral("&Save"),    QStringLiteral("&Cancel")};
    int texts = 0;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        // Labels are checked both with and without '&', since a translated mnemonic text must not
        // match an English one either way.
        QVERIFY2(!english.contains(label->text().remove(QLatin1Char('&'))) &&
                     !english.contains(label->text()),
                 qPrintable(label->text()));
        texts += label->text().isEmpty() ? 0 : 1;
    }
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        QVERIFY2(!english.contains(button->text()), qPrintable(button->text()));
    }
    // At least one label had text, so the loop really checked something.
    QVERIFY(texts > 0);
    // The catalogue is loaded for both the file dialog's texts and the platform theme's buttons.
    QVERIFY(QCoreApplication::translate("QFileDialog", "Look in:") != QStringLiteral("Look in:"));
    QVERIFY(QCoreApplication::translate("QPlatformTheme", "Cancel") != QStringLiteral("Cancel"));
}

void TestLook::workRunsOffTheScreensThread() {
    QDialog screen;
    screen.show();
    const Qt::HANDLE screenThread = QThread::currentThreadId();
    Qt::HANDLE workThread = nullptr;
    bool progressShown = false;
    bool screenStayed = false;
    int ticks = 0;
    QTimer tick;
    // Counts turns of the screen's event loop every 10 ms while the work runs.
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);
    // After the delay: the progress window is up, closing the screen is
    // refused while the work runs, and 取消 asks the work to stop.
    QTimer::singleShot(kProgressDelayMs + 200, [&] {
        auto* progress = screen.findChild<QProgressDialog*>();
        progressShown = progress && progress->isVisible();
        // Closing the screen is refused while the work runs, which the visibility check records.
        screen.close();
        screenStayed = screen.isVisible();
        if (progress) {
            if (auto* cancel = progress->findChild<QPushButton*>()) {
                QTest::mouseClick(cancel, Qt::LeftButton);
            }
        }
    });
    bool stopped = false;
    RunWithProgress(&screen, QStringLiteral("测试"), [&](const WorkProgress& progress) {
        workThread = QThread::currentThreadId();
        QElapsedTimer clock;
        clock.start();
        // The work keeps going for up to 10 s unless progress returns false, which it does once 取消
        // is pressed.
        while (clock.elapsed() < 10000) {
            if (!progress(QStringLiteral("正在工作……"), 1, 2)) {
                stopped = true;
                return;
            }
            QThread::msleep(5);
        }
    });
    QVERIFY(workThread && workThread != screenThread);
    QVERIFY(progressShown);
    QVERIFY(screenStayed);
    QVERIFY(stopped);
    // The screen's thread kept turning meanwhile.
    QVERIFY2(ticks > 20, qPrintable(QString::number(ticks)));
    // The progress window is gone once RunWithProgress returns, and the screen is still shown.
    QVERIFY(!screen.findChild<QProgressDialog*>());
    QVERIFY(screen.isVisible());

    // Work that may not be cancelled runs to its end; 取消 is not offered.
    bool ended = false;
    bool offered = true;
    QTimer::singleShot(kProgressDelayMs + 100, [&] {
        auto* progress = screen.findChild<QProgressDialog*>();
        offered = progress && progress->findChild<QPushButton*>();
        screen.close();
    });
    RunWithProgress(
        &screen, QStringLiteral("测试"),
        [&](const WorkProgress& progress) {
            // Sleeps past the delay so that the progress window does appear.
            QThread::msleep(kProgressDelayMs + 300);
            // Without a cancel button, progress reports true and the work runs to its end.
            ended = progress(QString(), 0, 0);
        },
        false);
    QVERIFY(ended);
    QVERIFY(!offered);
    QVERIFY(screen.isVisible());
}

void TestLook::quickWorkShowsNoProgress() {
    QDialog screen;
    screen.show();
    bool sawProgress = false;
    // 20 ms of work is expected to end before the progress delay, so no window appears and no busy
    // cursor is left set.
    RunWithProgress(&screen, QStringLiteral("测试"),
                    [&](const WorkProgress&) { QThread::msleep(20); });
    sawProgress = screen.findChild<QProgressDialog*>() != nullptr;
    QVERIFY(!sawProgress);
    QVERIFY(!QApplication::overrideCursor());
}

void TestLook::viewerBesideTheExam_data() {
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("exam");
    QTest::addColumn<QSize>("viewer");
    QTest::addColumn<QPoint>("place");
    // The exam window (894 × 678 and its frame) centred on the screen.
    const QRect small(0, 0, 1366, 738);  // 1366 × 768 less a panel
    const QRect large(0, 0, 1920, 1050);
    const QRect examOnSmall(236, 30, 900, 706);
    const QRect examOnLarge(510, 172, 900, 706);
    // The exam spans 510 to 1409, so the viewer goes 8 px to its right at 1418 and takes the
    // exam's top.
    QTest::newRow("room at the right")
        << large << examOnLarge << QSize(400, 300) << QPoint(1418, 172);
    // 1136 + 8 = 1144, and 1144 + 200 still fits within 1366.
    QTest::newRow("a narrow picture fits beside on 1366")
        << small << examOnSmall << QSize(200, 150) << QPoint(1144, 30);
    // 1144 + 400 passes 1366 and 236 − 8 − 400 is below 0, so the viewer sits at the right edge:
    // 1366 − 400 = 966.
    QTest::newRow("no room beside: the screen's right edge")
        << small << examOnSmall << QSize(400, 300) << QPoint(966, 30);
    // The right side has no room, so the viewer goes left of the exam: 1000 − 8 − 400 = 592.
    QTest::newRow("room only at the left")
        << large << QRect(1000, 100, 900, 706) << QSize(400, 300) << QPoint(592, 100);
    // Starting at 30 the 730 px would end past 738, so it moves up to 738 − 730 = 8.
    QTest::newRow("a tall picture stays on the screen")
        << small << examOnSmall << QSize(120, 730) << QPoint(1144, 8);
}

void TestLook::viewerBesideTheExam() {
    QFETCH(QRect, screen);
    QFETCH(QRect, exam);
    QFETCH(QSize, viewer);
    QFETCH(QPoint, place);
    QCOMPARE(PlaceBesideWindow(exam, viewer, screen), place);
    const QRect placed(place, viewer);
    // Whatever the case, the viewer stays wholly on the screen.
    QVERIFY(screen.contains(placed));
    // Beside the window, or when there is no room, at the screen's right edge.
    if (placed.intersects(exam)) {
        QCOMPARE(placed.right(), screen.right());
    }
}

void TestLook::everyPictureIsCompiledIn() {
    // Each resource number paired with the size in pixels its picture must have.
    const struct {
        int number;
        QSize size;
    } pictures[] = {{161, {800, 600}}, {159, {180, 30}},  {154, {120, 40}},  {155, {100, 50}},
                    {234, {56, 30}},   {162, {100, 100}}, {185, {400, 266}}, {182, {30, 15}},
                    {167, {30, 15}},   {168, {30, 15}},   {232, {656, 928}}, {233, {130, 78}},
                    {209, {32, 16}},   {227, {16, 16}},   {228, {16, 16}}};
    for (const auto& picture : pictures) {
        QImage image;
        QVERIFY2(LoadPngResource(picture.number, QStringLiteral("PNG"), &image),
                 qPrintable(QString::number(picture.number)));
        QCOMPARE(image.size(), picture.size);
    }
    QImage bitmap;
    // Number 161 also loads when asked for as the BITMAP type.
    QVERIFY(LoadPngResource(161, QStringLiteral("BITMAP"), &bitmap));
}

void TestLook::missingPictureDrawsNothing() {
    QImage image(4, 4, QImage::Format_ARGB32);
    QVERIFY(!LoadPngResource(999, QStringLiteral("PNG"), &image));
    // A failed load leaves the image null even though it held a 4 × 4 picture before.
    QVERIFY(image.isNull());
    QVERIFY(!LoadPngResource(161, QStringLiteral("ICON"), &image));

    QImage canvas(50, 50, QImage::Format_ARGB32);
    canvas.fill(Qt::red);
    const QImage before = canvas;
    {
        QPainter painter(&canvas);
        PaintPicture(painter, 999, QPoint(0, 0));
        PaintPicture(painter, 999, QRect(0, 0, 50, 50));
    }
    // Painting a missing picture, at a point or into a rectangle, leaves the red canvas unchanged.
    QCOMPARE(canvas, before);
}

void TestLook::boxCountsDownAndCloses() {
    CMyMsgDlg box;
    box.m_nSeconds = 4;
    box.m_strText = QStringLiteral("数据库已被篡改,将退出程序！");
    box.m_strCaption = QStringLiteral("Kelvo提示");
    box.open();
    QCOMPARE(box.windowTitle(), QStringLiteral("Kelvo提示"));
    QCOMPARE(Child<QLabel>(&box, "messageLabel")->text(), box.m_strText);
    QLabel* seconds = Child<QLabel>(&box, "secondsLabel");
    // The seconds stay blank until the first tick.
    QVERIFY(seconds->text().isEmpty());
    QVERIFY(box.Timer()->isActive());
    QCOMPARE(box.Timer()->interval(), 1000);

    QStringList shown;
    // Each tick counts down one second and shows it as two digits, 4 ticks giving "03" to "00".
    for (int tick = 0; tick < 4; ++tick) {
        QVERIFY(box.isVisible());
        box.OnTimer();
        shown << seconds->text();
    }
    QCOMPARE(shown, (QStringList{"03", "02", "01", "00"}));
    // The fourth tick closes the box as accepted and stops its timer.
    QVERIFY(!box.isVisible());
    QCOMPARE(box.result(), int(QDialog::Accepted));
    QVERIFY(!box.Timer()->isActive());
}

void TestLook::boxClosesByItselfInItsOwnLoop() {
    CMyMsgDlg box;
    box.m_nSeconds = 4;
    box.m_strText = QStringLiteral("即将关闭");
    // The interval is shortened so the test ends quickly; exec returns once the countdown ends.
    box.Timer()->setInterval(5);  // the real box ticks once a second
    QStringList shown;
    QLabel* seconds = Child<QLabel>(&box, "secondsLabel");
    // Connected after the box's own handler, so it reads the text that each tick has just set.
    connect(box.Timer(), &QTimer::timeout, &box, [&] { shown << seconds->text(); });
    QCOMPARE(box.exec(), int(QDialog::Accepted));
    QCOMPARE(shown, (QStringList{"03", "02", "01", "00"}));
}

void TestLook::okClosesTheBoxAtOnce() {
    CMyMsgDlg box;
    box.m_nSeconds = 6;
    box.m_strText = QStringLiteral("提示");
    box.open();
    QVERIFY(box.Timer()->isActive());
    // OK accepts at once, before any tick, and stops the timer; the seconds label is still blank.
    Click(&box, "okButton");
    QVERIFY(!box.isVisible());
    QCOMPARE(box.result(), int(QDialog::Accepted));
    QVERIFY(!box.Timer()->isActive());
    QVERIFY(Child<QLabel>(&box, "secondsLabel")->text().isEmpty());
}

void TestLook::timedMessageGoesThroughTheSeam() {
    ScopedScriptedSeam seam;
    // The call goes to the seam, which records the kind, text, title and seconds instead of
    // showing a box.
    ShowTimedMessage(QStringLiteral("考试时间到"), QStringLiteral("Kelvo提示"), 6);
    QCOMPARE(seam->shown.size(), size_t(1));
    QCOMPARE(seam->Last()->kind, ScriptedSeam::Kind::Timed);
    QCOMPARE(seam->Last()->text, QStringLiteral("考试时间到"));
    QCOMPARE(seam->Last()->title, QStringLiteral("Kelvo提示"));
    QCOMPARE(seam->Last()->seconds, 6);
}

void TestLook::viewerPlacement_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("caption");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("400x300 on 1280x1024")
        << QSize(400, 300) << QSize(1280, 1024) << 23 << 8 << QRect(293, 241, 404, 327);
    // As the rows work out, left = (screen − picture width) / 3 and top = (screen − picture
    // height) / 3, cut to whole pixels; the width adds half the frame and the height adds the
    // caption and half the frame: 400 × 300 on 1280 × 1024 gives 293, 241, 404 and 300 + 23 + 4 =
    // 327.
    QTest::newRow("odd sizes round down")
        << QSize(101, 51) << QSize(1366, 768) << 20 << 5 << QRect(421, 239, 103, 73);
    // (1280 − 1600) / 3 = −106.67 becomes −106, so a picture wider than the screen starts left of
    // it.
    QTest::newRow("wider than the screen")
        << QSize(1600, 300) << QSize(1280, 1024) << 23 << 8 << QRect(-106, 241, 1604, 327);
    QTest::newRow("taller than the screen")
        << QSize(400, 1300) << QSize(1280, 1024) << 23 << 8 << QRect(293, -92, 404, 1327);
}

void TestLook::viewerPlacement() {
    QFETCH(QSize, picture);
    QFETCH(QSize, screen);
    QFETCH(int, caption);
    QFETCH(int, frame);
    QFETCH(QRect, expected);
    QCOMPARE(ShowMapPlacement(picture, screen, caption, frame, frame), expected);
}

void TestLook::viewerShowsThePictureAndItsCloseBoxOnlyHides() {
    QTemporaryDir folder;
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(QColor(10, 120, 200));
    const QString path = folder.filePath(QStringLiteral("7.bmp"));
    QVERIFY(picture.save(path, "BMP"));

    QWidget opener;
    // Parented to the opener, which deletes it; the QPointer shows whether close deleted it.
    QPointer<CShowMap> viewer = new CShowMap(&opener);  // owned by the opener
    viewer->m_strPicturePath = path;
    viewer->Open();
    QVERIFY(viewer->isVisible());
    QVERIFY(!viewer->isModal());
    QCOMPARE(viewer->windowTitle(), QStringLiteral("考题图片"));
    QCOMPARE(viewer->Placement().width() >= 120, true);
    const QImage shot = viewer->grab().toImage();
    // The grab shows the picture's colour at both corners, from 0,0 to 119,79, so the picture is
    // drawn whole from the top-left corner.
    QCOMPARE(shot.pixelColor(0, 0), QColor(10, 120, 200));
    QCOMPARE(shot.pixelColor(119, 79), QColor(10, 120, 200));

    viewer->close();
    // Close only hides the viewer: the pointer is still set.
    QVERIFY(viewer);
    QVERIFY(!viewer->isVisible());
}

void TestLook::listLook() {
    QTableWidget list;
    list.setColumnCount(3);
    // Column 0 becomes the check column of this list.
    ApplyListLook(&list, 0);
    QCOMPARE(list.selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(list.showGrid());
    QVERIFY(!list.verticalHeader()->isVisible());
    QCOMPARE(list.editTriggers(), QAbstractItemView::NoEditTriggers);

    QCOMPARE(AppendListRow(&list, {"1", "张三", "财务部"}, 0), 0);
    // Without the last argument the look's check column is still used; each call returns the index
    // of the new row.
    QCOMPARE(AppendListRow(&list, {"2", "李四"}), 1);  // the look's check column
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(list.item(0, 1)->text(), QStringLiteral("张三"));
    // A row given fewer texts than columns gets empty cells.
    QCOMPARE(list.item(1, 2)->text(), QString());
    QCOMPARE(list.item(0, 1)->textAlignment(), int(Qt::AlignCenter));
    QVERIFY(!IsRowChecked(&list, 0, 0));
    SetRowChecked(&list, 1, true, 0);
    QVERIFY(IsRowChecked(&list, 1, 0));
    QVERIFY(!IsRowChecked(&list, 0, 0));
    // A row past the end reads as unchecked.
    QVERIFY(!IsRowChecked(&list, 5, 0));
    QVERIFY(list.item(1, 0)->flags() & Qt::ItemIsUserCheckable);
    QVERIFY(!(list.item(1, 1)->flags() & Qt::ItemIsUserCheckable));

    QTableWidget plain;
    // Without a check column nothing in the list is made checkable.
    ApplyListLook(&plain);
    AppendListRow(&plain, {"1", "张三"});
    QVERIFY(!(plain.item(0, 0)->flags() & Qt::ItemIsUserCheckable));

    // Clicking the check box ticks the row, as a user would.
    list.resize(400, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const QRect cell = list.visualItemRect(list.item(0, 0));
    // Clicking 10 px into the cell hits the check box at its left.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      QPoint(cell.left() + 10, cell.center().y()));
    QVERIFY(IsRowChecked(&list, 0, 0));
}

void TestLook::readEditHidesWhenThePointerLeaves() {
    QWidget host;
    host.resize(300, 200);
    auto* edit = new CReadEdit(&host);  // owned by the host
    edit->setGeometry(10, 10, 200, 100);
    edit->setPlainText(QStringLiteral("一道很长的题目文字"));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QVERIFY(edit->isVisible());
    // The edit is read-only, so the tests can only show and hide the text.
    QVERIFY(edit->isReadOnly());

    QTest::mouseMove(edit->viewport(), QPoint(20, 20));
    QTest::mouseMove(edit->viewport(), QPoint(60, 40));
    // Moves inside the edit leave it shown.
    QVERIFY(edit->isVisible());

    QEvent leave(QEvent::Leave);
    // A Leave event sent straight to the edit hides it, without moving a real pointer.
    QCoreApplication::sendEvent(edit, &leave);
    QVERIFY(!edit->isVisible());
}

QTEST_MAIN(TestLook)
#include "test_look.moc"

// The printed paper as PDF: the same content as the document, options in two
// aligned columns, the answer key at the top of a page of its own.

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>
#include <set>

#include "papers/paper_pdf.h"
#include "papers/paper_sections.h"
#include "records/vocabulary.h"

namespace {

// Builds the paper, lays it out for a 600 dpi A4 PDF writer and checks the text document's
// content, its two aligned option columns and a final page that starts with the answer key. It
// also paints each page through a paint device that only records the drawn text items, so each
// question line can be counted once across pages, and it checks that a long stem never wraps
// inside its answer bracket. The other tests write a real file and check its PDF header, trailer
// and page objects, or write to a path whose folder is missing and expect an error naming the path
// with nothing left in the folder. SamplePaper supplies the content for every test, varying option
// widths and answers by question index.
PrintedPaper SamplePaper(int singles) {
    PrintedPaper paper;
    paper.title = QStringLiteral("期末安全考试");
    paper.examineeLine = kExamineeLine;
    paper.note = PaperNote(100, QStringLiteral("60"), QStringLiteral("72"));
    std::vector<PrintQuestion> single;
    for (int i = 0; i < singles; ++i) {
        // Option A ranges from 1 to 21 characters (i % 21 + 1), so the first column's width
        // changes from line to line while the second column must not move.
        const QString a = QString(i % 21 + 1, QChar(u'甲'));
        single.push_back(
            {QStringLiteral("第%1题的题干").arg(i + 1),
             QString(QChar(u'A' + i % 4)),
             {a, QStringLiteral("乙"), QStringLiteral("English"), QStringLiteral("丁")},
             2});
    }
    paper.sections[0] = MakeTypeSection(kSingleChoice, single);
    // One true/false question worth 4 points; sections[2] stays default-constructed here.
    paper.sections[1] =
        MakeTypeSection(kTrueFalse, {{QStringLiteral("判断的题干"), QStringLiteral("B"), {}, 4}});
    return paper;
}

// Records the texts a painter draws, nothing else.
class TextRecorder : public QPaintDevice {
public:
    // Only a pointer is kept, so the measured device must outlive the recorder.
    explicit TextRecorder(const QPaintDevice* like) : m_like(like) {}
    // paintEngine is const in QPaintDevice, hence the mutable engine.
    QPaintEngine* paintEngine() const override { return &m_engine; }
    QStringList Texts() const { return m_engine.texts; }

protected:
    // Answering with the PDF writer's size and resolutions makes fonts and layout on this device
    // match what the writer would produce.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
                return m_like->width();
            case PdmHeight:
                return m_like->height();
            case PdmWidthMM:
                return m_like->widthMM();
            case PdmHeightMM:
                return m_like->heightMM();
            case PdmDpiX:
                return m_like->logicalDpiX();
            case PdmDpiY:
                return m_like->logicalDpiY();
            case PdmPhysicalDpiX:
                return m_like->physicalDpiX();
            case PdmPhysicalDpiY:
                return m_like->physicalDpiY();
            case PdmDevicePixelRatioScaled:
                return int(devicePixelRatioFScale());
            default:
                return QPaintDevice::metric(metric);
        }
    }

private:
    struct Engine : QPaintEngine {
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        void drawLines(const QLineF*, int) override {}
        void drawRects(const QRectF*, int) override {}
        // Only text items are recorded; pixmaps, paths, lines and rects are dropped.
        void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
        Type type() const override { return QPaintEngine::User; }
        QStringList texts;
    };
    const QPaintDevice* m_like;
    mutable Engine m_engine;
};

}  // namespace

class TestPaperPdf : public QObject {
    Q_OBJECT

private slots:
    void layout();
    void everyLineOnOnePage();
    void writesAFile();
    void unwritablePath();
};

void TestPaperPdf::layout() {
    QTemporaryDir dir;
    QPdfWriter writer(dir.filePath(QStringLiteral("probe.pdf")));
    // The same resolution and page size are used in everyLineOnOnePage.
    writer.setResolution(600);
    writer.setPageSize(QPageSize(QPageSize::A4));
    const PrintedPaper paper = SamplePaper(40);
    const std::unique_ptr<QTextDocument> document = LayOutPaper(paper, &writer);

    const QString text = document->toRawText();
    // The examinee line is looked for with its line breaks removed; the stem of question 40 ends
    // in a bracket of four no-break spaces.
    for (const QString& part : {paper.title, QString(kExamineeLine).remove(QLatin1Char('\n')),
                                paper.note, QStringLiteral("一、") + paper.sections[0].header,
                                QStringLiteral("二、") + paper.sections[1].header,
                                QStringLiteral("40、第40题的题干（\u00A0\u00A0\u00A0\u00A0）"),
                                QStringLiteral("A、正确\tB、错误"), kAnswerKeyTitle,
                                QStringLiteral("题号"), QStringLiteral("二、判断题")}) {
        QVERIFY2(text.contains(part), qPrintable(part));
    }
    // A stem directly followed by an answer letter would mean answers were printed in the question
    // part.
    QVERIFY(!text.contains(QStringLiteral("）A\n")));

    // B and D start at one x for every option line, whatever A and C hold.
    std::set<int> secondColumn;
    QTextBlock keyTitle;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // lastIndexOf finds the tab before the second option on the line; a tab at index 0 is
        // skipped.
        const qsizetype tab = block.text().lastIndexOf(QLatin1Char('\t'));
        if (tab > 0) {
            // Both options on one line, the second well into it.
            QCOMPARE(block.layout()->lineCount(), 1);
            const QTextLine line = block.layout()->lineAt(0);
            // cursorToX of the character after the tab gives where the second option starts within
            // the block.
            const double x = line.cursorToX(int(tab) + 1);
            QVERIFY2(x > document->pageSize().width() * 0.4, qPrintable(block.text()));
            // Adding the block's own x turns that into a document position; rounding lets layout
            // noise below a pixel count as one x.
            secondColumn.insert(
                qRound(x + document->documentLayout()->blockBoundingRect(block).x()));
        }
        if (block.text() == kAnswerKeyTitle) {
            keyTitle = block;
        }
    }
    // Exactly one x across every two-option line means B and D are aligned no matter how long A
    // and C are.
    QCOMPARE(secondColumn.size(), size_t(1));

    // The answer key starts a page of its own, after the questions' pages.
    QVERIFY(keyTitle.isValid());
    const double pageHeight = document->pageSize().height();
    const double top = document->documentLayout()->blockBoundingRect(keyTitle).top();
    // Dividing the top by the page height gives the page index, which must be at least 1 so the
    // key does not share page 0.
    const int page = int(top / pageHeight);
    QVERIFY(page >= 1);
    // Within 5% of the page top counts as starting the page.
    QVERIFY2(top - page * pageHeight < pageHeight * 0.05, qPrintable(QString::number(top)));
    // Page count of page + 1 means the key's page is the document's last.
    QCOMPARE(document->pageCount(), page + 1);
}

void TestPaperPdf::everyLineOnOnePage() {
    QTemporaryDir dir;
    QPdfWriter writer(dir.filePath(QStringLiteral("probe.pdf")));
    writer.setResolution(600);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // Ninety single-choice questions are enough to spill over at least three pages.
    PrintedPaper paper = SamplePaper(90);
    // A stem long enough to wrap, ending in the answer bracket.
    paper.sections[2] = MakeTypeSection(
        kMultipleChoice,
        {{QStringLiteral("很长的多选题题干").repeated(12),
          QStringLiteral("AB"),
          {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("丁")},
          3}});
    const std::unique_ptr<QTextDocument> document = LayOutPaper(paper, &writer);
    const int pages = document->pageCount();
    QVERIFY(pages >= 3);
    QMap<QString, int> drawn;
    for (int page = 0; page < pages; ++page) {
        // A new recorder per page, so the texts of one page never mix with another's.
        TextRecorder recorder(&writer);
        QPainter painter(&recorder);
        PaintPaperPage(painter, *document, page, 100);
        painter.end();
        for (const QString& text : recorder.Texts()) {
            // The regex is built once; it matches a question's number and stem prefix, which only
            // stems produce.
            static const QRegularExpression question(QStringLiteral("^\\d+、第\\d+题的题干"));
            const QRegularExpressionMatch match = question.match(text);
            if (match.hasMatch()) {
                ++drawn[match.captured()];
            }
        }
    }
    // Exactly 90 distinct stems, each seen once, so no line was dropped or drawn on two pages.
    QCOMPARE(drawn.size(), 90);
    for (auto it = drawn.cbegin(); it != drawn.cend(); ++it) {
        QVERIFY2(it.value() == 1,
                 qPrintable(QStringLiteral("%1 drawn %2 times").arg(it.key()).arg(it.value())));
    }
    // The long stem wraps, but never inside its bracket.
    bool wrapped = false;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (!block.text().startsWith(QStringLiteral("1、很长的"))) {
            continue;
        }
        QTextLayout* layout = block.layout();
        wrapped = layout->lineCount() > 1;
        // Every line but the last must lack the opening bracket, which keeps the whole bracket on
        // the final line.
        for (int i = 0; i + 1 < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const QString shown = block.text().mid(line.textStart(), line.textLength());
            QVERIFY2(!shown.contains(QStringLiteral("（")), qPrintable(shown));
        }
    }
    QVERIFY(wrapped);
}

void TestPaperPdf::writesAFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("paper.pdf"));
    QString error;
    QVERIFY2(WritePaperPdf(SamplePaper(40), path, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A complete PDF starts with its header and ends with the end-of-file marker.
    QVERIFY(bytes.startsWith("%PDF-"));
    QVERIFY(bytes.trimmed().endsWith("%%EOF"));
    // Four spellings catch a page object whatever follows the name, while "/Pages" is not counted
    // because "s" follows.
    const qsizetype pages = bytes.count("/Type /Page\n") + bytes.count("/Type /Page ") +
                            bytes.count("/Type /Page/") + bytes.count("/Type /Page>");
    QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
    // When this environment variable names a folder, a copy of the output is kept there.
    const QString keep = qEnvironmentVariable("KELVO_DOCUMENT_DIR");
    if (!keep.isEmpty()) {
        QFile::copy(path, keep + QStringLiteral("/sample-paper.pdf"));
    }
}

void TestPaperPdf::unwritablePath() {
    QTemporaryDir dir;
    // The parent folder does not exist, so the write has to fail.
    const QString path = dir.filePath(QStringLiteral("no-such-folder/paper.pdf"));
    QString error;
    QVERIFY(!WritePaperPdf(SamplePaper(3), path, &error));
    // The error has to name the path in the platform's native separators.
    QVERIFY(error.contains(QDir::toNativeSeparators(path)));
    QVERIFY(!QFileInfo::exists(path));
    // Nothing may be created in the temporary folder, neither the missing folder nor a partial
    // file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

QTEST_MAIN(TestPaperPdf)
#include "test_paper_pdf.moc"

// The document writer over the installed template and over small templates
// made here: bookmark texts with their formatting, the answer key, the package
// left intact, and templates that cannot be filled.

#include <zip.h>

#include <QtTest>
#include <algorithm>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <string>

#include "papers/paper_print.h"
#include "papers/paper_sections.h"
#include "papers/word_document.h"
#include "records/vocabulary.h"
#include "temp_installation.h"

namespace {

using Package = std::map<std::string, QByteArray>;

// Every entry of a zip archive; empty when it cannot be read.
Package ReadZip(const QString& path) {
    Package package;
    int code = 0;
    // A null archive returns the empty map, so an unreadable file looks like a package with no
    // parts; packageStaysWellFormed relies on this when it checks that the output is not empty.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive) {
        return package;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        QByteArray data(static_cast<qsizetype>(stat.size), '\0');
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        const zip_int64_t read = file ? zip_fread(file, data.data(), stat.size) : -1;
        if (file) {
            zip_fclose(file);
        }
        if (read == static_cast<zip_int64_t>(stat.size)) {
            package[stat.name] = data;
        }
    }
    // The archive was opened read-only, so it is closed with zip_discard and nothing is written
    // back.
    zip_discard(archive);
    return package;
}

// Builds a fresh archive at path, truncating any file already there, with one entry per map key in
// the map's sorted key order. It returns false if the archive cannot be opened, if any entry
// cannot be added, or if the final close fails.
bool WriteZip(const QString& path, const Package& package) {
    int code = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        return false;
    }
    for (const auto& [name, data] : package) {
        // The source borrows the QByteArray bytes without taking ownership, and libzip reads them
        // only at zip_close. The caller's package must therefore stay alive until this function
        // returns, which the const reference ensures.
        zip_source_t* source =
            zip_source_buffer(archive, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
        if (zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            // When the add fails, the source has not been taken by the archive, so it is freed
            // here. The archive is then discarded so no half-built file is written.
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    // libzip writes the entries to disk only on zip_close, so its result decides whether the whole
    // package was stored.
    return zip_close(archive) == 0;
}

// parse_ws_pcdata_single keeps a text node that is only whitespace when it is an element's sole
// child. A w:t holding just a space therefore still reads as a space instead of vanishing.
bool Parse(pugi::xml_document* xml, const QByteArray& bytes) {
    return bool(xml->load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()),
                                 pugi::parse_default | pugi::parse_ws_pcdata_single));
}

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// The nodes of the body in document order.
std::vector<pugi::xml_node> InOrder(pugi::xml_node body) {
    std::vector<pugi::xml_node> nodes;
    // traverse calls for_each on every descendant of body, depth first in document order, but not
    // on body itself; returning true keeps the walk going.
    struct Walker : pugi::xml_tree_walker {
        std::vector<pugi::xml_node>* nodes;
        bool for_each(pugi::xml_node& node) override {
            nodes->push_back(node);
            return true;
        }
    } walker;
    walker.nodes = &nodes;
    body.traverse(walker);
    return nodes;
}

// What a bookmark holds: its text (paragraph ends as line feeds) and the
// paragraphs and runs it touches.
struct BookmarkContent {
    // A line feed is added for each w:p met after the start marker, and w:tab elements add
    // nothing, so tabs never appear here.
    QString text;
    // The first entry is the start marker's parent, which is the body itself when the marker sits
    // between paragraphs rather than inside one.
    std::vector<pugi::xml_node> paragraphs;
    // Holds every w:r reached before the matching end marker, including runs whose text lies
    // partly outside the visible bookmark range in the same paragraph.
    std::vector<pugi::xml_node> runs;
};

// Scans the body in document order, starts collecting at the w:bookmarkStart with the given name,
// and stops at the w:bookmarkEnd carrying the same w:id. For example, a start inside a paragraph
// with run 一, followed by a second paragraph with run 二 and then the end, gives text "一\n二", two
// paragraphs and two runs. If the name is absent, the result is empty.
BookmarkContent Bookmark(pugi::xml_node body, const QString& name) {
    BookmarkContent content;
    std::string id;
    bool inside = false;
    pugi::xml_node lastParagraph;
    for (pugi::xml_node node : InOrder(body)) {
        const std::string element = node.name();
        if (element == "w:bookmarkStart" && Utf8(node.attribute("w:name").value()) == name) {
            inside = true;
            // The end is matched by this id rather than by name, because w:bookmarkEnd carries no
            // name. Ends belonging to other, nested bookmarks are passed over.
            id = node.attribute("w:id").value();
            lastParagraph = node.parent();
            content.paragraphs.push_back(lastParagraph);
        } else if (inside && element == "w:bookmarkEnd" && node.attribute("w:id").value() == id) {
            // Only the first bookmark with this name is read, since the scan stops at its end.
            break;
        } else if (inside && element == "w:p") {
            // The line feed comes before any of the new paragraph's text, so paragraph breaks
            // become separators between lines.
            content.text += QLatin1Char('\n');
            content.paragraphs.push_back(node);
        } else if (inside && element == "w:r") {
            content.runs.push_back(node);
        } else if (inside && element == "w:t") {
            // Only w:t contributes text, which is why filledTemplate removes tabs from the
            // expected question text before comparing.
            content.text += Utf8(node.text().get());
        }
    }
    return content;
}

// The texts of the paragraphs outside every bookmark, with their place.
QStringList TextsOutsideBookmarks(pugi::xml_node body) {
    QStringList texts;
    // open counts starts minus ends across all bookmark names, so nested or adjacent bookmarks
    // balance out. Text is recorded only while no bookmark at all is open.
    int open = 0;
    for (pugi::xml_node node : InOrder(body)) {
        const std::string element = node.name();
        if (element == "w:bookmarkStart") {
            ++open;
        } else if (element == "w:bookmarkEnd") {
            --open;
        } else if (element == "w:t" && open == 0) {
            // Each w:t is its own entry, so a paragraph split over several runs gives several
            // entries, not one.
            texts << Utf8(node.text().get());
        }
    }
    return texts;
}

QString ParagraphAlignmentOf(pugi::xml_node paragraph) {
    // Missing w:pPr or w:jc yields pugixml's empty nodes, so a paragraph without explicit
    // alignment reads as an empty string.
    return Utf8(paragraph.child("w:pPr").child("w:jc").attribute("w:val").value());
}

PrintedPaper SamplePaper() {
    // The title mixes <, & and >, so the document writer has to escape them for the title to read
    // back unchanged in mark1.
    PrintedPaper paper;
    paper.title = QStringLiteral("2030年安全知识考试 <A&B>");
    paper.examineeLine = kExamineeLine;
    paper.note = PaperNote(100, QStringLiteral("60"), QStringLiteral("72"));
    std::vector<PrintQuestion> single;
    for (int i = 0; i < 12; ++i) {
        // The answer cycles through A to D by index: question 1 gets A, question 4 gets D, and
        // question 5 gets A again.
        single.push_back({QStringLiteral("单选第%1题").arg(i + 1),
                          QString(QChar(u'A' + i % 4)),
                          {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"),
                           QStringLiteral("丁")},
                          5});
    }
    // Long stems that wrap in the word processor: one with an answer bracket
    // of its own, one that gets the paper's, at a line's end.
    for (const QString& stem : {QStringLiteral("在下列关于安全生产责任制的说法中，").repeated(3) +
                                    QStringLiteral("正确的是（　）。"),
                                QStringLiteral("在下列关于安全生产责任制的说法中，").repeated(3) +
                                    QStringLiteral("正确的是哪一项内容")}) {
        single.push_back({stem,
                          QStringLiteral("B"),
                          {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"),
                           QStringLiteral("丁")},
                          5});
    }
    // Sections 0 and 2 are filled and section 1 keeps its default. The answer key loop in
    // filledTemplate walks all sections, so an empty one must add nothing.
    paper.sections[0] = MakeTypeSection(kSingleChoice, single);
    // The multiple-choice stem holds a tab, which filledTemplate expects to find as a w:tab
    // element inside a question run.
    paper.sections[2] = MakeTypeSection(
        kMultipleChoice,
        {{QStringLiteral("多选\t题"),
          QStringLiteral("ACD"),
          {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("丁")},
          40}});
    return paper;
}

const char* const kDocumentHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:body>";
// The tail ends the body with w:sectPr so that, as in a real document, page settings are the
// body's last child after any inserted paragraphs.
const char* const kDocumentTail =
    "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr>"
    "</w:body></w:document>";

// A minimal package whose body is the given paragraphs.
Package SmallTemplate(const QString& body) {
    // Holds just the three parts a word-processing package needs here: content types, the package
    // relationship pointing at word/document.xml, and the document itself built from the given
    // body.
    Package package;
    package["[Content_Types].xml"] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
    package["_rels/.rels"] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>";
    package["word/document.xml"] =
        QByteArray(kDocumentHead) + body.toUtf8() + QByteArray(kDocumentTail);
    return package;
}

// %1 is used twice so the start and end markers share one id. arg(name, inside) fills %2 and %3 in
// a single pass, so a % inside the run XML is not treated as a placeholder.
QString Marked(int id, const QString& name, const QString& inside) {
    return QStringLiteral(
               "<w:bookmarkStart w:id=\"%1\" w:name=\"%2\"/>%3<w:bookmarkEnd w:id=\"%1\"/>")
        .arg(id)
        .arg(name, inside);
}

// xml:space="preserve" keeps leading and trailing spaces of the text. w:rPr is emitted only when
// properties are given, so Run(x) yields a run with no formatting.
QString Run(const QString& text, const QString& properties = QString()) {
    return QStringLiteral("<w:r>%1<w:t xml:space=\"preserve\">%2</w:t></w:r>")
        .arg(properties.isEmpty() ? QString() : QStringLiteral("<w:rPr>%1</w:rPr>").arg(properties),
             text);
}

// Gives four paragraphs, each holding one bookmark named mark1 to mark4 with ids 1 to 4 around a
// placeholder run. unusableTemplates damages this template, for example by removing the end with
// id 3.
QString AllFourBookmarks() {
    QString body;
    for (int i = 1; i <= 4; ++i) {
        body += QStringLiteral("<w:p>") +
                Marked(i, QStringLiteral("mark%1").arg(i), Run(QStringLiteral("占位"))) +
                QStringLiteral("</w:p>");
    }
    return body;
}

}  // namespace

// QtTest runs initTestCase once before the other slots. It writes m_output, which filledTemplate
// and packageStaysWellFormed only read, while the data-driven slots build their own small
// templates.
class TestWordDocument : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void filledTemplate();
    void packageStaysWellFormed();
    void bookmarkPlacements_data();
    void bookmarkPlacements();
    void unusableTemplates_data();
    void unusableTemplates();

private:
    // All files the tests write go into this installation's folder, so they disappear with it.
    std::unique_ptr<TempInstallation> m_installation;
    QString m_template;
    QString m_output;
};

void TestWordDocument::initTestCase() {
    m_installation = std::make_unique<TempInstallation>();
    QVERIFY(m_installation->IsValid());
    // The installation carries the template; the program finds it in the
    // working folder.
    m_template = FindWordTemplate();
    QCOMPARE(m_template, m_installation->FilePath(kWordTemplateName));
    // An empty message from CheckWordTemplate means the installed template has every bookmark in
    // kPaperBookmarks; the failure cases in unusableTemplates expect a non-empty one.
    QCOMPARE(CheckWordTemplate(m_template, kPaperBookmarks), QString());
    m_output = m_installation->FilePath(QStringLiteral("paper.docx"));
    QString error;
    // The sample paper is written once here, and both checks on the real template read that single
    // output.
    QVERIFY2(WritePaperDocument(SamplePaper(), m_template, m_output, &error), qPrintable(error));
    // Setting KELVO_DOCUMENT_DIR keeps a copy of the filled paper for viewing by hand. QFile::copy
    // does not overwrite, so an older copy there stays as it was.
    const QString keep = qEnvironmentVariable("KELVO_DOCUMENT_DIR");
    if (!keep.isEmpty()) {
        QFile::copy(m_output, keep + QStringLiteral("/sample-paper.docx"));
    }
}

void TestWordDocument::filledTemplate() {
    const Package before = ReadZip(m_template);
    const Package after = ReadZip(m_output);
    pugi::xml_document original;
    pugi::xml_document filled;
    QVERIFY(Parse(&original, before.at("word/document.xml")));
    QVERIFY(Parse(&filled, after.at("word/document.xml")));
    const pugi::xml_node body = filled.child("w:document").child("w:body");
    const PrintedPaper paper = SamplePaper();

    // mark1: the title, 20 pt bold, centred.
    const BookmarkContent title = Bookmark(body, QStringLiteral("mark1"));
    QCOMPARE(title.text, paper.title);
    // sz is in half points, so the expected 40 is the 20 pt title size. One run means the whole
    // title is written with a single formatting.
    QCOMPARE(title.runs.size(), size_t(1));
    const pugi::xml_node titleFont = title.runs[0].child("w:rPr");
    QCOMPARE(QString::fromUtf8(titleFont.child("w:sz").attribute("w:val").value()),
             QStringLiteral("40"));
    QVERIFY(titleFont.child("w:b"));
    // A w:b with no w:val attribute switches bold on; an explicit value such as false would turn
    // it off.
    QVERIFY(!titleFont.child("w:b").attribute("w:val"));
    QCOMPARE(ParagraphAlignmentOf(title.paragraphs[0]), QStringLiteral("center"));

    // mark2: the examinee line and its line feed as a second paragraph, both
    // right-aligned.
    const BookmarkContent examinee = Bookmark(body, QStringLiteral("mark2"));
    QCOMPARE(examinee.text, kExamineeLine);
    QCOMPARE(examinee.paragraphs.size(), size_t(2));
    for (pugi::xml_node paragraph : examinee.paragraphs) {
        QCOMPARE(ParagraphAlignmentOf(paragraph), QStringLiteral("right"));
    }

    // mark3: the note, bold.
    const BookmarkContent note = Bookmark(body, QStringLiteral("mark3"));
    QCOMPARE(note.text, paper.note);
    for (pugi::xml_node run : note.runs) {
        QVERIFY(run.child("w:rPr").child("w:b"));
    }

    // mark4: the three parts, one paragraph per line, with the paragraph
    // properties of the template's question area.
    const BookmarkContent questions = Bookmark(body, QStringLiteral("mark4"));
    // replace changes expected in place, removing tabs because Bookmark reads only w:t text.
    // QuestionText is called again below for the line count, which the tabs do not affect anyway.
    QString expected = paper.QuestionText();
    QCOMPARE(questions.text, expected.replace(QLatin1Char('\t'), QString()));
    // One paragraph per line: a question text with n line feeds must span n + 1 paragraphs.
    QCOMPARE(questions.paragraphs.size(),
             size_t(paper.QuestionText().count(QLatin1Char('\n')) + 1));
    // The first paragraph's w:pPr is serialised raw, with no indentation, so the comparison below
    // is byte for byte. If that paragraph had no w:pPr, every paragraph would need to lack one
    // too.
    const std::string areaProperties = [&] {
        std::ostringstream out;
        questions.paragraphs[0].child("w:pPr").print(out, "", pugi::format_raw);
        return out.str();
    }();
    for (pugi::xml_node paragraph : questions.paragraphs) {
        std::ostringstream out;
        paragraph.child("w:pPr").print(out, "", pugi::format_raw);
        QCOMPARE(out.str(), areaProperties);
    }
    // The tab inside a stem stays a tab.
    QVERIFY(std::any_of(questions.runs.begin(), questions.runs.end(),
                        [](pugi::xml_node run) { return bool(run.child("w:tab")); }));

    // Everything outside the bookmarks reads as in the template, up to the
    // answer key; the page settings are the template's.
    const QStringList outside = TextsOutsideBookmarks(body);
    // The template's outside texts must appear unchanged as a prefix of the output's, and whatever
    // follows them is taken as the answer key.
    const QStringList templateOutside =
        TextsOutsideBookmarks(original.child("w:document").child("w:body"));
    // Requiring more than three entries keeps the prefix check from passing on a template with
    // almost no fixed text.
    QVERIFY(templateOutside.size() > 3);
    QCOMPARE(outside.mid(0, templateOutside.size()), templateOutside);
    std::ostringstream pageBefore;
    std::ostringstream pageAfter;
    // print with default indentation is used on both sides, so any attribute or child change in
    // the page settings shows up as a text difference.
    original.child("w:document").child("w:body").child("w:sectPr").print(pageBefore);
    body.child("w:sectPr").print(pageAfter);
    QCOMPARE(pageAfter.str(), pageBefore.str());
    // The key must be inserted before w:sectPr rather than appended after it, or the body would no
    // longer end with its section properties.
    QCOMPARE(body.last_child().name(), std::string("w:sectPr"));

    // The answer key: on a new page, by section and number.
    QStringList key = outside.mid(templateOutside.size());
    QCOMPARE(key.value(0), kAnswerKeyTitle);
    pugi::xml_node keyTitle;
    // The loop keeps going after a match, so the key title is the last paragraph whose first run
    // reads kAnswerKeyTitle.
    for (pugi::xml_node paragraph : body.children("w:p")) {
        if (Utf8(paragraph.child("w:r").child("w:t").text().get()) == kAnswerKeyTitle) {
            keyTitle = paragraph;
        }
    }
    QVERIFY(keyTitle.child("w:pPr").child("w:pageBreakBefore"));
    QStringList answersRead;
    QStringList answersDrawn;
    // Builds the expected key in section then question order, each entry as the section's ordinal,
    // the question number, '=' and the answer, for example ordinal + "1=A" for the first
    // single-choice question.
    for (size_t s = 0; s < paper.sections.size(); ++s) {
        for (const PrintedQuestion& question : paper.sections[s].questions) {
            answersDrawn << paper.OrdinalOf(s) + QString::number(question.number) +
                                QLatin1Char('=') + question.answer;
        }
    }
    QString heading;
    // Walks the siblings after the key title. A paragraph with a run sets the heading to its first
    // two characters, which must equal the section's ordinal, and each table that follows is read
    // under that heading.
    for (pugi::xml_node node = keyTitle.next_sibling(); node; node = node.next_sibling()) {
        if (node.name() == std::string("w:p") && node.child("w:r")) {
            heading = Utf8(node.child("w:r").child("w:t").text().get()).left(2);
        } else if (node.name() == std::string("w:tbl")) {
            std::vector<QStringList> rows;
            for (pugi::xml_node row : node.children("w:tr")) {
                QStringList cells;
                for (pugi::xml_node cell : row.children("w:tc")) {
                    cells << Utf8(cell.child("w:p").child("w:r").child("w:t").text().get());
                }
                rows.push_back(cells);
            }
            // Rows come in pairs, numbers then answers, each with a label in the first cell. An
            // odd final row is ignored because r + 1 must be a valid index.
            for (size_t r = 0; r + 1 < rows.size(); r += 2) {
                QCOMPARE(rows[r].value(0), QStringLiteral("题号"));
                QCOMPARE(rows[r + 1].value(0), QStringLiteral("答案"));
                // Empty number cells are skipped, so padding cells in a table's last row add no
                // entries.
                for (qsizetype c = 1; c < rows[r].size(); ++c) {
                    if (!rows[r][c].isEmpty()) {
                        answersRead << heading + rows[r][c] + QLatin1Char('=') + rows[r + 1][c];
                    }
                }
            }
        }
    }
    // The comparison is ordered, so the key must list sections and questions in paper order, not
    // just contain the right pairs.
    QCOMPARE(answersRead, answersDrawn);
}

void TestWordDocument::packageStaysWellFormed() {
    const Package before = ReadZip(m_template);
    const Package after = ReadZip(m_output);
    QVERIFY(!after.empty());
    // The same parts; all but the main document byte for byte.
    QCOMPARE(after.size(), before.size());
    for (const auto& [name, data] : before) {
        QVERIFY2(after.count(name), name.c_str());
        if (name != "word/document.xml") {
            QVERIFY2(after.at(name) == data, name.c_str());
        }
    }
    // Every XML part parses, and every part has a content type.
    pugi::xml_document types;
    // Content types are declared either by extension in Default or by a part name with a leading
    // slash in Override, and both sets are collected here.
    QVERIFY(Parse(&types, after.at("[Content_Types].xml")));
    std::set<std::string> defaults;
    std::set<std::string> overrides;
    for (pugi::xml_node node : types.child("Types").children()) {
        if (node.name() == std::string("Default")) {
            defaults.insert(node.attribute("Extension").value());
        } else if (node.name() == std::string("Override")) {
            overrides.insert(node.attribute("PartName").value());
        }
    }
    for (const auto& [name, data] : after) {
        if (name == "[Content_Types].xml") {
            continue;
        }
        // The extension is everything after the last dot. For word/document.xml this gives "xml";
        // a name with no dot gives npos + 1, which wraps to 0 and so uses the whole name.
        const std::string extension = name.substr(name.rfind('.') + 1);
        QVERIFY2(defaults.count(extension) || overrides.count("/" + name), name.c_str());
        if (extension == "xml" || extension == "rels") {
            pugi::xml_document xml;
            QVERIFY2(Parse(&xml, data), name.c_str());
        }
    }
    // Each Override must point at a part that exists, with the leading slash removed to match the
    // zip entry names.
    for (const std::string& part : overrides) {
        QVERIFY2(after.count(part.substr(1)), part.c_str());
    }
}

void TestWordDocument::bookmarkPlacements_data() {
    // body is the template's document body, text is what mark1 receives, and paragraphs are the
    // texts the filled body's paragraphs must read, excluding the final one holding the other
    // bookmarks.
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("paragraphs");

    // The empty mark2 to mark4 share one last paragraph, so the template still carries all four
    // bookmarks while only mark1 is filled; the test drops that paragraph before comparing.
    const QString others = QStringLiteral("<w:p>") + Marked(2, QStringLiteral("mark2"), QString()) +
                           Marked(3, QStringLiteral("mark3"), QString()) +
                           Marked(4, QStringLiteral("mark4"), QString()) + QStringLiteral("</w:p>");
    // Text before the bookmark stays at the start of the first new line and text after it moves to
    // the end of the last one: 前 + 一 and 二 + 后.
    QTest::newRow("text around the bookmark stays in place")
        << QStringLiteral("<w:p>") + Run(QStringLiteral("前")) +
               Marked(1, QStringLiteral("mark1"), Run(QStringLiteral("旧"))) +
               Run(QStringLiteral("后")) + QStringLiteral("</w:p>") + others
        << QStringLiteral("一\n二") << QStringList{QStringLiteral("前一"), QStringLiteral("二后")};
    QTest::newRow("an empty bookmark")
        << QStringLiteral("<w:p>") + Marked(1, QStringLiteral("mark1"), QString()) +
               QStringLiteral("</w:p>") + others
        << QStringLiteral("新") << QStringList{QStringLiteral("新")};
    // A bookmark spanning two paragraphs collapses into one, joining 前, the new text and 后 into a
    // single paragraph.
    QTest::newRow("a bookmark over two paragraphs")
        << QStringLiteral("<w:p>") + Run(QStringLiteral("前")) +
               QStringLiteral("<w:bookmarkStart w:id=\"1\" w:name=\"mark1\"/>") +
               Run(QStringLiteral("旧一")) + QStringLiteral("</w:p><w:p>") +
               Run(QStringLiteral("旧二")) + QStringLiteral("<w:bookmarkEnd w:id=\"1\"/>") +
               Run(QStringLiteral("后")) + QStringLiteral("</w:p>") + others
        << QStringLiteral("新") << QStringList{QStringLiteral("前新后")};
    // With the markers outside any paragraph, a trailing line feed in "新\n" still yields a second,
    // empty paragraph.
    QTest::newRow("markers between paragraphs")
        << QStringLiteral("<w:bookmarkStart w:id=\"1\" w:name=\"mark1\"/><w:p>") +
               Run(QStringLiteral("旧")) + QStringLiteral("</w:p><w:bookmarkEnd w:id=\"1\"/>") +
               others
        << QStringLiteral("新\n") << QStringList{QStringLiteral("新"), QString()};
    // The control character \x01 cannot appear in XML and is dropped, while <, &, > and quotes are
    // escaped and must read back literally.
    QTest::newRow("characters XML cannot hold are left out")
        << QStringLiteral("<w:p>") + Marked(1, QStringLiteral("mark1"), QString()) +
               QStringLiteral("</w:p>") + others
        << QStringLiteral("a\x01<b>&\"c\"") << QStringList{QStringLiteral("a<b>&\"c\"")};
}

void TestWordDocument::bookmarkPlacements() {
    QFETCH(QString, body);
    QFETCH(QString, text);
    QFETCH(QStringList, paragraphs);
    // The same two file names are reused for every row; WriteZip truncates the source each time.
    const QString source = m_installation->FilePath(QStringLiteral("small.docx"));
    QVERIFY(WriteZip(source, SmallTemplate(body)));
    const QString output = m_installation->FilePath(QStringLiteral("small-filled.docx"));
    QString error;
    // mark1 is filled with size 14, bold and right alignment; the test expects the size back as
    // w:sz 28, in half points, on every run.
    QVERIFY2(
        WriteWordDocument(source, output,
                          {{QStringLiteral("mark1"), text, 14, true, ParagraphAlignment::Right}},
                          {}, &error),
        qPrintable(error));
    pugi::xml_document xml;
    QVERIFY(Parse(&xml, ReadZip(output).at("word/document.xml")));
    const pugi::xml_node documentBody = xml.child("w:document").child("w:body");
    QStringList read;
    // Each top-level paragraph's text is the concatenation of all w:t below it, found through
    // XPath, so runs and nesting do not matter.
    for (pugi::xml_node paragraph : documentBody.children("w:p")) {
        QString line;
        for (const pugi::xpath_node& t : paragraph.select_nodes(".//w:t")) {
            line += Utf8(t.node().text().get());
        }
        read << line;
    }
    read.removeLast();  // the paragraph of the other bookmarks
    QCOMPARE(read, paragraphs);
    const BookmarkContent filled = Bookmark(documentBody, QStringLiteral("mark1"));
    // The expected text drops \x01 just as the writer does, so the last row checks that the
    // escaped characters survive unchanged.
    QCOMPARE(filled.text, QString(text).remove(QLatin1Char('\x01')));
    // The formatting reaches every line.
    QCOMPARE(filled.paragraphs.size(), size_t(text.count(QLatin1Char('\n')) + 1));
    for (pugi::xml_node paragraph : filled.paragraphs) {
        QCOMPARE(ParagraphAlignmentOf(paragraph), QStringLiteral("right"));
    }
    // A non-empty run list guards the loop below, which would otherwise pass vacuously.
    QVERIFY(!filled.runs.empty());
    for (pugi::xml_node run : filled.runs) {
        QVERIFY(run.child("w:rPr").child("w:b"));
        QCOMPARE(Utf8(run.child("w:rPr").child("w:sz").attribute("w:val").value()),
                 QStringLiteral("28"));
    }
}

void TestWordDocument::unusableTemplates_data() {
    // kind chooses how the template is broken and expected is a fragment the error message must
    // contain.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("missing") << QStringLiteral("missing") << QStringLiteral("找不到试卷模板文件");
    QTest::newRow("not a package")
        << QStringLiteral("text") << QStringLiteral("不是有效的docx文件");
    QTest::newRow("cut short") << QStringLiteral("truncated")
                               << QStringLiteral("不是有效的docx文件");
    QTest::newRow("no main document")
        << QStringLiteral("no-document") << QStringLiteral("缺少文档正文word/document.xml");
    QTest::newRow("main document is not XML")
        << QStringLiteral("bad-xml") << QStringLiteral("文档正文无法解析");
    QTest::newRow("bookmarks missing")
        << QStringLiteral("two-bookmarks") << QStringLiteral("缺少书签mark2、mark4");
    QTest::newRow("a bookmark without its end")
        << QStringLiteral("no-end") << QStringLiteral("缺少书签mark3");
}

void TestWordDocument::unusableTemplates() {
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    // Each kind gets its own file, and for "missing" nothing is written, so the path does not
    // exist.
    const QString path = m_installation->FilePath(QStringLiteral("broken-%1.docx").arg(kind));
    // Every edit below starts from the valid four-bookmark template, so each row breaks just one
    // thing.
    Package package = SmallTemplate(AllFourBookmarks());
    if (kind == QLatin1String("text")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("这不是一个文档");
    } else if (kind == QLatin1String("truncated")) {
        // The first half of the real template keeps the zip's local entries but loses the central
        // directory at the end of the file, so it no longer opens as a package.
        QFile whole(m_template);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // whole.size() / 2 rounds down; any cut that removes the archive's end record is enough
        // here.
        file.write(whole.read(whole.size() / 2));
    } else if (kind != QLatin1String("missing")) {
        // no-document removes the main part, bad-xml chops 20 bytes so the closing tags are cut
        // off, two-bookmarks keeps only mark1 and mark3 so mark2 and mark4 are reported, and
        // no-end removes id 3's end so mark3 counts as missing.
        if (kind == QLatin1String("no-document")) {
            package.erase("word/document.xml");
        } else if (kind == QLatin1String("bad-xml")) {
            package["word/document.xml"].chop(20);
        } else if (kind == QLatin1String("two-bookmarks")) {
            package = SmallTemplate(
                QStringLiteral("<w:p>") + Marked(1, QStringLiteral("mark1"), QString()) +
                Marked(3, QStringLiteral("mark3"), QString()) + QStringLiteral("</w:p>"));
        } else if (kind == QLatin1String("no-end")) {
            package["word/document.xml"].replace("<w:bookmarkEnd w:id=\"3\"/>", "");
        }
        QVERIFY(WriteZip(path, package));
    }

    // The check is run on its own first, so its message can be compared with the error from the
    // full write below.
    const QString message = CheckWordTemplate(path, kPaperBookmarks);
    QVERIFY2(message.contains(expected), qPrintable(message));
    // The message names the file.
    QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));

    const QString output = m_installation->FilePath(QStringLiteral("never.docx"));
    PrintedPaper paper = SamplePaper();
    QString error;
    // Writing must fail with the very same message and must not leave an output file behind.
    QVERIFY(!WritePaperDocument(paper, path, output, &error));
    QCOMPARE(error, message);
    QVERIFY(!QFileInfo::exists(output));
}

QTEST_GUILESS_MAIN(TestWordDocument)
#include "test_word_document.moc"

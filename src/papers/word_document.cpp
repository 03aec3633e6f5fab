/*
 * Fills a Word template and writes the result as a new .docx package. Load reads every zip entry
 * into memory with ReadPackage, finds the main document part through the package relationships,
 * parses it into a WordBody and checks that the requested bookmarks exist. WriteWordDocument then
 * replaces each bookmark's content through WordBody::Fill and appends blocks of paragraphs or
 * tables before the body's final section properties. It serialises the body back into its part and
 * rewrites the whole package with WritePackage. Every part other than the main document keeps the
 * bytes it was read with.
 */
#include "papers/word_document.h"

#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <memory>
#include <pugixml.hpp>
#include <string>

namespace {

// A namespace declaration with either of these two values on the root element marks a
// WordprocessingML document. Parse records which one it is so that strict-only attribute values
// can be chosen.
const char* const kMainNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const char* const kStrictNamespace = "http://purl.oclc.org/ooxml/wordprocessingml/main";
// Matched as a suffix of a relationship's Type, so the namespace part in front of it does not
// matter.
const char* const kOfficeDocumentType = "/officeDocument";
// Used when _rels/.rels is missing or cannot be parsed, or when it names no office document
// relationship.
const char* const kDefaultMainPart = "word/document.xml";
// A template is a few kilobytes; anything near this is not one.
constexpr zip_uint64_t kMaxPartSize = 64u * 1024u * 1024u;
// Text width of an A4 page with 2 cm margins, for a template without page
// settings.
constexpr int kDefaultTextWidth = 9638;

// Builds the user message for a broken template: the reason in brackets, then the absolute path
// with the platform's separators.
QString Damaged(const QString& path, const QString& what) {
    return QStringLiteral("试卷模板文件已损坏（%1）：\n%2")
        .arg(what, QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

// ---- The package ----

struct Part {
    // The entry name exactly as stored in the zip; FindPart compares against it without
    // normalising.
    std::string name;
    // The whole uncompressed entry, held in memory; it stays empty for directories.
    QByteArray data;
    // Set for names ending in '/'. WritePackage re-adds these as directories, and they carry no
    // data.
    bool directory = false;
};

// Deleter that drops an open archive without writing anything. On the write path zip_close is
// called instead, and ownership is then released.
struct ArchiveDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveDiscard>;

// Closes an entry opened with zip_fopen_index when the read scope ends, including on an early
// return.
struct FileClose {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Reads every entry of the package; false with the reason when it is not a
// readable zip archive.
bool ReadPackage(const QString& path, std::vector<Part>* parts, QString* reason) {
    // The libzip error code is filled when opening fails but is not reported; the user gets a
    // fixed message instead.
    int code = 0;
    Archive archive(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code));
    if (!archive) {
        *reason = QStringLiteral("不是有效的docx文件");
        return false;
    }
    // Entries are read in index order and pushed in that order, so WritePackage recreates them in
    // the same sequence.
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // Name and size must be known beforehand because the buffer is sized from stat.size. An
        // entry above kMaxPartSize stops the whole read before anything is allocated for it.
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE) ||
            stat.size > kMaxPartSize) {
            *reason = QStringLiteral("压缩包条目无法读取");
            return false;
        }
        Part part;
        part.name = stat.name;
        // A trailing slash marks a directory entry; an empty name counts as a file.
        part.directory = !part.name.empty() && part.name.back() == '/';
        if (!part.directory) {
            std::unique_ptr<zip_file_t, FileClose> file(
                zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0));
            // The buffer is allocated at the full declared size and zip_fread fills it piece by
            // piece.
            part.data.resize(static_cast<qsizetype>(stat.size));
            zip_int64_t read = 0;
            // zip_fread may return fewer bytes than asked for, so reading loops until the declared
            // size is reached. A null file skips the loop and is reported by the length check
            // below.
            while (file && read < static_cast<zip_int64_t>(stat.size)) {
                const zip_int64_t n =
                    zip_fread(file.get(), part.data.data() + read, stat.size - read);
                // Zero means end of data and a negative value means an error; both end the loop,
                // and the length check then decides.
                if (n <= 0) {
                    break;
                }
                read += n;
            }
            // libzip checks the CRC when the last byte has been read.
            if (!file || read != static_cast<zip_int64_t>(stat.size)) {
                *reason = QStringLiteral("条目“%1”无法解压").arg(QString::fromStdString(part.name));
                return false;
            }
        }
        parts->push_back(std::move(part));
    }
    return true;
}

// Creates outputPath from scratch, truncating any existing file, and adds each part in the given
// order with its name flagged as UTF-8.
bool WritePackage(const QString& path, const std::vector<Part>& parts, QString* reason) {
    int code = 0;
    // libzip writes into a temporary file and renames it on close, so a failed
    // write leaves nothing behind.
    Archive archive(
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!archive) {
        // A failed open only yields an integer code, so a temporary zip_error_t turns it into text
        // and is released afterwards.
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        *reason = QString::fromLocal8Bit(zip_error_strerror(&error));
        zip_error_fini(&error);
        return false;
    }
    for (const Part& part : parts) {
        zip_int64_t index = -1;
        if (part.directory) {
            index = zip_dir_add(archive.get(), part.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            // With freep 0 the source points into part.data without owning it, so parts must stay
            // alive until zip_close, which is when libzip reads the buffers.
            zip_source_t* source =
                zip_source_buffer(archive.get(), part.data.constData(),
                                  static_cast<zip_uint64_t>(part.data.size()), 0);
            if (source) {
                index = zip_file_add(archive.get(), part.name.c_str(), source,
                                     ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
                // libzip takes ownership of a source only when the add succeeds, so a rejected
                // source is freed here.
                if (index < 0) {
                    zip_source_free(source);
                }
            }
        }
        // Covers a failed directory add, a failed source creation and a failed file add alike. The
        // deleter then discards the archive, and the output is not written.
        if (index < 0) {
            *reason = QString::fromLocal8Bit(zip_strerror(archive.get()));
            return false;
        }
    }
    // Compression and writing happen at close. On an error the archive stays open and the deleter
    // discards it.
    if (zip_close(archive.get()) != 0) {
        *reason = QString::fromLocal8Bit(zip_strerror(archive.get()));
        return false;
    }
    // A successful zip_close has already freed the archive, so the pointer is released to keep the
    // deleter from discarding it a second time.
    archive.release();
    return true;
}

// Linear search by exact name. The pointer goes into the vector and is valid only while the vector
// is not resized.
Part* FindPart(std::vector<Part>& parts, const std::string& name) {
    const auto it = std::find_if(parts.begin(), parts.end(),
                                 [&name](const Part& part) { return part.name == name; });
    return it == parts.end() ? nullptr : &*it;
}

// Suffix test; false when tail is longer than text.
bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The main document part named by the package relationships.
std::string MainPartName(std::vector<Part>& parts) {
    // Only the package-level relationships are consulted. A missing or unparseable part falls back
    // to the default name.
    const Part* rels = FindPart(parts, "_rels/.rels");
    pugi::xml_document xml;
    if (rels && xml.load_buffer(rels->data.constData(), static_cast<size_t>(rels->data.size()))) {
        // The first relationship in document order whose type ends in officeDocument and has a
        // non-empty target wins.
        for (pugi::xml_node node : xml.document_element().children()) {
            const std::string type = node.attribute("Type").value();
            std::string target = node.attribute("Target").value();
            if (EndsWith(type, kOfficeDocumentType) && !target.empty()) {
                // A leading slash is stripped so the target matches zip entry names; for example
                // /word/document.xml becomes word/document.xml.
                return target.front() == '/' ? target.substr(1) : target;
            }
        }
    }
    return kDefaultMainPart;
}

// Characters XML 1.0 cannot hold (control characters, unpaired surrogates)
// would make the document unreadable; they are left out.
QString XmlSafe(const QString& text) {
    QString safe;
    safe.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            safe += c;
            safe += text.at(++i);
        } else if (!c.isSurrogate() && (c.unicode() >= 0x20 || c == QLatin1Char('\t')) &&
                   c.unicode() != 0xFFFE && c.unicode() != 0xFFFF) {
            safe += c;
        }
    }
    return safe;
}

// pugixml writer that collects the serialised document into a byte array in memory.
struct ByteWriter : pugi::xml_writer {
    QByteArray bytes;
    void write(const void* data, size_t size) override {
        bytes.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
    }
};

// ---- The main document ----

const std::vector<std::string> kParagraphOrder = {"pStyle",
                                                  "keepNext",
                                                  "keepLines",
                                                  "pageBreakBefore",
                                                  "framePr",
                                                  "widowControl",
                                                  "numPr",
                                                  "suppressLineNumbers",
                                                  "pBdr",
                                                  "shd",
                                                  "tabs",
                                                  "suppressAutoHyphens",
                                                  "kinsoku",
                                                  "wordWrap",
                                                  "overflowPunct",
                                                  "topLinePunct",
                                                  "autoSpaceDE",
                                                  "autoSpaceDN",
                                                  "bidi",
                                                  "adjustRightInd",
                                                  "snapToGrid",
                                                  "spacing",
                                                  "ind",
                                                  "contextualSpacing",
                                                  "mirrorIndents",
                                                  "suppressOverlap",
                                                  "jc",
                                                  "textDirection",
                                                  "textAlignment",
                                                  "textboxTightWrap",
                                                  "outlineLvl",
                                                  "divId",
                                                  "cnfStyle",
                                                  "rPr",
                                                  "sectPr",
                                                  "pPrChange"};
// Like the paragraph list above, this gives the order Ordered follows when it inserts a run
// property such as b, bCs, sz or szCs. A name missing from a list ranks after every listed one.
const std::vector<std::string> kRunOrder = {"rStyle",
                                            "rFonts",
                                            "b",
                                            "bCs",
                                            "i",
                                            "iCs",
                                            "caps",
                                            "smallCaps",
                                            "strike",
                                            "dstrike",
                                            "outline",
                                            "shadow",
                                            "emboss",
                                            "imprint",
                                            "noProof",
                                            "snapToGrid",
                                            "vanish",
                                            "webHidden",
                                            "color",
                                            "spacing",
                                            "w",
                                            "kern",
                                            "position",
                                            "sz",
                                            "szCs",
                                            "highlight",
                                            "u",
                                            "effect",
                                            "bdr",
                                            "shd",
                                            "fitText",
                                            "vertAlign",
                                            "rtl",
                                            "cs",
                                            "em",
                                            "lang",
                                            "eastAsianLayout",
                                            "specVanish",
                                            "oMath"};

// The main document with the prefix its WordprocessingML namespace uses.
class WordBody {
public:
    // Loads the bytes as UTF-8 whatever they declare, and keeps the XML declaration so Save writes
    // it back. It then looks among the root's attributes for a namespace declaration of either
    // WordprocessingML namespace to learn the prefix the document uses.
    bool Parse(const QByteArray& bytes, QString* reason) {
        // Whitespace-only text of a w:t element is content; indentation between
        // elements is dropped.
        const pugi::xml_parse_result parsed = m_xml.load_buffer(
            bytes.constData(), static_cast<size_t>(bytes.size()),
            pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single,
            pugi::encoding_utf8);
        if (!parsed) {
            *reason =
                QStringLiteral("文档正文无法解析：%1").arg(QString::fromUtf8(parsed.description()));
            return false;
        }
        const pugi::xml_node root = m_xml.document_element();
        // The first namespace declaration bound to one of the two namespaces decides the prefix,
        // and an ordinary attribute with that value is skipped. xmlns:w gives the prefix "w:" and
        // a default namespace gives an empty one.
        for (pugi::xml_attribute attribute : root.attributes()) {
            const std::string name = attribute.name();
            const std::string value = attribute.value();
            if (value != kMainNamespace && value != kStrictNamespace) {
                continue;
            }
            if (name == "xmlns") {
                m_prefix.clear();
            } else if (name.rfind("xmlns:", 0) == 0) {
                m_prefix = name.substr(6) + ":";
            } else {
                continue;
            }
            m_strict = value == kStrictNamespace;
            // The body must be a direct child of the root. Without one, or without a matching
            // namespace, m_body stays null and Parse fails.
            m_body = root.child(N("body").c_str());
            break;
        }
        if (!m_body) {
            *reason = QStringLiteral("文档正文不是Word文档");
            return false;
        }
        return true;
    }

    // Writes raw, without indentation, so no whitespace is added between runs or inside text.
    QByteArray Save() const {
        ByteWriter writer;
        m_xml.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
        return writer.bytes;
    }

    // Bookmark names that have no start, or no end after their start.
    QStringList MissingBookmarks(const QStringList& names) const {
        // Each name is looked up on its own, so the result keeps the order of names and repeats a
        // name that is listed twice.
        QStringList missing;
        for (const QString& name : names) {
            pugi::xml_node start;
            pugi::xml_node end;
            if (!FindBookmark(name, &start, &end)) {
                missing << name;
            }
        }
        return missing;
    }

    // Replaces everything between a bookmark's start and end with the fill text, one paragraph per
    // line. The bookmark markers, the paragraph properties and the character properties of the
    // first removed run are kept. Both markers must be direct children of paragraphs that are
    // either the same paragraph or siblings; any other placement is refused.
    bool Fill(const BookmarkFill& fill, QString* reason) {
        pugi::xml_node start;
        pugi::xml_node end;
        if (!FindBookmark(fill.name, &start, &end)) {
            *reason = QStringLiteral("缺少书签%1").arg(fill.name);
            return false;
        }
        // IntoParagraph may move a marker that sits between paragraphs into the neighbouring
        // paragraph, and it does so before the checks below run.
        pugi::xml_node paragraph = IntoParagraph(start, true);
        pugi::xml_node last = IntoParagraph(end, false);
        if (!paragraph || !last || start.parent() != paragraph || end.parent() != last ||
            (paragraph != last && paragraph.parent() != last.parent())) {
            *reason = QStringLiteral("书签%1的位置无法填写").arg(fill.name);
            return false;
        }

        // Empty the range; the first run's character properties are kept.
        pugi::xml_document base;
        // Each removed node first offers its first run's rPr to base. Only the first one found is
        // kept, so the fill takes on the look of the earliest removed run.
        auto drop = [this, &base](pugi::xml_node node) {
            KeepRunProperties(node, &base);
            node.parent().remove_child(node);
        };
        // Inside the start paragraph, everything after the start marker up to the end marker, or
        // to the paragraph's end, is removed. Non-element nodes, pPr and other bookmark markers
        // stay.
        for (pugi::xml_node node = start.next_sibling(); node && node != end;) {
            const pugi::xml_node next = node.next_sibling();
            if (!IsKept(node)) {
                drop(node);
            }
            node = next;
        }
        // For a range that spans paragraphs, whole paragraphs and tables between the two are
        // removed, followed by the end paragraph's content before the end marker.
        if (paragraph != last) {
            for (pugi::xml_node node = paragraph.next_sibling(); node && node != last;) {
                const pugi::xml_node next = node.next_sibling();
                drop(node);
                node = next;
            }
            for (pugi::xml_node node = last.first_child(); node && node != end;) {
                const pugi::xml_node next = node.next_sibling();
                if (!IsKept(node)) {
                    drop(node);
                }
                node = next;
            }
            // The end paragraph's remaining content joins the start paragraph.
            for (pugi::xml_node node = last.first_child(); node;) {
                const pugi::xml_node next = node.next_sibling();
                if (node.name() != N("pPr")) {
                    paragraph.append_move(node);
                }
                node = next;
            }
            last.parent().remove_child(last);
        }

        // Windows and lone carriage-return line breaks are normalised first, so "a\r\nb\rc" gives
        // the three lines a, b and c.
        QString text = fill.text;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
            .replace(QLatin1Char('\r'), QLatin1Char('\n'));
        // split always yields at least one item, so lines.front() exists even for an empty text,
        // which then adds no run.
        const QStringList lines = text.split(QLatin1Char('\n'));
        // Null when no removed run had properties; AddRun then starts from an empty rPr.
        const pugi::xml_node runProperties = base.first_child();

        std::vector<pugi::xml_node> paragraphs{paragraph};
        // The first line goes into the start paragraph just before the end marker, so for a
        // one-line fill the text lies inside the bookmark.
        AddRun(paragraph, end, lines.front(), runProperties, fill.pointSize, fill.bold);
        const pugi::xml_node properties = paragraph.child(N("pPr").c_str());
        pugi::xml_node current = paragraph;
        // Each further line becomes a new sibling paragraph after the previous one. It gets a copy
        // of the start paragraph's pPr without any section break, so only one paragraph carries
        // the break.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            pugi::xml_node next = paragraph.parent().insert_child_after(N("p").c_str(), current);
            if (properties) {
                next.append_copy(properties).remove_child(N("sectPr").c_str());
            }
            AddRun(next, pugi::xml_node(), lines[i], runProperties, fill.pointSize, fill.bold);
            paragraphs.push_back(next);
            current = next;
        }
        if (current != paragraph) {
            // The end of the bookmark and whatever followed it move behind the
            // last line, and so does a section break the paragraph carried.
            for (pugi::xml_node node = end; node;) {
                const pugi::xml_node next = node.next_sibling();
                current.append_move(node);
                node = next;
            }
            // When the paragraph has no pPr, properties is a null node and its child is null as
            // well, so no break moves.
            const pugi::xml_node sectionBreak = properties.child(N("sectPr").c_str());
            if (sectionBreak) {
                // Properties creates a pPr on the last paragraph if it has none. The break moves
                // there so that the section still ends after all the inserted lines.
                Properties(current).append_move(sectionBreak);
            }
        }
        // Alignment applies to every paragraph the fill produced; jc is inserted at its schema
        // position, or an existing jc is overwritten.
        if (fill.alignment != ParagraphAlignment::Unchanged) {
            for (pugi::xml_node node : paragraphs) {
                SetValue(Ordered(Properties(node), "jc", kParagraphOrder), "val",
                         AlignmentValue(fill.alignment));
            }
        }
        return true;
    }

    // Adds a block at the end of the body but before a trailing sectPr, which has to stay last. A
    // block with table rows becomes one table, and any other block becomes one paragraph per line
    // of its text.
    void Append(const DocBlock& block) {
        pugi::xml_node sectionBreak = m_body.last_child();
        // Comments and other non-element nodes after the last element are skipped while looking
        // for the section break.
        while (sectionBreak && sectionBreak.type() != pugi::node_element) {
            sectionBreak = sectionBreak.previous_sibling();
        }
        if (sectionBreak && sectionBreak.name() != N("sectPr")) {
            sectionBreak = pugi::xml_node();
        }
        auto insert = [this, &sectionBreak](const char* local) {
            return sectionBreak ? m_body.insert_child_before(N(local).c_str(), sectionBreak)
                                : m_body.append_child(N(local).c_str());
        };
        if (!block.table.empty()) {
            AppendTable(insert("tbl"), block);
            return;
        }
        // Only the first paragraph gets pageBreakBefore, so the block starts on a new page without
        // every line doing so.
        bool first = true;
        for (const QString& line : block.text.split(QLatin1Char('\n'))) {
            pugi::xml_node paragraph = insert("p");
            pugi::xml_node properties = Properties(paragraph);
            if (first && block.pageBreakBefore) {
                Ordered(properties, "pageBreakBefore", kParagraphOrder);
            }
            if (block.alignment != ParagraphAlignment::Unchanged) {
                SetValue(Ordered(properties, "jc", kParagraphOrder), "val",
                         AlignmentValue(block.alignment));
            }
            // An empty line yields a paragraph with no run, which still shows as a blank line.
            AddRun(paragraph, pugi::xml_node(), line, pugi::xml_node(), block.pointSize,
                   block.bold);
            first = false;
        }
    }

private:
    // Prefixes a local name with the document's own prefix: "body" becomes "w:body", or stays
    // "body" under a default namespace.
    std::string N(const char* local) const { return m_prefix + local; }

    // The nodes that survive emptying a bookmark range: text and other non-element nodes,
    // paragraph properties and bookmark markers. Other bookmarks that overlap the range therefore
    // keep their markers.
    bool IsKept(pugi::xml_node node) const {
        const std::string name = node.name();
        return node.type() != pugi::node_element || name == N("pPr") ||
               name == N("bookmarkStart") || name == N("bookmarkEnd");
    }

    // Depth-first walk over all descendants of the body. The start is the first bookmarkStart with
    // the name, and the end is the first bookmarkEnd after it with the same id. The result is
    // false, with start already set, when no such end follows.
    bool FindBookmark(const QString& name, pugi::xml_node* start, pugi::xml_node* end) const {
        const std::string wanted = name.toStdString();
        const std::string startName = N("bookmarkStart");
        const std::string endName = N("bookmarkEnd");
        const std::string nameAttribute = N("name");
        const std::string idAttribute = N("id");
        std::string id;
        *start = pugi::xml_node();
        *end = pugi::xml_node();
        // Walks the body in document order: the end must follow the start.
        for (pugi::xml_node node = m_body.first_child(); node;) {
            if (!*start && node.name() == startName &&
                node.attribute(nameAttribute.c_str()).value() == wanted) {
                *start = node;
                id = node.attribute(idAttribute.c_str()).value();
            } else if (*start && node.name() == endName &&
                       node.attribute(idAttribute.c_str()).value() == id) {
                *end = node;
                return true;
            }
            // The walk descends first; otherwise it climbs until an ancestor has a next sibling,
            // and reaching the body ends it.
            if (node.first_child()) {
                node = node.first_child();
                continue;
            }
            while (node && !node.next_sibling() && node != m_body) {
                node = node.parent();
            }
            if (!node || node == m_body) {
                break;
            }
            node = node.next_sibling();
        }
        return false;
    }

    // The paragraph holding a bookmark marker; a marker between paragraphs is
    // moved into the paragraph after (a start) or before (an end) it.
    pugi::xml_node IntoParagraph(pugi::xml_node marker, bool isStart) const {
        if (marker.parent().name() == N("p")) {
            return marker.parent();
        }
        // Non-element siblings are skipped. The neighbour must be a paragraph, or the marker
        // cannot be placed and a null node is returned.
        pugi::xml_node sibling = isStart ? marker.next_sibling() : marker.previous_sibling();
        while (sibling && sibling.type() != pugi::node_element) {
            sibling = isStart ? sibling.next_sibling() : sibling.previous_sibling();
        }
        if (!sibling || sibling.name() != N("p")) {
            return {};
        }
        // A start goes right after pPr, which must stay first in a paragraph, or at the very
        // beginning when there is none. An end goes at the paragraph's end.
        if (isStart) {
            const pugi::xml_node properties = sibling.child(N("pPr").c_str());
            if (properties) {
                sibling.insert_move_after(marker, properties);
            } else {
                sibling.prepend_move(marker);
            }
        } else {
            sibling.append_move(marker);
        }
        return sibling;
    }

    // Copies the character properties of the first run inside `node` into
    // `base`, unless some were kept already.
    void KeepRunProperties(pugi::xml_node node, pugi::xml_document* base) const {
        if (base->first_child()) {
            return;
        }
        const std::string run = N("r");
        const std::string properties = N("rPr");
        pugi::xml_node found;
        // A run passed directly gives its own rPr. Otherwise the first rPr directly inside a run
        // anywhere below the node is taken, for example in a removed paragraph.
        if (node.name() == run) {
            found = node.child(properties.c_str());
        }
        if (!found) {
            found = node.find_node([&run, &properties](pugi::xml_node n) {
                return n.name() == properties && n.parent().name() == run;
            });
        }
        if (found) {
            base->append_copy(found);
        }
    }

    // Returns the paragraph's pPr, creating it as the first child when missing, because pPr must
    // come first in a paragraph.
    pugi::xml_node Properties(pugi::xml_node paragraph) const {
        pugi::xml_node properties = paragraph.child(N("pPr").c_str());
        return properties ? properties : paragraph.prepend_child(N("pPr").c_str());
    }

    // The child of that name, inserted where the schema's sequence wants it.
    pugi::xml_node Ordered(pugi::xml_node parent, const char* local,
                           const std::vector<std::string>& order) const {
        pugi::xml_node existing = parent.child(N(local).c_str());
        if (existing) {
            return existing;
        }
        // A name's position in the order list, where an unknown name ranks after all listed names.
        // A child's name has its prefix stripped by length before ranking.
        const auto rank = [&order](const std::string& name) {
            return std::find(order.begin(), order.end(), name) - order.begin();
        };
        const auto wanted = rank(local);
        for (pugi::xml_node child : parent.children()) {
            std::string name = child.name();
            name = name.substr(std::min(name.size(), m_prefix.size()));
            // The new element goes before the first element child that ranks later, so inserting
            // jc into a pPr holding spacing and rPr puts it between the two.
            if (child.type() == pugi::node_element && rank(name) > wanted) {
                return parent.insert_child_before(N(local).c_str(), child);
            }
        }
        return parent.append_child(N(local).c_str());
    }

    // Strict documents use start and end instead of left and right, and center is the same in
    // both. Unchanged falls through to left, but both callers check for it first.
    const char* AlignmentValue(ParagraphAlignment alignment) const {
        switch (alignment) {
            case ParagraphAlignment::Left:
                return m_strict ? "start" : "left";
            case ParagraphAlignment::Centre:
                return "center";
            case ParagraphAlignment::Right:
                return m_strict ? "end" : "right";
            case ParagraphAlignment::Unchanged:
                break;
        }
        return "left";
    }

    // A run of `text` (tabs as tab characters) before `before`, or at the end
    // of the paragraph; nothing for an empty text.
    void AddRun(pugi::xml_node paragraph, pugi::xml_node before, const QString& text,
                pugi::xml_node baseProperties, int pointSize, bool bold) const {
        if (text.isEmpty()) {
            return;
        }
        pugi::xml_node run = before ? paragraph.insert_child_before(N("r").c_str(), before)
                                    : paragraph.append_child(N("r").c_str());
        // Starts from a copy of the kept rPr so the fill keeps the template's font; bold and size
        // are then set on top of it.
        pugi::xml_node properties =
            baseProperties ? run.append_copy(baseProperties) : run.append_child(N("rPr").c_str());
        if (bold) {
            for (const char* local : {"b", "bCs"}) {
                // Bold is switched on by the element's presence. Removing val clears an explicit
                // false that may have been copied from the template.
                Ordered(properties, local, kRunOrder).remove_attribute(N("val").c_str());
            }
        }
        if (pointSize > 0) {
            for (const char* local : {"sz", "szCs"}) {
                // Sizes are written in half-points, so a pointSize of 12 writes 24.
                SetValue(Ordered(properties, local, kRunOrder), "val",
                         std::to_string(pointSize * 2).c_str());
            }
        }
        // An rPr that ends up with no children is removed.
        if (!properties.first_child()) {
            run.remove_child(properties);
        }
        // Tabs become tab elements between the text pieces, so "a\tb" gives t, tab, t; an empty
        // piece adds no t.
        const QStringList pieces = text.split(QLatin1Char('\t'));
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0) {
                run.append_child(N("tab").c_str());
            }
            if (!pieces[i].isEmpty()) {
                pugi::xml_node t = run.append_child(N("t").c_str());
                // xml:space preserve keeps leading and trailing blanks, such as indents and gaps
                // between options.
                t.append_attribute("xml:space").set_value("preserve");
                t.text().set(XmlSafe(pieces[i]).toUtf8().constData());
            }
        }
    }

    // Page width minus the left and right margins taken from the body's own sectPr, in twentieths
    // of a point. Missing attributes read as 0, so a template without page settings falls back to
    // kDefaultTextWidth, as does any result of 1000 or less. For example, a page of 11906 with
    // margins of 1800 each gives 8306.
    int TextWidth() const {
        const pugi::xml_node section = m_body.child(N("sectPr").c_str());
        const int page = section.child(N("pgSz").c_str()).attribute(N("w").c_str()).as_int();
        const pugi::xml_node margins = section.child(N("pgMar").c_str());
        const int width = page - margins.attribute(N("left").c_str()).as_int() -
                          margins.attribute(N("right").c_str()).as_int();
        return width > 1000 ? width : kDefaultTextWidth;
    }

    // Sets a prefixed attribute, adding it first if the node lacks it, and overwrites any existing
    // value.
    void SetValue(pugi::xml_node node, const char* local, const char* value) const {
        pugi::xml_attribute attribute = node.attribute(N(local).c_str());
        if (!attribute) {
            attribute = node.append_attribute(N(local).c_str());
        }
        attribute.set_value(value);
    }

    // Builds a fixed-layout, centred table with single black borders. Every column gets the same
    // width, the text width divided by the cell count of the widest row, so 9638 over 10 columns
    // gives 963 per cell and a table width of 9630.
    void AppendTable(pugi::xml_node table, const DocBlock& block) const {
        size_t columns = 0;
        for (const DocTableRow& row : block.table) {
            columns = std::max(columns, static_cast<size_t>(row.cells.size()));
        }
        // Taking the maximum with 1 keeps rows without cells from causing a division by zero.
        const int cellWidth = TextWidth() / static_cast<int>(std::max<size_t>(columns, 1));

        pugi::xml_node properties = table.append_child(N("tblPr").c_str());
        pugi::xml_node width = properties.append_child(N("tblW").c_str());
        SetValue(width, "w", std::to_string(cellWidth * static_cast<int>(columns)).c_str());
        SetValue(width, "type", "dxa");
        SetValue(properties.append_child(N("jc").c_str()), "val", "center");
        pugi::xml_node borders = properties.append_child(N("tblBorders").c_str());
        // Strict documents name the side borders start and end.
        for (const char* side : {"top", m_strict ? "start" : "left", "bottom",
                                 m_strict ? "end" : "right", "insideH", "insideV"}) {
            pugi::xml_node border = borders.append_child(N(side).c_str());
            SetValue(border, "val", "single");
            SetValue(border, "sz", "4");
            SetValue(border, "space", "0");
            SetValue(border, "color", "000000");
        }
        SetValue(properties.append_child(N("tblLayout").c_str()), "type", "fixed");

        pugi::xml_node grid = table.append_child(N("tblGrid").c_str());
        for (size_t c = 0; c < columns; ++c) {
            SetValue(grid.append_child(N("gridCol").c_str()), "w",
                     std::to_string(cellWidth).c_str());
        }
        // Rows shorter than the widest get empty cells, because value() returns an empty string
        // past the end. Every cell still receives a paragraph.
        for (const DocTableRow& row : block.table) {
            pugi::xml_node tr = table.append_child(N("tr").c_str());
            for (size_t c = 0; c < columns; ++c) {
                pugi::xml_node cell = tr.append_child(N("tc").c_str());
                pugi::xml_node cellProperties = cell.append_child(N("tcPr").c_str());
                pugi::xml_node cellWidthNode = cellProperties.append_child(N("tcW").c_str());
                SetValue(cellWidthNode, "w", std::to_string(cellWidth).c_str());
                SetValue(cellWidthNode, "type", "dxa");
                // Emphasised rows get a light grey fill, and their text is made bold below.
                if (row.emphasised) {
                    pugi::xml_node shading = cellProperties.append_child(N("shd").c_str());
                    SetValue(shading, "val", "clear");
                    SetValue(shading, "color", "auto");
                    SetValue(shading, "fill", "EDEDED");
                }
                SetValue(cellProperties.append_child(N("vAlign").c_str()), "val", "center");
                pugi::xml_node paragraph = cell.append_child(N("p").c_str());
                pugi::xml_node paragraphProperties = Properties(paragraph);
                pugi::xml_node spacing = paragraphProperties.append_child(N("spacing").c_str());
                SetValue(spacing, "before", "40");
                SetValue(spacing, "after", "40");
                SetValue(spacing, "line", "240");
                SetValue(spacing, "lineRule", "auto");
                SetValue(paragraphProperties.append_child(N("jc").c_str()), "val", "center");
                AddRun(paragraph, pugi::xml_node(), row.cells.value(static_cast<qsizetype>(c)),
                       pugi::xml_node(), block.pointSize, block.bold || row.emphasised);
            }
        }
    }

    pugi::xml_document m_xml;
    // Null until Parse succeeds; every other public method works on it.
    pugi::xml_node m_body;
    // The prefix used before Parse runs; Parse replaces it with the one the root declares.
    std::string m_prefix = "w:";
    // True when the root uses the strict namespace. It selects the start and end names for
    // alignment and borders.
    bool m_strict = false;
};

// Reads the template and its main document; the message for the user when
// that fails.
struct LoadedTemplate {
    // Every entry of the package in archive order; the main part's data is replaced just before
    // writing.
    std::vector<Part> parts;
    std::string mainPart;
    WordBody body;
};

// Returns an empty string on success and the user message otherwise. The checks run in order: the
// file exists, the zip can be read, the main part exists and parses, and the bookmarks are
// present. loaded is filled as far as the steps got.
QString Load(const QString& path, const QStringList& bookmarks, LoadedTemplate* loaded) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        return QStringLiteral("找不到试卷模板文件：\n%1")
            .arg(QDir::toNativeSeparators(info.absoluteFilePath()));
    }
    QString reason;
    if (!ReadPackage(path, &loaded->parts, &reason)) {
        return Damaged(path, reason);
    }
    loaded->mainPart = MainPartName(loaded->parts);
    const Part* main = FindPart(loaded->parts, loaded->mainPart);
    if (!main) {
        return Damaged(
            path, QStringLiteral("缺少文档正文%1").arg(QString::fromStdString(loaded->mainPart)));
    }
    if (!loaded->body.Parse(main->data, &reason)) {
        return Damaged(path, reason);
    }
    const QStringList missing = loaded->body.MissingBookmarks(bookmarks);
    if (!missing.isEmpty()) {
        return QStringLiteral("试卷模板文件缺少书签%1：\n%2")
            .arg(missing.join(QStringLiteral("、")),
                 QDir::toNativeSeparators(info.absoluteFilePath()));
    }
    return {};
}

}  // namespace

// Runs the whole load, including the bookmark check, and then discards the loaded template; an
// empty return means the template can be used.
QString CheckWordTemplate(const QString& templatePath, const QStringList& bookmarks) {
    LoadedTemplate loaded;
    return Load(templatePath, bookmarks, &loaded);
}

// Fills are applied in order, so a later fill sees the document as earlier fills left it; blocks
// are appended after all fills. Any failure returns before the output file is opened.
bool WriteWordDocument(const QString& templatePath, const QString& outputPath,
                       const std::vector<BookmarkFill>& fills,
                       const std::vector<DocBlock>& appended, QString* error) {
    QStringList names;
    for (const BookmarkFill& fill : fills) {
        names << fill.name;
    }
    LoadedTemplate loaded;
    *error = Load(templatePath, names, &loaded);
    if (!error->isEmpty()) {
        return false;
    }
    QString reason;
    for (const BookmarkFill& fill : fills) {
        if (!loaded.body.Fill(fill, &reason)) {
            *error = Damaged(templatePath, reason);
            return false;
        }
    }
    for (const DocBlock& block : appended) {
        loaded.body.Append(block);
    }
    // Load succeeded, so the main part exists and FindPart cannot return null here.
    FindPart(loaded.parts, loaded.mainPart)->data = loaded.body.Save();
    // Parts are written in the order they were read, with only the main document's bytes changed.
    if (!WritePackage(outputPath, loaded.parts, &reason)) {
        *error = QStringLiteral("试卷文件无法保存（%1）：\n%2")
                     .arg(reason, QDir::toNativeSeparators(outputPath));
        return false;
    }
    return true;
}

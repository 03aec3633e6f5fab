/*
 * Reads and writes INI-form settings held in memory. ProfileFile parses a file's or a text's lines
 * into a preamble and ordered sections, answers lookups with case-insensitive names, and writes
 * the whole back as GBK through a save file; SettingsText picks the encoding of the bytes before
 * parsing. The department, job and object readers go through ReadSharedSettings, which takes the
 * shared settings either from the working folder's file or from the server's kelvo_setting row.
 * The writers go through ChangeSharedSettings, which reads, changes and stores them in one step.
 * Failed reads and inconsistent counts are shown once per distinct message per run, and readers go
 * on with what they got.
 */
#include "settings_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>

#include "data/adoconn.h"
#include "data/data_source.h"
#include "gbk.h"
#include "message_seam.h"

namespace {

// GetString cuts every value to one less than this, so at most 259 characters come back.
constexpr int kValueBufferChars = 260;
// Shown in place of a department name or job whose numbered key is missing.
const QString kMissing = QStringLiteral("没找到信息");

// Department sections are numbered from 1, so position 0 of ReadDepartments is section
// department1.
QString DepartmentSection(int oneBased) {
    return QStringLiteral("department%1").arg(oneBased);
}

// The shared settings' row of the server's table.
const QString kSharedSettingsName = QStringLiteral("kelvoconf.ini");

// Where the shared settings are, for messages.
QString SettingsPlace(const QString& path) {
    if (SettingsOnServer(path)) {
        return QStringLiteral("数据库服务器上的共用设置");
    }
    return QStringLiteral("设置文件%1")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

// Says once per run what is inconsistent in a settings file; the readers go
// on with what the file holds.
void ReportInconsistency(const QString& path, const QString& problem) {
    // Messages already shown this run, keyed by their whole text: the same problem in the same
    // place shows once, while another count or another file shows again.
    static QSet<QString> said;
    const QString text = QStringLiteral("%1内容不一致：%2").arg(SettingsPlace(path), problem);
    if (!said.contains(text)) {
        said.insert(text);
        Seam().Notice(text, kNoticeTitle);
    }
}

}  // namespace

QString SettingsText(const QByteArray& bytes) {
    // A file saved as UTF-8 (by a Linux editor, say) reads as UTF-8; the
    // program's own files are GBK, which is almost never valid UTF-8 once it
    // holds Chinese text.
    static const QByteArray bom("\xEF\xBB\xBF");
    // A byte-order mark decides at once; it is dropped so that the text does not start with
    // U+FEFF.
    if (bytes.startsWith(bom)) {
        return QString::fromUtf8(bytes.mid(bom.size()));
    }
    // Pure ASCII reads the same in UTF-8 and GBK, so it goes straight to the GBK decoder without a
    // UTF-8 attempt.
    const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(bytes);
        // Any invalid sequence sends the whole text to GBK; a file is never decoded half one way
        // and half the other.
        if (!utf8.hasError()) {
            return text;
        }
    }
    return FromGbk(bytes);
}

// An empty path, or a file that cannot be opened, leaves an empty profile that keeps its path, so
// a later Save creates the file.
ProfileFile::ProfileFile(QString path) : m_path(std::move(path)) {
    if (m_path.isEmpty()) {
        return;
    }
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    Parse(SettingsText(file.readAll()));
}

ProfileFile ProfileFile::FromText(const QString& text) {
    // The empty path makes Save return true without writing anything.
    ProfileFile profile{QString()};
    profile.Parse(text);
    return profile;
}

// Lines before the first header go to the preamble. A header is a trimmed line that starts with
// '[' and holds ']', named by what lies between them, trimmed, so '[ exam ] x' names 'exam'. A
// repeated header makes a second section of the same name, and lookups find the first.
void ProfileFile::Parse(const QString& text) {
    Section* current = nullptr;
    for (QString raw : text.split(QLatin1Char('\n'))) {
        if (raw.endsWith(QLatin1Char('\r'))) {
            raw.chop(1);
        }
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.contains(QLatin1Char(']'))) {
            m_sections.push_back({line.mid(1, line.indexOf(QLatin1Char(']')) - 1).trimmed(), {}});
            current = &m_sections.back();
            continue;
        }
        // A key needs '=' after at least one character, and a line starting with ';' stays a
        // comment even when it holds '='. For example 'a = "b c"' gives key 'a' and text 'b c',
        // because one pair of surrounding quotes is dropped.
        const int eq = line.indexOf(QLatin1Char('='));
        Line entry;
        if (eq > 0 && !line.startsWith(QLatin1Char(';'))) {
            entry.key = line.left(eq).trimmed();
            entry.text = line.mid(eq + 1).trimmed();
            if (entry.text.size() >= 2 && entry.text.startsWith(QLatin1Char('"')) &&
                entry.text.endsWith(QLatin1Char('"'))) {
                entry.text = entry.text.mid(1, entry.text.size() - 2);
            }
        } else {
            // Blank lines are dropped, so Text never writes them back; any other line without a
            // key keeps its untrimmed text as a comment.
            if (line.isEmpty()) {
                continue;
            }
            entry.text = raw;
        }
        (current ? current->lines : m_preamble).push_back(entry);
    }
}

// Finds the first section whose name matches, ignoring case.
const ProfileFile::Section* ProfileFile::FindSection(const QString& name) const {
    for (const Section& section : m_sections) {
        if (section.name.compare(name, Qt::CaseInsensitive) == 0) {
            return &section;
        }
    }
    return nullptr;
}

ProfileFile::Section* ProfileFile::FindSection(const QString& name) {
    // The const lookup does the work; the section belongs to this non-const object, so the pointer
    // may be handed out writable.
    return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

QString ProfileFile::GetString(const QString& section, const QString& key,
                               const QString& defaultValue) const {
    // The first matching key of the first matching section wins; a default is cut to the same
    // length as a found value.
    QString value = defaultValue;
    if (const Section* found = FindSection(section)) {
        for (const Line& line : found->lines) {
            if (!line.key.isEmpty() && line.key.compare(key, Qt::CaseInsensitive) == 0) {
                value = line.text;
                break;
            }
        }
    }
    return value.left(kValueBufferChars - 1);
}

int ProfileFile::GetInt(const QString& section, const QString& key, int defaultValue) const {
    // This marker stands for a missing key, so an empty value ('key=') reads as 0 and not as the
    // default.
    const QString missing = QStringLiteral("\x01");
    const QString text = GetString(section, key, missing);
    if (text == missing) {
        return defaultValue;
    }
    // Leading sign and digits count; anything else reads as 0.
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    // Reading stops at the first non-digit or once the value reaches 0x7fffffff, so '-12x' gives
    // -12 and 'x' gives 0.
    for (; i < text.size() && text[i].isDigit() && value < 0x7fffffff; ++i) {
        value = value * 10 + text[i].digitValue();
    }
    return static_cast<int>(negative ? -value : value);
}

// A missing section is appended after all others and a missing key at the end of its section; an
// existing key keeps its place and only its text changes.
void ProfileFile::SetString(const QString& section, const QString& key, const QString& value) {
    Section* found = FindSection(section);
    if (!found) {
        m_sections.push_back({section, {}});
        found = &m_sections.back();
    }
    for (Line& line : found->lines) {
        if (!line.key.isEmpty() && line.key.compare(key, Qt::CaseInsensitive) == 0) {
            line.text = value;
            return;
        }
    }
    found->lines.push_back({key, value});
}

// Only the first section with a matching name goes; a later duplicate stays.
void ProfileFile::DeleteSection(const QString& section) {
    for (auto it = m_sections.begin(); it != m_sections.end(); ++it) {
        if (it->name.compare(section, Qt::CaseInsensitive) == 0) {
            m_sections.erase(it);
            return;
        }
    }
}

QStringList ProfileFile::SectionNames() const {
    QStringList names;
    for (const Section& section : m_sections) {
        names << section.name;
    }
    return names;
}

// Keys are written as key=text with no quotes or spaces and every line ends in CRLF; quotes that
// Parse stripped are not put back.
QString ProfileFile::Text() const {
    QString text;
    auto writeLines = [&text](const std::vector<Line>& lines) {
        for (const Line& line : lines) {
            text += line.key.isEmpty() ? line.text : line.key + QLatin1Char('=') + line.text;
            text += QLatin1String("\r\n");
        }
    };
    writeLines(m_preamble);
    for (const Section& section : m_sections) {
        text += QLatin1Char('[') + section.name + QLatin1String("]\r\n");
        writeLines(section.lines);
    }
    return text;
}

bool ProfileFile::Save() const {
    // A profile made from text has no path, so it saves nothing and reports success.
    if (m_path.isEmpty()) {
        return true;
    }
    // Written through a temporary file so that a crash never leaves half a file.
    QSaveFile file(m_path);
    // QSaveFile writes to a temporary file and commit puts it in place; a failure at any of the
    // three steps leaves the old file as it was and falls to the message below.
    if (file.open(QIODevice::WriteOnly) && file.write(ToGbk(Text())) >= 0 && file.commit()) {
        return true;
    }
    QString reason;
    // The error code picks a short reason, and the system's own error text follows it in
    // parentheses.
    switch (file.error()) {
        case QFileDevice::PermissionsError:
            reason = QStringLiteral("没有写入权限");
            break;
        case QFileDevice::ResourceError:
            reason = QStringLiteral("磁盘已满");
            break;
        case QFileDevice::OpenError:
            reason = QStringLiteral("无法在所在文件夹中建立文件");
            break;
        default:
            reason = QStringLiteral("写入出错");
            break;
    }
    Seam().Notice(QStringLiteral("设置文件%1无法保存：%2。\n（%3）")
                      .arg(QDir::toNativeSeparators(QFileInfo(m_path).absoluteFilePath()), reason,
                           file.errorString()),
                  kNoticeTitle);
    return false;
}

// Comment lines have empty keys and are not counted, so ReadJobs can compare a job count with the
// keys present; the name and number keys count too.
int ProfileFile::KeyCount(const QString& section) const {
    const Section* found = FindSection(section);
    if (!found) {
        return 0;
    }
    return static_cast<int>(std::count_if(found->lines.begin(), found->lines.end(),
                                          [](const Line& line) { return !line.key.isEmpty(); }));
}

bool SettingsOnServer(const QString& path) {
    // Only the exact working-folder path goes to the server, and only while the current data
    // source is a server; any other path is read from disk.
    return path == kSettingsPath && CurrentDataSource().IsServer();
}

ProfileFile ReadSharedSettings(const QString& path) {
    if (!SettingsOnServer(path)) {
        return ProfileFile(path);
    }
    CADOConn conn;
    // The shared row is looked up by its name; a failed connection or query falls through to the
    // notice below and an empty profile.
    if (conn.Connect(QStringLiteral("personnel.mdb"))) {
        const CRecordset rs = conn.Query(
            QStringLiteral("select 内容 from kelvo_setting where 名称=?"), {kSharedSettingsName});
        if (rs.IsOpen()) {
            return ProfileFile::FromText(rs.GetString(QStringLiteral("内容")));
        }
    }
    // Keyed by the text with its failure reason, so a new reason is shown again while a repeat
    // within the run is not.
    static QSet<QString> said;
    const QString text =
        WithFailure(QStringLiteral("无法读取共用设置（部门、岗位和对象）。"), conn.FailureText());
    if (!said.contains(text)) {
        said.insert(text);
        Seam().Notice(text, kProgramTitle);
    }
    return ProfileFile::FromText(QString());
}

namespace {

// Changes the shared settings and stores them where they are kept: on a
// server in one transaction that holds the row against other PCs changing
// it at the same time.
bool ChangeSharedSettings(const QString& path, const std::function<void(ProfileFile&)>& change) {
    // Local case: read, change, save; a failed save has already shown its message in Save.
    if (!SettingsOnServer(path)) {
        ProfileFile file(path);
        change(file);
        return file.Save();
    }
    CADOConn conn;
    bool saved = false;
    if (conn.Connect(QStringLiteral("personnel.mdb"))) {
        // The read and the rewrite share this transaction, so the change is applied to the text as
        // it stands under the lock and not as an earlier read saw it.
        CTransaction transaction(conn);
        const CRecordset rs =
            conn.Query(QStringLiteral("select 内容 from kelvo_setting where 名称=? for update"),
                       {kSharedSettingsName});
        // The change runs even after a failed query, on an empty profile; the rs.IsOpen test below
        // keeps that result from being stored.
        ProfileFile file = ProfileFile::FromText(rs.GetString(QStringLiteral("内容")));
        change(file);
        // The row is replaced by delete and insert, not updated, so a missing row is created as
        // well; the chain stops at the first failing step, and then Commit is never called.
        saved = rs.IsOpen() &&
                conn.Execute(QStringLiteral("delete from kelvo_setting where 名称=?"),
                             {kSharedSettingsName}) &&
                conn.Execute(QStringLiteral("insert into kelvo_setting (名称, 内容) values (?, ?)"),
                             {kSharedSettingsName, file.Text()}) &&
                transaction.Commit();
    }
    // Only the server path reaches this point, since the local path has returned from Save above.
    if (!saved) {
        Seam().Notice(WithFailure(QStringLiteral("共用设置（部门、岗位和对象）无法保存。"),
                                  conn.FailureText()),
                      kNoticeTitle);
    }
    return saved;
}

}  // namespace

QStringList ReadDepartments(const QString& path) {
    const ProfileFile file = ReadSharedSettings(path);
    QStringList names;
    // A missing Count key gives 0 departments.
    int count = file.GetInt(QStringLiteral("INFO"), QStringLiteral("Count"), 0);
    // Each department has a section of its own: a count beyond the sections
    // of the file cannot be right, and must not make the program list
    // without end.
    const QStringList sectionNames = file.SectionNames();
    const int sections = static_cast<int>(sectionNames.size());
    int missing = 0;
    // Checks department1 … departmentN up to the count, but never past the number of sections.
    // Count=5 with sections INFO, department1 and department2 gives sections=3, checks 1 to 3,
    // finds department3 missing and reports; the list then has two names and the missing-name
    // text.
    for (int i = 1; i <= std::min(count, sections); ++i) {
        missing += sectionNames.contains(DepartmentSection(i), Qt::CaseInsensitive) ? 0 : 1;
    }
    if (count > sections || missing > 0) {
        ReportInconsistency(
            path, QStringLiteral("[INFO]中的部门数Count=%1，但文件中没有这么多部门。").arg(count));
        // Only the excess over the section count is dropped; a missing section within that range
        // still lists, with the missing-name text.
        count = std::min(count, sections);
    }
    for (int i = 1; i <= count; ++i) {
        names << file.GetString(DepartmentSection(i), QStringLiteral("name"), kMissing);
    }
    return names;
}

QStringList ReadJobs(int departmentIndex, const QString& path) {
    const ProfileFile file = ReadSharedSettings(path);
    // departmentIndex is 0-based, so index 0 reads [department1].
    const QString section = DepartmentSection(departmentIndex + 1);
    QStringList jobs;
    int count = file.GetInt(section, QStringLiteral("number"), 0);
    // Each job is a key of the department's section.
    const int keys = file.KeyCount(section);
    int missing = 0;
    for (int j = 1; j <= std::min(count, keys); ++j) {
        // Compares with the missing-key marker, so an empty 'jobN=' still counts as present.
        missing += file.GetString(section, QStringLiteral("job%1").arg(j),
                                  QStringLiteral("\x01")) == QStringLiteral("\x01")
                       ? 1
                       : 0;
    }
    if (count > keys || missing > 0) {
        ReportInconsistency(path,
                            QStringLiteral("[%1]中的岗位数number=%2，但该部门没有这么多岗位。")
                                .arg(section)
                                .arg(count));
        count = std::min(count, keys);
    }
    for (int j = 1; j <= count; ++j) {
        jobs << file.GetString(section, QStringLiteral("job%1").arg(j), kMissing);
    }
    return jobs;
}

// Empty and missing values are skipped, so later names move up: name1=A, name2 empty and name3=C
// give A, C.
QStringList ReadObjects(int keyCount, const QString& path) {
    const ProfileFile file = ReadSharedSettings(path);
    QStringList objects;
    for (int k = 1; k <= keyCount; ++k) {
        const QString value =
            file.GetString(QStringLiteral("object"), QStringLiteral("name%1").arg(k));
        if (!value.isEmpty()) {
            objects << value;
        }
    }
    return objects;
}

// Unlike ReadObjects, the four slots keep their positions, empty ones included.
std::array<QString, 4> ReadObjectSlots(const QString& path) {
    const ProfileFile file = ReadSharedSettings(path);
    std::array<QString, 4> values;
    for (int k = 0; k < 4; ++k) {
        values[k] = file.GetString(QStringLiteral("object"), QStringLiteral("name%1").arg(k + 1));
    }
    return values;
}

int ReadResumeGraceSeconds(const QString& path) {
    // Read from the file at path even when the shared settings are on the server. '45' gives 45,
    // '900' gives 300, '-5' gives 0, while '1.5' or an empty value gives 120.
    const QString text =
        ProfileFile(path).GetString(QStringLiteral("exam"), QStringLiteral("ResumeGraceSeconds"));
    bool ok = false;
    const qint64 seconds = text.toLongLong(&ok);
    if (!ok) {
        return kDefaultResumeGraceSeconds;
    }
    return static_cast<int>(std::clamp<qint64>(seconds, 0, kMaxResumeGraceSeconds));
}

bool WriteOrganisation(const std::vector<DepartmentNode>& departments, const QString& path) {
    if (departments.empty()) {
        Seam().Notice(QStringLiteral("请添加部门或岗位！"), kNoticeTitle);
        return false;
    }
    return ChangeSharedSettings(path, [&departments](ProfileFile& file) {
        // The old departments are found through the old Count, so department1 … departmentN are
        // removed before the new ones are written.
        const int oldCount = file.GetInt(QStringLiteral("INFO"), QStringLiteral("Count"), 0);
        for (int i = 1; i <= oldCount; ++i) {
            file.DeleteSection(DepartmentSection(i));
            file.DeleteSection(QStringLiteral("INFO"));
        }
        // Departments are renumbered from 1 in the order given; one with no jobs gets only its
        // name and no number key, which ReadJobs reads as 0 jobs.
        int c = 0;
        for (const DepartmentNode& department : departments) {
            const QString section = DepartmentSection(++c);
            file.SetString(section, QStringLiteral("name"), department.name);
            int j = 0;
            for (const QString& job : department.jobs) {
                file.SetString(section, QStringLiteral("job%1").arg(++j), job);
            }
            if (j > 0) {
                file.SetString(section, QStringLiteral("number"), QString::number(j));
            }
        }
        // [INFO] then holds the new department count, which ReadDepartments trusts only as far as
        // the sections go.
        file.SetString(QStringLiteral("INFO"), QStringLiteral("Count"), QString::number(c));
    });
}

std::array<QString, 4> WriteObjects(const std::array<QString, 4>& edits, const QString& path) {
    // An empty first object is refused before anything is written, and the stored slots come back
    // unchanged.
    if (edits[0].isEmpty()) {
        Seam().Notice(QStringLiteral("第一个对象不能为空！"), kNoticeTitle);
        return ReadObjectSlots(path);
    }
    // The result of the save is not passed on; the caller learns the outcome from the slots read
    // back, which still hold the old values after a failed save.
    ChangeSharedSettings(path, [&edits](ProfileFile& file) {
        const QString section = QStringLiteral("object");
        for (int k = 0; k < 4; ++k) {
            const QString key = QStringLiteral("name%1").arg(k + 1);
            // Only differing slots are set, so an empty edit of a missing key does not add an
            // empty key.
            if (edits[k] != file.GetString(section, key)) {
                file.SetString(section, key, edits[k]);
            }
        }
        // Objects fill from the front: an empty second slot clears the third and fourth, and an
        // empty third clears the fourth, so A, '', C, D is stored as A, '', '', ''.
        if (edits[1].isEmpty()) {
            file.SetString(section, QStringLiteral("name3"), QString());
            file.SetString(section, QStringLiteral("name4"), QString());
        }
        if (edits[2].isEmpty()) {
            file.SetString(section, QStringLiteral("name4"), QString());
        }
    });
    // Read back after the write, so the caller sees what is actually stored, on the server or in
    // the file.
    return ReadObjectSlots(path);
}

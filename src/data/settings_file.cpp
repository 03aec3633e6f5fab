#include "settings_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>

#include "gbk.h"
#include "message_seam.h"

namespace {

constexpr int kValueBufferChars = 260;
const QString kMissing = QStringLiteral("没找到信息");

QString DepartmentSection(int oneBased) {
    return QStringLiteral("department%1").arg(oneBased);
}

// Says once per run what is inconsistent in a settings file; the readers go
// on with what the file holds.
void ReportInconsistency(const QString& path, const QString& problem) {
    static QSet<QString> said;
    const QString text =
        QStringLiteral("设置文件%1内容不一致：%2")
            .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), problem);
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
    if (bytes.startsWith(bom)) {
        return QString::fromUtf8(bytes.mid(bom.size()));
    }
    const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(bytes);
        if (!utf8.hasError()) {
            return text;
        }
    }
    return FromGbk(bytes);
}

ProfileFile::ProfileFile(QString path) : m_path(std::move(path)) {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QString text = SettingsText(file.readAll());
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
            if (line.isEmpty()) {
                continue;
            }
            entry.text = raw;
        }
        (current ? current->lines : m_preamble).push_back(entry);
    }
}

const ProfileFile::Section* ProfileFile::FindSection(const QString& name) const {
    for (const Section& section : m_sections) {
        if (section.name.compare(name, Qt::CaseInsensitive) == 0) {
            return &section;
        }
    }
    return nullptr;
}

ProfileFile::Section* ProfileFile::FindSection(const QString& name) {
    return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

QString ProfileFile::GetString(const QString& section, const QString& key,
                               const QString& defaultValue) const {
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
    for (; i < text.size() && text[i].isDigit() && value < 0x7fffffff; ++i) {
        value = value * 10 + text[i].digitValue();
    }
    return static_cast<int>(negative ? -value : value);
}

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

bool ProfileFile::Save() const {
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
    // Written through a temporary file so that a crash never leaves half a file.
    QSaveFile file(m_path);
    if (file.open(QIODevice::WriteOnly) && file.write(ToGbk(text)) >= 0 && file.commit()) {
        return true;
    }
    QString reason;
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

int ProfileFile::KeyCount(const QString& section) const {
    const Section* found = FindSection(section);
    if (!found) {
        return 0;
    }
    return static_cast<int>(std::count_if(found->lines.begin(), found->lines.end(),
                                          [](const Line& line) { return !line.key.isEmpty(); }));
}

QStringList ReadDepartments(const QString& path) {
    const ProfileFile file(path);
    QStringList names;
    int count = file.GetInt(QStringLiteral("INFO"), QStringLiteral("Count"), 0);
    // Each department has a section of its own: a count beyond the sections
    // of the file cannot be right, and must not make the program list
    // without end.
    const QStringList sectionNames = file.SectionNames();
    const int sections = static_cast<int>(sectionNames.size());
    int missing = 0;
    for (int i = 1; i <= std::min(count, sections); ++i) {
        missing += sectionNames.contains(DepartmentSection(i), Qt::CaseInsensitive) ? 0 : 1;
    }
    if (count > sections || missing > 0) {
        ReportInconsistency(
            path, QStringLiteral("[INFO]中的部门数Count=%1，但文件中没有这么多部门。").arg(count));
        count = std::min(count, sections);
    }
    for (int i = 1; i <= count; ++i) {
        names << file.GetString(DepartmentSection(i), QStringLiteral("name"), kMissing);
    }
    return names;
}

QStringList ReadJobs(int departmentIndex, const QString& path) {
    const ProfileFile file(path);
    const QString section = DepartmentSection(departmentIndex + 1);
    QStringList jobs;
    int count = file.GetInt(section, QStringLiteral("number"), 0);
    // Each job is a key of the department's section.
    const int keys = file.KeyCount(section);
    int missing = 0;
    for (int j = 1; j <= std::min(count, keys); ++j) {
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

QStringList ReadObjects(int keyCount, const QString& path) {
    const ProfileFile file(path);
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

std::array<QString, 4> ReadObjectSlots(const QString& path) {
    const ProfileFile file(path);
    std::array<QString, 4> values;
    for (int k = 0; k < 4; ++k) {
        values[k] = file.GetString(QStringLiteral("object"), QStringLiteral("name%1").arg(k + 1));
    }
    return values;
}

int ReadResumeGraceSeconds(const QString& path) {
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
    ProfileFile file(path);
    const int oldCount = file.GetInt(QStringLiteral("INFO"), QStringLiteral("Count"), 0);
    for (int i = 1; i <= oldCount; ++i) {
        file.DeleteSection(DepartmentSection(i));
        file.DeleteSection(QStringLiteral("INFO"));
    }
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
    file.SetString(QStringLiteral("INFO"), QStringLiteral("Count"), QString::number(c));
    return file.Save();
}

std::array<QString, 4> WriteObjects(const std::array<QString, 4>& edits, const QString& path) {
    if (edits[0].isEmpty()) {
        Seam().Notice(QStringLiteral("第一个对象不能为空！"), kNoticeTitle);
        return ReadObjectSlots(path);
    }
    ProfileFile file(path);
    const std::array<QString, 4> stored = ReadObjectSlots(path);
    const QString section = QStringLiteral("object");
    for (int k = 0; k < 4; ++k) {
        if (edits[k] != stored[k]) {
            file.SetString(section, QStringLiteral("name%1").arg(k + 1), edits[k]);
        }
    }
    if (edits[1].isEmpty()) {
        file.SetString(section, QStringLiteral("name3"), QString());
        file.SetString(section, QStringLiteral("name4"), QString());
    }
    if (edits[2].isEmpty()) {
        file.SetString(section, QStringLiteral("name4"), QString());
    }
    file.Save();
    return ReadObjectSlots(path);
}

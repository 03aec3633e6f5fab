#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

// The settings file of the working folder: departments, their jobs and the
// objects (target groups of questions), in private-profile (INI) form, GBK.
inline const QString kSettingsPath = QStringLiteral(".//kelvoconf.ini");

// Private-profile semantics: section and key names match without regard to
// case, a missing file reads as empty, values are cut to 259 characters, and
// keys keep their order.
class ProfileFile {
public:
    explicit ProfileFile(QString path = kSettingsPath);
    // The settings of a text (kept elsewhere than in a file); Save writes
    // nothing then, Text gives what would be written.
    static ProfileFile FromText(const QString& text);

    QString GetString(const QString& section, const QString& key,
                      const QString& defaultValue = QString()) const;
    int GetInt(const QString& section, const QString& key, int defaultValue) const;

    void SetString(const QString& section, const QString& key, const QString& value);
    void DeleteSection(const QString& section);
    QStringList SectionNames() const;
    // Keys (not comments) of a section; 0 when it is missing.
    int KeyCount(const QString& section) const;

    // Writes the file in GBK; when it cannot be written, says so (the file
    // and why) and returns false.
    bool Save() const;
    // The settings as the file holds them.
    QString Text() const;

private:
    void Parse(const QString& text);
    struct Line {
        QString key;   // empty for a comment or blank line
        QString text;  // the value, or the raw comment line
    };
    struct Section {
        QString name;
        std::vector<Line> lines;
    };
    const Section* FindSection(const QString& name) const;
    Section* FindSection(const QString& name);

    QString m_path;
    std::vector<Line> m_preamble;
    std::vector<Section> m_sections;
};

// The text of a settings file's bytes: UTF-8 when they are valid UTF-8 (or
// start with its byte-order mark), GBK otherwise. Saving writes GBK.
QString SettingsText(const QByteArray& bytes);

// The organisation and the objects are shared by every PC: with a server in
// use they are kept on the server (the settings file's text in its table
// kelvo_setting), and `path` names the working folder's settings file only
// for the local choice of the server (section [server]: connection, seat)
// and the PC's own settings. A path other than the working folder's file is
// always that file.
bool SettingsOnServer(const QString& path);
// The shared settings, from the server or the file as SettingsOnServer says.
// A server that cannot be read says why once and reads as empty.
ProfileFile ReadSharedSettings(const QString& path = kSettingsPath);

// A count beyond what the file holds is read only as far as the file goes,
// and the inconsistency is said once per run.
QStringList ReadDepartments(const QString& path = kSettingsPath);
// Jobs of the department at 0-based position k of ReadDepartments.
QStringList ReadJobs(int departmentIndex, const QString& path = kSettingsPath);
// The non-empty values of name1 … name<keyCount> of section "object".
QStringList ReadObjects(int keyCount, const QString& path = kSettingsPath);
// name1 … name4 as stored, empty ones included.
std::array<QString, 4> ReadObjectSlots(const QString& path = kSettingsPath);

// The grace per interruption of a started exam: downtime up to this many
// seconds does not count as time used, the rest does. Key
// "ResumeGraceSeconds" of section "exam"; missing or not a whole number gives
// the default, a value out of bounds is held to them.
inline constexpr int kDefaultResumeGraceSeconds = 120;
inline constexpr int kMaxResumeGraceSeconds = 300;
int ReadResumeGraceSeconds(const QString& path = kSettingsPath);

struct DepartmentNode {
    QString name;
    QStringList jobs;
};

// Rewrites the organisation. With no department it shows "请添加部门或岗位！"
// and leaves the file untouched (false).
bool WriteOrganisation(const std::vector<DepartmentNode>& departments,
                       const QString& path = kSettingsPath);

// Stores the four object edits and returns name1 … name4 as read back. An
// empty first edit shows "第一个对象不能为空！" and writes nothing.
std::array<QString, 4> WriteObjects(const std::array<QString, 4>& edits,
                                    const QString& path = kSettingsPath);

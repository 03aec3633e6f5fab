#pragma once

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

#include "data/settings_file.h"
#include "records/exam_rows.h"

// What a screen test starts from: an installation with an organisation, a
// register, the usual bank and papers and some exams, made once per test
// class and copied afresh for every test, so each test may change it freely.
//
//     void initTestCase() { QVERIFY(m_fixture.Prepare(Scene::Standard())); }
//     void init() { QVERIFY(m_fixture.Fresh()); }
//     void cleanup() { m_fixture.Leave(); }

namespace scene {

inline const QString kAcademic = QStringLiteral("教务处");
inline const QString kIt = QStringLiteral("信息中心");
inline const QString kClerk = QStringLiteral("科员");
inline const QString kChief = QStringLiteral("科长");
inline const QString kEngineer = QStringLiteral("工程师");
inline const QString kTechnician = QStringLiteral("技术员");
inline const QString kSafetyPaper = QStringLiteral("安全试卷");  // one subject
inline const QString kMixedPaper = QStringLiteral("综合试卷");   // several subjects
inline const QString kMidterm = QStringLiteral("期中考试");
inline const QString kResit = QStringLiteral("安全补考");

// 教务处 (科员, 科长) and 信息中心 (工程师, 技术员).
std::vector<DepartmentNode> Organisation();

// The register, numbered 1 … 5 in this order: 李明 教务处/科员, 王芳 教务处/科长,
// 李明 信息中心/工程师, 张伟 信息中心/工程师, 王芳 教务处/科员. Two pairs share a
// name, so a screen must tell them apart by department and job.
std::vector<Participant> Examinees();

// An exam arranged by the fixture; times in minutes from fixtures::TestNow().
struct Exam {
    QString name;
    QString paper;
    int startMinutes = 0;
    int endMinutes = 0;
    QList<int> takers;  // positions in the scene's register
};

// Open exams of the standard scene: 期中考试 on 安全试卷 (from 30 minutes ago
// for two hours) for 李明 and 王芳 of 教务处/科员, and 安全补考 on 综合试卷 (from
// 10 minutes ago for two hours and ten) for 李明 alone.
std::vector<Exam> Exams();

}  // namespace scene

// What the fixture writes into the fresh installation, in this order.
struct Scene {
    std::vector<DepartmentNode> organisation;  // empty: the installation's own
    bool bankAndPapers = false;                // fixtures::AddStandardBankAndPapers()
    std::vector<Participant> examinees;        // registered in order (eid is set then)
    std::vector<scene::Exam> exams;            // needs the papers they name
    std::function<void()> more;                // what else the class shares

    // Organisation and register.
    static Scene Register();
    // Organisation, register, bank and papers, and the two open exams.
    static Scene Standard();
};

class ScreenFixture {
public:
    ScreenFixture() = default;
    ~ScreenFixture();
    ScreenFixture(const ScreenFixture&) = delete;
    ScreenFixture& operator=(const ScreenFixture&) = delete;

    // Once per test class: a new installation holding the scene. Fails the
    // test (and returns false) when it cannot be made.
    bool Prepare(const Scene& scene);
    // Before each test: a fresh copy of the prepared installation becomes the
    // working folder.
    bool Fresh();
    // After each test: the copy is removed and the earlier working folder
    // comes back. Fresh() does this itself when a copy is still in use.
    void Leave();

    // The working copy.
    QString Path() const;
    QString FilePath(const QString& name) const;

    // The scene's register with the IDs written, and the exam numbers.
    const std::vector<Participant>& Examinees() const { return m_examinees; }
    qint64 ExamNo(int exam) const { return m_examNos.value(exam, -1); }

private:
    std::unique_ptr<QTemporaryDir> m_prepared;
    std::unique_ptr<QTemporaryDir> m_copy;
    QString m_previousDir;
    std::vector<Participant> m_examinees;
    QList<qint64> m_examNos;
};

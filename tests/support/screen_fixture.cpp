/*
 * Describes test scenes and builds each one into an installation once, then gives every test its
 * own copy as the working folder. Prepare creates the installation in a temporary folder and runs
 * the builders there. Fresh copies that folder to another temporary one and makes the copy
 * current. Leave restores the previous working folder and drops the copy. Prepare must run before
 * Fresh, and the destructor leaves any copy still in use.
 */
#include "screen_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "data/adoconn.h"
#include "data/schema.h"
#include "fixtures.h"
#include "installation.h"

namespace scene {

std::vector<DepartmentNode> Organisation() {
    return {{kAcademic, {kClerk, kChief}}, {kIt, {kEngineer, kTechnician}}};
}

std::vector<Participant> Examinees() {
    // 李明 appears twice, in different departments, and 王芳 appears twice in kAcademic with different
    // jobs.
    return {{QStringLiteral("李明"), kAcademic, kClerk, 0},
            {QStringLiteral("王芳"), kAcademic, kChief, 0},
            {QStringLiteral("李明"), kIt, kEngineer, 0},
            {QStringLiteral("张伟"), kIt, kEngineer, 0},
            {QStringLiteral("王芳"), kAcademic, kClerk, 0}};
}

std::vector<Exam> Exams() {
    // Takers are indexes into Examinees(); the first exam's 0 and 4 are both kClerk of kAcademic.
    // Both exams are running at TestNow: one from 30 minutes before to 90 after, the other from 10
    // before to 120 after.
    return {{kMidterm, kSafetyPaper, -30, 90, {0, 4}}, {kResit, kMixedPaper, -10, 120, {0}}};
}

}  // namespace scene

Scene Scene::Register() {
    Scene scene;
    scene.organisation = scene::Organisation();
    scene.examinees = scene::Examinees();
    return scene;
}

Scene Scene::Standard() {
    Scene scene = Register();
    scene.bankAndPapers = true;
    scene.exams = scene::Exams();
    return scene;
}

namespace {

bool Fail(const QString& why) {
    QTest::qFail(qPrintable(QStringLiteral("screen fixture: %1").arg(why)), __FILE__, __LINE__);
    return false;
}

bool CopyFolder(const QDir& from, const QDir& to) {
    for (const QFileInfo& entry :
         from.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = to.filePath(entry.fileName());
        // Folders are created and filled recursively; the first entry that fails ends the copy
        // with false.
        const bool copied = entry.isDir() ? to.mkdir(entry.fileName()) &&
                                                CopyFolder(QDir(entry.filePath()), QDir(target))
                                          : QFile::copy(entry.filePath(), target);
        if (!copied) {
            return false;
        }
    }
    return true;
}

}  // namespace

ScreenFixture::~ScreenFixture() {
    Leave();
}

bool ScreenFixture::Prepare(const Scene& scene) {
    // Leave runs first, so a copy from an earlier scene is no longer the working folder.
    Leave();
    m_prepared = std::make_unique<QTemporaryDir>();
    QString error;
    if (!m_prepared->isValid() || CreateInstallation(m_prepared->path(), &error).isEmpty()) {
        return Fail(QStringLiteral("no installation: %1").arg(error));
    }
    const QString previous = QDir::currentPath();
    // The builders write to the current working folder, so it is switched to the new installation
    // and switched back afterwards, whether the build succeeds or fails.
    QDir::setCurrent(m_prepared->path());
    // The builders write to the working folder and fail the test themselves.
    const auto build = [&]() -> bool {
        if (!scene.organisation.empty() && !WriteOrganisation(scene.organisation)) {
            return Fail(QStringLiteral("organisation not written"));
        }
        if (scene.bankAndPapers) {
            fixtures::AddStandardBankAndPapers();
        }
        m_examinees = scene.examinees;
        for (Participant& person : m_examinees) {
            person.eid = fixtures::AddExaminee(person.name, person.department, person.job);
            if (person.eid < 0) {
                return Fail(QStringLiteral("examinee not written"));
            }
        }
        m_examNos.clear();
        for (const scene::Exam& exam : scene.exams) {
            std::vector<Participant> takers;
            for (int taker : exam.takers) {
                // at() throws when a taker index is beyond the examinees.
                takers.push_back(m_examinees.at(size_t(taker)));
            }
            m_examNos << fixtures::AddExam(exam.name, exam.paper,
                                           fixtures::TimeText(exam.startMinutes),
                                           fixtures::TimeText(exam.endMinutes), takers);
        }
        if (scene.more) {
            scene.more();
        }
        // This catches failures the builders reported only through QTest, such as AddExam's seal
        // checks.
        return !QTest::currentTestFailed();
    };
    const bool built = build();
    QDir::setCurrent(previous);
    if (!built) {
        // Dropping a failed installation makes a later Fresh fail instead of copying a half-built
        // one.
        m_prepared.reset();
    }
    return built;
}

bool ScreenFixture::Fresh() {
    Leave();
    if (!m_prepared) {
        return Fail(QStringLiteral("Prepare() first"));
    }
    m_copy = std::make_unique<QTemporaryDir>();
    // Each call copies the installation again, so the writes of one test never reach the next.
    if (!m_copy->isValid() || !CopyFolder(QDir(m_prepared->path()), QDir(m_copy->path()))) {
        m_copy.reset();
        return Fail(QStringLiteral("the prepared installation cannot be copied"));
    }
    m_previousDir = QDir::currentPath();
    return QDir::setCurrent(m_copy->path()) || Fail(QStringLiteral("no working folder"));
}

void ScreenFixture::Leave() {
    if (m_copy) {
        // The working folder is restored before the reset, because QTemporaryDir removes its
        // folder when destroyed.
        QDir::setCurrent(m_previousDir);
        m_copy.reset();
    }
}

QString ScreenFixture::Path() const {
    return m_copy ? m_copy->path() : QString();
}

QString ScreenFixture::FilePath(const QString& name) const {
    return m_copy ? m_copy->filePath(name) : QString();
}

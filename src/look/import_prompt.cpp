/*
 * Runs a spreadsheet import from the choice of the workbook to the report of its result.
 * ChooseAndImport asks for the file, opens this dialog modally over the screen, and OnImport runs
 * the description's import through RunDatabaseWork, then emits Imported for the opener. m_busy is
 * shared by OnImport, the exit button and the event filter, so the dialog cannot be closed or
 * restarted while an import is running.
 */
#include "import_prompt.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>

#include "data/message_seam.h"
#include "data/sheet_reader.h"
#include "ui_import_prompt.h"

namespace {

// Asks for the workbook and insists on its name; empty when cancelled or
// refused.
QString ChooseImportFile(const ImportPromptDescription& description) {
    const QString path = Seam().OpenFileName(description.fileCaption, ImportFileFilter());
    // An empty path means the file dialog was cancelled; nothing is said.
    if (path.isEmpty()) {
        return {};
    }
    if (!IsImportFileName(path, description.baseName)) {
        Seam().Notice(description.wrongNameText, kNoticeTitle);
        return {};
    }
    return path;
}

}  // namespace

CImportPrompt::CImportPrompt(ImportPromptDescription description, const QString& path,
                             QWidget* parent)
    : QDialog(parent),
      m_ui(std::make_unique<Ui::CImportPrompt>()),
      m_description(std::move(description)),
      m_strPath(path) {
    m_ui->setupUi(this);
    setWindowTitle(m_description.windowTitle);
    m_ui->templateLabel->setText(
        QStringLiteral("1、%1必须要有按模板要求填写，").arg(m_description.sheetFileName));
    m_ui->durationLabel->setText(
        QStringLiteral("2、%1数量大时，可能需要几分钟，请稍等。").arg(m_description.whatText));
    m_ui->questionLabel->setText(QStringLiteral("确定要导入%1吗？").arg(m_description.whatText));
    adjustSize();
    // The size the layout settled on becomes fixed, never smaller than the minimum size.
    setFixedSize(size().expandedTo(minimumSize()));
    m_ui->notePanelFrame->setBackgroundRole(QPalette::Base);
    // Key presses reach the focused button first; filter them everywhere.
    installEventFilter(this);
    // Only widgets that exist now get the filter; any child created later does not.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->installEventFilter(this);
    }
    connect(m_ui->exitButton, &QAbstractButton::clicked, this, [this] {
        if (!IsBusy()) {
            reject();
        }
    });
    connect(m_ui->importButton, &QAbstractButton::clicked, this, &CImportPrompt::OnImport);
}

CImportPrompt::~CImportPrompt() = default;

bool CImportPrompt::eventFilter(QObject* watched, QEvent* event) {
    // Enter leaves like Escape; neither, nor the close box, acts while busy.
    if (event->type() == QEvent::Close && IsBusy()) {
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (!IsBusy()) {
                reject();
            }
            // The key is consumed even while busy, so it never reaches the focused button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CImportPrompt::ChooseAndImport(QWidget* opener, const ImportPromptDescription& description,
                                    const std::function<void()>& emptyList) {
    const QString path = ChooseImportFile(description);
    if (path.isEmpty()) {
        return;
    }
    // The dialog lives on the stack and exec blocks until it closes, so the connection to
    // emptyList lasts exactly as long as the dialog.
    CImportPrompt dialog(description, path, opener);
    if (emptyList) {
        connect(&dialog, &CImportPrompt::Imported, opener, emptyList);
    }
    dialog.exec();
}

void CImportPrompt::OnImport() {
    if (IsBusy()) {
        return;
    }
    // The buttons are collected once so that the same ones are enabled again afterwards.
    const QList<QAbstractButton*> buttons = findChildren<QAbstractButton*>();
    m_busy = true;
    for (QAbstractButton* button : buttons) {
        button->setEnabled(false);
    }
    // Keeps its default Refused status and empty message if the import never runs.
    ImportPromptOutcome outcome;
    const bool opened = RunDatabaseWork(this, windowTitle(), m_description.databaseFile,
                                        [&](CADOConn& conn, const WorkProgress& report) {
                                            outcome = m_description.import(conn, m_strPath, report);
                                        });
    for (QAbstractButton* button : buttons) {
        button->setEnabled(true);
    }
    m_busy = false;
    // When RunDatabaseWork returns false nothing is shown here and Imported is not emitted.
    if (opened) {
        Seam().Notice(outcome.status == ImportPromptOutcome::Status::Cancelled
                          ? m_description.cancelledText
                          : outcome.message,
                      kNoticeTitle);
        if (outcome.status == ImportPromptOutcome::Status::Imported) {
            emit Imported();
        }
    }
    // The dialog closes after every attempt, whether it succeeded, failed or was cancelled.
    accept();
}

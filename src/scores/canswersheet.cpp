/*
 * Shows one examinee's answer sheet as HTML in a read-only browser and exports the same sheet to
 * PDF. The constructor takes the sheet by move, renders it once and wires the two buttons.
 * OnExportPdf builds a default file name, asks where to save, and reports success or failure
 * through a notice.
 */
#include "scores/canswersheet.h"

#include <QFileInfo>

#include "data/message_seam.h"
#include "look/look.h"
#include "ui_canswersheet.h"

CAnswerSheet::CAnswerSheet(AnswerSheet sheet, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CAnswerSheet>()), m_sheet(std::move(sheet)) {
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowTitle(QStringLiteral("奥凡—考生答卷：%1（%2）").arg(m_sheet.name, m_sheet.examName));
    m_ui->sheetBrowser->setHtml(AnswerSheetHtml(m_sheet));
    // Read-only: Tab moves on to the buttons.
    m_ui->sheetBrowser->setTabChangesFocus(true);
    SetAccentButton(m_ui->exportPdfButton);
    connect(m_ui->exportPdfButton, &QPushButton::clicked, this, &CAnswerSheet::OnExportPdf);
    connect(m_ui->closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

CAnswerSheet::~CAnswerSheet() = default;

void CAnswerSheet::OnExportPdf() {
    QString name = QStringLiteral("答卷-%1-%2.pdf").arg(m_sheet.name, m_sheet.examName);
    for (QChar& c : name) {
        // Path separators, the other characters listed here and any control code below 32 each
        // become "_", so an exam named "a:b" gives a default name ending in "-a_b.pdf".
        if (QStringLiteral("/\\:*?\"<>|").contains(c) || c.unicode() < 32) {
            c = QLatin1Char('_');
        }
    }
    QString path =
        Seam().SaveFileName(QStringLiteral("导出PDF"), name, QStringLiteral("PDF文件(*.pdf)"));
    if (path.isEmpty()) {
        return;
    }
    // The check ignores letter case, so "x.PDF" is kept as it is while "x" becomes "x.pdf".
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".pdf");
    }
    QString error;
    if (!WriteAnswerSheetPdf(path, m_sheet, &error)) {
        Seam().Notice(error, kNoticeTitle);
        return;
    }
    // Only the file name is shown, not the folder.
    Seam().Notice(QStringLiteral("已导出答卷到%1").arg(QFileInfo(path).fileName()), kNoticeTitle);
}

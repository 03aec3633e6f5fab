/*
 * Asks for three inputs and makes one printed paper for the chosen name, as a document or a PDF.
 * Generate checks the inputs, then the template for document output, and reserves an output path.
 * It then draws and writes the paper while the buttons are disabled, and finally asks the desktop
 * to open the file. The dialog accepts only when that last step succeeds. ExportPaper is the entry
 * point from paper management.
 */
#include "cwordpaper.h"

#include <QDir>
#include <initializer_list>
#include <vector>

#include "data/clock.h"
#include "data/message_seam.h"
#include "papers/paper_pdf.h"
#include "papers/paper_print.h"
#include "ui_cwordpaper.h"

namespace {

// Keeps the buttons from being pressed twice while a paper is made.
class BusyScope {
public:
    // Each given widget is disabled here and re-enabled by the destructor. This happens on every
    // way out of the scope, early returns included, and whatever state the widget had before.
    explicit BusyScope(std::initializer_list<QWidget*> buttons) : m_buttons(buttons) {
        for (QWidget* button : m_buttons) {
            button->setEnabled(false);
        }
    }
    ~BusyScope() {
        for (QWidget* button : m_buttons) {
            button->setEnabled(true);
        }
    }
    // Not copyable, so one set of buttons cannot be re-enabled by two destructors.
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    std::vector<QWidget*> m_buttons;
};

}  // namespace

CWordPaper::CWordPaper(const QString& paperName, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CWordPaper>()), m_strPaperName(paperName) {
    m_ui->setupUi(this);
    m_ui->paperNameLabel->setText(QStringLiteral("试卷：") + m_strPaperName);
    m_ui->hintLabel->setStyleSheet(QStringLiteral("color: #6b7280;"));
    m_ui->headingLabel->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_ui->generateButton->setStyleSheet(QStringLiteral(
        "QPushButton { background: #2563af; color: white; font-weight: bold; border: 1px solid "
        "#1d4f8c; border-radius: 4px; padding: 5px 12px; } QPushButton:hover { background: "
        "#2f6fbd; } QPushButton:pressed { background: #1d4f8c; } QPushButton:disabled { "
        "background: #9db6d6; }"));
    // Width is fixed; height comes from sizeHint, taken after the style sheets are applied.
    setFixedSize(QSize(440, sizeHint().height()));

    connect(m_ui->clearButton, &QPushButton::clicked, this, &CWordPaper::OnClearInputs);
    connect(m_ui->generateButton, &QPushButton::clicked, this, &CWordPaper::OnGeneratePaper);
    connect(m_ui->pdfButton, &QPushButton::clicked, this, &CWordPaper::OnGeneratePdf);
    // Leaving this way makes ExportPaper return Rejected.
    connect(m_ui->exitButton, &QPushButton::clicked, this, &QDialog::reject);
}

CWordPaper::~CWordPaper() = default;

int CWordPaper::ExportPaper(QWidget* opener, const QString& paperName) {
    // No dialog is built for an empty name; only the notice is shown.
    if (paperName.isEmpty()) {
        Seam().Notice(QStringLiteral("请左键点击选择试卷！"), kNoticeTitle);
        return QDialog::Rejected;
    }
    CWordPaper dialog(paperName, opener);
    // exec blocks until the dialog closes. The result is Accepted only when Generate reached
    // accept.
    return dialog.exec();
}

void CWordPaper::OnClearInputs() {
    m_ui->examNameEdit->clear();
    m_ui->timeLimitEdit->clear();
    m_ui->passMarkEdit->clear();
}

void CWordPaper::OnGeneratePaper() {
    Generate(Output::Document);
}

void CWordPaper::OnGeneratePdf() {
    Generate(Output::Pdf);
}

void CWordPaper::Generate(Output output) {
    const PrintInputs inputs{m_ui->examNameEdit->text(), m_ui->timeLimitEdit->text(),
                             m_ui->passMarkEdit->text()};
    // Refused with a notice when IsComplete reports a missing field; nothing else is touched.
    if (!inputs.IsComplete()) {
        Seam().Notice(QStringLiteral("输入数据不能为空！"), kNoticeTitle);
        return;
    }
    // A template that cannot be filled is reported before anything is drawn.
    const QString templatePath = FindWordTemplate();
    // Only document output needs the template, so only it is checked, although the template path
    // is looked up for both outputs.
    if (output == Output::Document) {
        const QString problem = CheckWordTemplate(templatePath, kPaperBookmarks);
        if (!problem.isEmpty()) {
            Seam().Notice(problem, kNoticeTitle);
            return;
        }
    }
    // The name, current time and extension form the path. An empty path means the folder could not
    // be made, and the notice shows kPaperFolder's absolute path under the current directory.
    const QString path = PaperOutputPath(
        m_strPaperName, Now(),
        output == Output::Document ? QStringLiteral("docx") : QStringLiteral("pdf"));
    if (path.isEmpty()) {
        Seam().Notice(QStringLiteral("无法建立存放试卷的文件夹：\n") +
                          QDir::toNativeSeparators(QDir::current().absoluteFilePath(kPaperFolder)),
                      kNoticeTitle);
        return;
    }

    QString error;
    {
        // Notices raised inside this block appear while the buttons are still disabled. Leaving
        // the block by any return re-enables them.
        const BusyScope busy(
            {m_ui->clearButton, m_ui->generateButton, m_ui->pdfButton, m_ui->exitButton});
        PrintedPaper paper;
        QString refusal;
        // Any result other than Drawn stops here. An empty refusal stops without a notice.
        if (DrawPrintedPaper(m_strPaperName, inputs, &paper, &refusal) != PrintDrawResult::Drawn) {
            if (!refusal.isEmpty()) {
                Seam().Notice(refusal, kNoticeTitle);
            }
            return;
        }
        // A document is written through the checked template, a PDF directly. On failure, error
        // holds the text shown.
        const bool written = output == Output::Document
                                 ? WritePaperDocument(paper, templatePath, path, &error)
                                 : WritePaperPdf(paper, path, &error);
        if (!written) {
            Seam().Notice(error, kNoticeTitle);
            return;
        }
    }
    // When the file cannot be opened, the dialog stays open and the notice gives the saved file's
    // path.
    if (!Seam().OpenWithShell(path)) {
        // The document is kept: its path lets the administrator print it elsewhere.
        const QString lead = output == Output::Document
                                 ? QStringLiteral("本机没有安装word产品！")
                                 : QStringLiteral("本机没有可以打开PDF文件的程序！");
        Seam().Notice(lead + QStringLiteral("\n试卷已保存为：\n") + QDir::toNativeSeparators(path),
                      kProgramTitle);
        return;
    }
    // Reached only after the file was written and opened.
    accept();
}

/*
 * Item analysis dialog. AnalyseExam runs for one exam on a QThread with its own connections, and
 * the result is shown as a sortable item table, a summary table, a score histogram and a scatter
 * of facility against discrimination. StartAnalysis and OnAnalysed form a pair: the worker fills a
 * shared Job, and the queued finished signal moves its result into m_analysis, which every display
 * and export reads. Only one worker exists at a time, and the exam combo and exports are disabled
 * while it runs. Choosing to open a bank question stores its id and accepts the dialog, so the
 * caller can read it.
 */
#include "scores/citemanalysis.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTabBar>
#include <QThread>
#include <QtCharts/QChartView>
#include <QtCharts/QScatterSeries>
#include <cmath>

#include "data/adoconn.h"
#include "data/message_seam.h"
#include "data/schema.h"
#include "data/seals.h"
#include "look/connect_or_say.h"
#include "look/look.h"
#include "records/vocabulary.h"
#include "scores/cbankpassword.h"
#include "scores/item_analysis_pdf.h"
#include "scores/item_analysis_xlsx.h"
#include "scores/item_table_model.h"
#include "ui_citemanalysis.h"

namespace {

// Colours used in the question HTML: the first for standard answers, the second for flag reasons.
const QString kRightHex = QStringLiteral("#1d7a3a");
const QString kFlagHex = QStringLiteral("#b02a1e");

// A file name made of the exam's name: characters no file name may hold
// become "_".
QString FileNameOf(const QString& prefix, const QString& examName, const QString& suffix) {
    // For example, prefix "P-", exam "a:b" and suffix ".pdf" give "P-a_b.pdf".
    QString name = examName;
    for (QChar& c : name) {
        if (QStringLiteral("/\\:*?\"<>|").contains(c) || c.unicode() < 32) {
            c = QLatin1Char('_');
        }
    }
    return prefix + name + suffix;
}

QString WithSuffix(QString path, const QString& suffix) {
    // The check ignores letter case, so "x.XLSX" is kept while "x" becomes "x.xlsx".
    if (!path.endsWith(suffix, Qt::CaseInsensitive)) {
        path += suffix;
    }
    return path;
}

}  // namespace

// What the worker hands back.
struct CItemAnalysis::Job {
    // A copy of the exam number, so the worker never reads the dialog's members.
    qint64 examNo = 0;
    // Filled only when the personnel connection opened; otherwise it keeps its default value.
    ItemAnalysis result;
    QString failure;  // the connection that could not be opened, and why
};

CItemAnalysis::CItemAnalysis(qint64 examNo, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CItemAnalysis>()) {
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setMinimumSize(960, 600);

    // Both models are parented to the dialog. The view sees only the proxy, so view rows must be
    // mapped back to item rows.
    m_items = new ItemTableModel(this);
    m_sorted = new QSortFilterProxyModel(this);
    m_sorted->setSourceModel(m_items);
    // The proxy sorts by each cell's Qt::UserRole data, not by its shown text.
    m_sorted->setSortRole(Qt::UserRole);
    QTableView* table = m_ui->itemTable;
    table->setModel(m_sorted);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSortingEnabled(true);
    // The table starts sorted by question number, ascending.
    table->sortByColumn(ItemTableModel::kNumber, Qt::AscendingOrder);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(26);
    table->setAlternatingRowColors(true);
    table->setWordWrap(false);
    // One width for each of the model's columns.
    const int widths[ItemTableModel::kColumnCount] = {46, 60, 62, 300, 50, 50, 62, 62,
                                                      62, 58, 56, 56,  56, 56, 200};
    for (int c = 0; c < ItemTableModel::kColumnCount; ++c) {
        table->setColumnWidth(c, widths[c]);
    }
    table->horizontalHeader()->setStretchLastSection(true);
    // The item table and the detail pane share the splitter's extra room in the ratio 3:2.
    m_ui->itemsSplitter->setStretchFactor(0, 3);
    m_ui->itemsSplitter->setStretchFactor(1, 2);

    // A two-column model that ShowSummary rebuilds after each analysis.
    m_summary = new QStandardItemModel(0, 2, this);
    m_summary->setHorizontalHeaderLabels({QStringLiteral("项目"), QStringLiteral("数值")});
    m_ui->summaryTable->setModel(m_summary);
    m_ui->summaryTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ui->summaryTable->verticalHeader()->hide();
    m_ui->summaryTable->horizontalHeader()->setStretchLastSection(true);
    m_ui->summaryTable->setColumnWidth(0, 170);
    m_ui->summaryTable->setSelectionBehavior(QAbstractItemView::SelectRows);

    // Each chart view goes into its holder's layout, so both holders need a layout set in the
    // form.
    m_histogramView = new QChartView(m_ui->histogramHolder);
    m_histogramView->setObjectName(QStringLiteral("histogramView"));
    m_histogramView->setAccessibleName(QStringLiteral("成绩分布图"));
    m_histogramView->setRenderHint(QPainter::Antialiasing);
    m_ui->histogramHolder->layout()->addWidget(m_histogramView);
    m_scatterView = new QChartView(m_ui->scatterHolder);
    m_scatterView->setObjectName(QStringLiteral("scatterView"));
    m_scatterView->setAccessibleName(QStringLiteral("答对率与区分度图"));
    m_scatterView->setRenderHint(QPainter::Antialiasing);
    m_ui->scatterHolder->layout()->addWidget(m_scatterView);

    SetAccentButton(m_ui->exportPdfButton);
    // Stays off until ShowItem shows an item whose question is still in the bank.
    m_ui->openBankButton->setEnabled(false);

    // Tab walks the controls and leaves the tables and the text (the arrow
    // keys move within them); the charts repeat what the tables hold, so the
    // mouse alone reaches their points. The tab bar is named here, as the
    // form's order through the tab widget's proxy does not hold.
    for (QTableView* view : {table, m_ui->summaryTable}) {
        view->setTabKeyNavigation(false);
    }
    m_ui->questionBrowser->setTabChangesFocus(true);
    m_histogramView->setFocusPolicy(Qt::NoFocus);
    m_scatterView->setFocusPolicy(Qt::NoFocus);
    // If no QTabBar child is found, the form's own tab order stays.
    if (auto* bar = m_ui->tabWidget->findChild<QTabBar*>()) {
        QWidget* const order[] = {m_ui->examComboBox,
                                  bar,
                                  table,
                                  m_ui->questionBrowser,
                                  m_ui->openBankButton,
                                  m_ui->summaryTable,
                                  m_ui->exportExcelButton,
                                  m_ui->exportPdfButton,
                                  m_ui->closeButton};
        // Each step links one widget to the next, so the chain runs from the exam combo to the
        // close button.
        for (size_t i = 1; i < std::size(order); ++i) {
            QWidget::setTabOrder(order[i - 1], order[i]);
        }
    }

    {
        // If the connection fails, m_exams and the combo stay empty, but the analysis below still
        // starts.
        CADOConn personnel;
        if (ConnectOrSay(personnel, kPersonnelDb)) {
            m_exams = ExamsWithResults(personnel);
        }
    }
    // chosen stays -1 when examNo is not among the listed exams; the combo is then blank while
    // that exam is still analysed.
    int chosen = -1;
    for (size_t i = 0; i < m_exams.size(); ++i) {
        m_ui->examComboBox->addItem(
            QStringLiteral("%1（%2份成绩）").arg(m_exams[i].examName).arg(m_exams[i].results));
        if (m_exams[i].examNo == examNo) {
            chosen = static_cast<int>(i);
        }
    }
    // This is set before the combo is connected, so it does not start a second analysis through
    // OnExamChanged.
    m_ui->examComboBox->setCurrentIndex(chosen);

    connect(m_ui->examComboBox, &QComboBox::currentIndexChanged, this,
            &CItemAnalysis::OnExamChanged);
    connect(table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &CItemAnalysis::OnItemSelected);
    connect(m_ui->openBankButton, &QPushButton::clicked, this, &CItemAnalysis::OnOpenBank);
    connect(m_ui->exportExcelButton, &QPushButton::clicked, this, &CItemAnalysis::OnExportExcel);
    connect(m_ui->exportPdfButton, &QPushButton::clicked, this, &CItemAnalysis::OnExportPdf);
    connect(m_ui->closeButton, &QPushButton::clicked, this, &QDialog::reject);

    // The analysis starts last, after every signal it may lead to has been connected.
    StartAnalysis(examNo);
}

CItemAnalysis::~CItemAnalysis() {
    // The thread is joined before the dialog goes, so the worker never outlives the QThread
    // object. The Job stays alive through the worker's own shared pointer.
    if (m_worker) {
        m_worker->wait();
    }
}

// The exports are enabled only when the dialog is idle and the last analysis is Done.
// StartAnalysis resets m_analysis first, so both stay off during a run. The bank button is never
// re-enabled here; ShowItem does that.
void CItemAnalysis::SetBusy(bool busy) {
    m_ui->examComboBox->setEnabled(!busy);
    m_ui->exportExcelButton->setEnabled(!busy && m_analysis.status == AnalysisStatus::Done);
    m_ui->exportPdfButton->setEnabled(!busy && m_analysis.status == AnalysisStatus::Done);
    if (busy) {
        m_ui->statusLabel->setText(QStringLiteral("正在分析……"));
        m_ui->openBankButton->setEnabled(false);
    }
}

void CItemAnalysis::StartAnalysis(qint64 examNo) {
    // A request made while a worker exists is dropped, not queued.
    if (m_worker) {
        return;
    }
    m_examNo = examNo;
    // The clock runs from here until the result is shown, and feeds m_lastShowMs.
    m_clock.start();
    m_analysis = ItemAnalysis();
    SetBusy(true);
    auto job = std::make_shared<Job>();
    job->examNo = examNo;
    // The dialog keeps its own pointer to the job so OnAnalysed can collect the result.
    m_job = job;
    // The worker keeps its own connections; nothing of the screen is touched there.
    m_worker.reset(QThread::create([job] {
        CADOConn personnel;
        // On failure only the failure text is set and the result keeps its default.
        if (!personnel.Connect(kPersonnelDb)) {
            job->failure = personnel.FailureText();
            return;
        }
        CADOConn questions;
        // The bank connection is optional; without it, AnalyseExam gets a null bank.
        const bool bank = questions.Connect(kQuestionsDb);
        job->result = AnalyseExam(personnel, bank ? &questions : nullptr, job->examNo);
    }));
    // Queued, so OnAnalysed runs on the dialog's thread once the worker has finished.
    connect(m_worker.get(), &QThread::finished, this, &CItemAnalysis::OnAnalysed,
            Qt::QueuedConnection);
    m_worker->start();
}

void CItemAnalysis::OnAnalysed() {
    if (m_worker) {
        // Waiting makes sure the thread has fully ended before reset deletes it.
        m_worker->wait();
        m_worker.reset();
    }
    // Moving the job out makes any repeated call stop at the null check.
    const std::shared_ptr<Job> job = std::move(m_job);
    if (!job) {
        return;
    }
    m_analysis = std::move(job->result);
    SetBusy(false);
    // A connection failure skips the display and only reports the failure text.
    if (!job->failure.isEmpty()) {
        m_ui->statusLabel->setText(QStringLiteral("无法分析。"));
        Seam().Notice(job->failure, kProgramTitle);
        emit Analysed();
        return;
    }
    switch (m_analysis.status) {
        case AnalysisStatus::Tampered:
            TamperStop(kDatabaseTamperedText, 6);
            return;
        case AnalysisStatus::NoResults:
            m_ui->statusLabel->setText(QStringLiteral("这场考试没有成绩。"));
            Seam().Notice(QStringLiteral("考生成绩记录为空！"), kNoticeTitle);
            break;
        case AnalysisStatus::Failed:
            m_ui->statusLabel->setText(QStringLiteral("无法分析。"));
            Seam().Notice(WithDataFailure(QStringLiteral("试题分析失败！")), kNoticeTitle);
            break;
        case AnalysisStatus::Done:
            ShowAnalysis();
            // Nanoseconds are converted to milliseconds; for example, 1,500,000 ns gives 1.5. The
            // time includes building the display.
            m_lastShowMs = m_clock.nsecsElapsed() / 1e6;
            m_ui->statusLabel->setText(QStringLiteral("%1题，其中%2题有标记。")
                                           .arg(m_analysis.items.size())
                                           .arg(m_analysis.FlaggedCount()));
            break;
    }
    SetBusy(false);
    emit Analysed();
}

void CItemAnalysis::ShowAnalysis() {
    const ExamSummary& e = m_analysis.exam;
    // The coverage sentence is built from the exam summary, with notes appended as they apply.
    QString coverage = QStringLiteral("%1份成绩，试题统计基于其中%2份保留了作答的成绩")
                           .arg(e.results)
                           .arg(e.covered);
    // For example, with 10 results of which 7 are covered, the note counts 3 results without
    // answers.
    if (e.covered < e.results) {
        coverage +=
            QStringLiteral("（%1份记录于保留作答之前，没有作答）").arg(e.results - e.covered);
    }
    // The note about differing questions is added only when at least one result kept its answers.
    if (e.covered > 0 && !e.sameQuestions) {
        coverage += QStringLiteral("；各考生抽到的试题不同");
    }
    m_ui->coverageLabel->setText(coverage + QStringLiteral("。"));

    m_items->SetItems(m_analysis.items);
    ShowSummary();
    ShowCharts();
    // Item 0 is the first item in the model, which may not be the first shown row once the table
    // is sorted. With no items, the detail pane is cleared.
    if (!m_analysis.items.empty()) {
        SelectItem(0);
    } else {
        ShowItem(nullptr);
    }
}

void CItemAnalysis::ShowSummary() {
    const ExamSummary& e = m_analysis.exam;
    // Old rows are removed first, so switching exams does not pile up rows.
    m_summary->removeRows(0, m_summary->rowCount());
    // Each row is a name cell and a right-aligned value cell, and the model owns both.
    const auto add = [this](const QString& name, const QString& value) {
        auto* value_item = new QStandardItem(value);
        value_item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_summary->appendRow({new QStandardItem(name), value_item});
    };
    add(QStringLiteral("考试名称"), e.examName);
    add(QStringLiteral("试卷名称"), e.paperName);
    add(QStringLiteral("合格分数"), e.passMarkText);
    add(QStringLiteral("成绩份数"), QString::number(e.results));
    add(QStringLiteral("保留作答的成绩"), QString::number(e.covered));
    add(QStringLiteral("平均分"), FigureText(e.mean, 1));
    add(QStringLiteral("标准差"), FigureText(e.sd));
    add(QStringLiteral("中位数"), FigureText(e.median, 1));
    add(QStringLiteral("最高分"), FigureText(e.highest, 1));
    add(QStringLiteral("最低分"), FigureText(e.lowest, 1));
    add(QStringLiteral("合格人数"), QString::number(e.passed));
    add(QStringLiteral("合格率"), PercentText(e.passRate));
    add(QStringLiteral("信度（KR-20/α）"), FigureText(e.reliability));
    add(QStringLiteral("测量标准误"), FigureText(e.sem));
    add(QStringLiteral("每份试题数"), FigureText(e.questionsPerResult, 1));
    add(QStringLiteral("标记的试题"),
        QStringLiteral("%1 / %2").arg(m_analysis.FlaggedCount()).arg(m_analysis.items.size()));
}

void CItemAnalysis::ShowCharts() {
    QChart* oldHistogram = m_histogramView->chart();
    // QChartView::setChart hands back ownership of the previous chart, so it is deleted here after
    // the new one is in place.
    m_histogramView->setChart(MakeScoreHistogram(m_analysis).release());
    delete oldHistogram;

    QChart* oldScatter = m_scatterView->chart();
    // m_scatter keeps the new series pointers and the unplotted count for click lookups and the
    // note below.
    m_scatter = MakeFacilityScatter(m_analysis);
    m_scatterView->setChart(m_scatter.chart.release());
    delete oldScatter;
    // Only the new series are connected; the old ones were deleted with their chart.
    for (QScatterSeries* series : {m_scatter.plain, m_scatter.flagged}) {
        connect(series, &QScatterSeries::clicked, this, &CItemAnalysis::OnPointClicked);
    }
    QString note = QStringLiteral(
        "横轴为答对率，纵轴为区分度（高分组与低分组各取作答者的27%，两组答对率之差）。"
        "虚线为标记界线：答对率低于0.20或高于0.95、区分度低于0.20的试题会被标记。"
        "红色方块为有标记的试题；点击一点即转到该题。");
    // Items that could not be plotted are counted in the note, so the chart's point count can be
    // checked against the table.
    if (m_scatter.unplotted > 0) {
        note += QStringLiteral("另有%1题作答人数不足两人，无法计算区分度，未画出。")
                    .arg(m_scatter.unplotted);
    }
    m_ui->scatterNoteLabel->setText(note);
}

void CItemAnalysis::SelectItem(int item) {
    // The source row is mapped through the proxy; a row with no match, such as an out-of-range
    // index, is ignored.
    const QModelIndex source = m_items->index(item, 0);
    const QModelIndex shown = m_sorted->mapFromSource(source);
    if (!shown.isValid()) {
        return;
    }
    // Setting the current row fires currentRowChanged, which leads through OnItemSelected to
    // ShowItem.
    m_ui->itemTable->selectionModel()->setCurrentIndex(
        shown, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_ui->itemTable->scrollTo(shown);
}

int CItemAnalysis::SelectedItem() const {
    const QModelIndex current = m_ui->itemTable->selectionModel()->currentIndex();
    // Returns the row in the item model, not the sorted view, or -1 when no row is current.
    return current.isValid() ? m_sorted->mapToSource(current).row() : -1;
}

void CItemAnalysis::OnItemSelected() {
    ShowItem(m_items->Item(SelectedItem()));
}

void CItemAnalysis::ShowItem(const ItemStats* item) {
    // The labels are cleared first, so a question missing from the bank shows no values left from
    // the previous item.
    for (QLabel* value :
         {m_ui->bankIdValueLabel, m_ui->bankNumberValueLabel, m_ui->bankSubjectValueLabel,
          m_ui->bankDifficultyValueLabel, m_ui->bankObjectValueLabel, m_ui->bankAnswerValueLabel}) {
        value->clear();
    }
    m_ui->openBankButton->setEnabled(item && item->bank.found);
    if (!item) {
        m_ui->questionBrowser->clear();
        return;
    }
    // Every text from the data is escaped before it goes into the HTML.
    const auto e = [](const QString& text) { return text.toHtmlEscaped(); };
    m_ui->bankIdValueLabel->setText(QString::number(item->bankId));
    if (item->bank.found) {
        m_ui->bankNumberValueLabel->setText(QString::number(item->bank.number));
        m_ui->bankSubjectValueLabel->setText(item->bank.subject);
        m_ui->bankDifficultyValueLabel->setText(item->bank.difficulty);
        m_ui->bankObjectValueLabel->setText(item->bank.object);
        m_ui->bankAnswerValueLabel->setText(item->bank.answer);
    } else {
        m_ui->bankNumberValueLabel->setText(QStringLiteral("（题库中已无此题）"));
    }

    QString html = QStringLiteral("<p><b>%1</b>　试题ID %2　分值 %3</p>")
                       .arg(e(item->type))
                       .arg(item->bankId)
                       .arg(PlainNumberText(item->points));
    html += QStringLiteral("<p style='font-size:11pt'>%1</p>")
                .arg(item->bank.found
                         ? e(item->bank.stem).replace(QLatin1Char('\n'), QStringLiteral("<br/>"))
                         : QStringLiteral("<i>（题库中已无此题，题干无法显示）</i>"));
    if (item->OptionCount() > 0) {
        html += QStringLiteral(
            "<table cellspacing='0' cellpadding='3' border='0'><tr><th align='left'>选项</th>"
            "<th>选择</th><th>高分组</th><th>低分组</th></tr>");
        for (int l = 0; l < item->OptionCount(); ++l) {
            // Option letters run from A by option index.
            const QChar letter(QLatin1Char(static_cast<char>('A' + l)));
            // True/false items get the fixed texts for right and wrong instead of bank options.
            QString text = item->type == kTrueFalse
                               ? (l == 0 ? QStringLiteral("正确") : QStringLiteral("错误"))
                               : item->bank.options[static_cast<size_t>(l)];
            QString cell = QString(letter) + QStringLiteral("、") + e(text);
            // A standard answer holding several letters marks each of those options.
            if (item->standard.contains(letter)) {
                cell = QStringLiteral("<b style='color:%1'>%2（答案）</b>").arg(kRightHex, cell);
            }
            const size_t at = static_cast<size_t>(l);
            html += QStringLiteral(
                        "<tr><td>%1</td><td align='right'>%2</td><td align='right'>%3</td>"
                        "<td align='right'>%4</td></tr>")
                        .arg(cell, PercentText(item->OptionShare(l)),
                             PercentText(item->upperChosen[at] / item->groupSize),
                             PercentText(item->lowerChosen[at] / item->groupSize));
        }
        // A row for answers left blank closes the table.
        html +=
            QStringLiteral("<tr><td>未作答</td><td align='right'>%1</td><td></td><td></td></tr>")
                .arg(PercentText(item->OmittedShare()));
        html += QStringLiteral("</table>");
    }
    // The arguments fill markers from the lowest upward: the first call takes %1 and %2, the
    // single values take %3 and %4, the four-string call takes %5 to %8, then %9 and %10 follow.
    html += QStringLiteral(
                "<p>标准答案 <b style='color:%1'>%2</b>；作答%3人，答对%4人，答对率%5；"
                "区分度%6（高分组答对率%7，低分组%8，每组%9人）；点二列相关%10。</p>")
                .arg(kRightHex, e(item->standard))
                .arg(item->takers)
                .arg(item->correct)
                .arg(FigureText(item->facility), FigureText(item->discrimination),
                     FigureText(item->upperFacility), FigureText(item->lowerFacility))
                .arg(item->groupSize)
                .arg(FigureText(item->pointBiserial));
    // Each flag reason gets its own paragraph in the flag colour.
    for (const FlagReason& reason : item->flags) {
        html +=
            QStringLiteral("<p style='color:%1'><b>标记：</b>%2</p>").arg(kFlagHex, e(reason.text));
    }
    m_ui->questionBrowser->setHtml(html);
}

void CItemAnalysis::OnExamChanged(int index) {
    // Any index outside the exam list, including -1, is ignored.
    if (index < 0 || index >= static_cast<int>(m_exams.size())) {
        return;
    }
    StartAnalysis(m_exams[static_cast<size_t>(index)].examNo);
}

void CItemAnalysis::OnPointClicked(const QPointF& point) {
    // The sender is the series that was clicked. ItemAt maps the point to an item row, and a
    // negative row means no item.
    const auto* series = qobject_cast<const QScatterSeries*>(sender());
    const int item = m_scatter.ItemAt(series, point);
    if (item < 0) {
        return;
    }
    // The items tab is shown before the row is selected, so the chosen question is in view.
    m_ui->tabWidget->setCurrentWidget(m_ui->itemsTab);
    SelectItem(item);
}

void CItemAnalysis::OnOpenBank() {
    // Nothing happens unless the selected item's question is still in the bank.
    const ItemStats* item = m_items->Item(SelectedItem());
    if (!item || !item->bank.found) {
        return;
    }
    CBankPassword password(this);
    // Cancelling the password leaves the analysis open.
    if (password.exec() != QDialog::Accepted) {
        return;
    }
    // The caller reads this id through BankQuestionToOpen after the dialog has been accepted.
    m_bankQuestion = item->bankId;
    accept();
}

void CItemAnalysis::OnExportExcel() {
    // Only a finished analysis can be exported.
    if (m_analysis.status != AnalysisStatus::Done) {
        return;
    }
    // The default file name is built from the exam's name.
    QString path = Seam().SaveFileName(
        QStringLiteral("导出Excel"),
        FileNameOf(QStringLiteral("试题分析-"), m_analysis.exam.examName, QStringLiteral(".xlsx")),
        QStringLiteral("Excel工作簿(*.xlsx)"));
    if (path.isEmpty()) {
        return;
    }
    path = WithSuffix(path, QStringLiteral(".xlsx"));
    QString error;
    if (!ExportItemAnalysisXlsx(path, m_analysis, &error)) {
        Seam().Notice(error, kNoticeTitle);
        return;
    }
    // The notice shows only the file name, not the folder.
    Seam().Notice(QStringLiteral("已导出试题分析到%1").arg(QFileInfo(path).fileName()),
                  kNoticeTitle);
}

void CItemAnalysis::OnExportPdf() {
    // As with Excel, only a finished analysis can be exported.
    if (m_analysis.status != AnalysisStatus::Done) {
        return;
    }
    QString path = Seam().SaveFileName(
        QStringLiteral("导出PDF"),
        FileNameOf(QStringLiteral("试题分析-"), m_analysis.exam.examName, QStringLiteral(".pdf")),
        QStringLiteral("PDF文件(*.pdf)"));
    if (path.isEmpty()) {
        return;
    }
    path = WithSuffix(path, QStringLiteral(".pdf"));
    QString error;
    if (!WriteItemAnalysisPdf(path, m_analysis, &error)) {
        Seam().Notice(error, kNoticeTitle);
        return;
    }
    // On success the PDF's file name is reported, just as for Excel.
    Seam().Notice(QStringLiteral("已导出试题分析到%1").arg(QFileInfo(path).fileName()),
                  kNoticeTitle);
}

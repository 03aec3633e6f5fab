#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <memory>
#include <vector>

#include "scores/analysis_charts.h"
#include "scores/item_analysis.h"

class ItemTableModel;
class QChartView;
class QSortFilterProxyModel;
class QStandardItemModel;
class QThread;

namespace Ui {
class CItemAnalysis;
}

// 试题分析: how the questions of one exam worked and how the exam measured,
// over the answers kept with its results. Opened over the score query; the
// analysis runs off the screen's thread.
class CItemAnalysis : public QDialog {
    Q_OBJECT

public:
    explicit CItemAnalysis(qint64 examNo, QWidget* parent = nullptr);
    ~CItemAnalysis() override;

    // The bank question the user opened in the question bank (after giving
    // the system administrator's password); 0 for none.
    qint64 BankQuestionToOpen() const { return m_bankQuestion; }
    bool IsAnalysing() const { return m_worker != nullptr; }
    const ItemAnalysis& Analysis() const { return m_analysis; }
    // Milliseconds from asking for the analysis to showing it.
    double LastShowMs() const { return m_lastShowMs; }
    // Selects the question at this index of the analysis and shows it.
    void SelectItem(int item);
    // The index in the analysis of the question selected, or -1.
    int SelectedItem() const;
    // The scatter chart's series, for the points a user clicks.
    const ScatterChart& Scatter() const { return m_scatter; }

signals:
    // The analysis asked for last is shown (or was refused).
    void Analysed();

private slots:
    void OnExamChanged(int index);
    void OnAnalysed();
    void OnItemSelected();
    void OnPointClicked(const QPointF& point);
    void OnOpenBank();
    void OnExportExcel();
    void OnExportPdf();

private:
    struct Job;
    void StartAnalysis(qint64 examNo);
    void ShowAnalysis();
    void ShowSummary();
    void ShowCharts();
    void ShowItem(const ItemStats* item);
    void SetBusy(bool busy);

    std::unique_ptr<Ui::CItemAnalysis> m_ui;
    ItemTableModel* m_items = nullptr;          // owned by this
    QSortFilterProxyModel* m_sorted = nullptr;  // owned by this
    QStandardItemModel* m_summary = nullptr;    // owned by this
    QChartView* m_histogramView = nullptr;      // owned by its holder
    QChartView* m_scatterView = nullptr;        // owned by its holder
    ScatterChart m_scatter;                     // its chart belongs to the scatter view
    std::unique_ptr<QThread> m_worker;
    std::shared_ptr<Job> m_job;
    ItemAnalysis m_analysis;
    std::vector<ExamWithResults> m_exams;
    qint64 m_examNo = 0;
    qint64 m_bankQuestion = 0;
    QElapsedTimer m_clock;
    double m_lastShowMs = 0;
};

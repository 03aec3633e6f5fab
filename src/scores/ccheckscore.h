#pragma once

#include <QDialog>
#include <memory>
#include <vector>

#include "scores/score_query.h"

namespace Ui {
class CCheckScore;
}

// Score query: lists results by name, department, job and exam after
// verifying every seal, and hands up to 20 checked results of one exam to the
// score sheet.
class CCheckScore : public QDialog {
    Q_OBJECT

public:
    explicit CCheckScore(QWidget* parent = nullptr);
    ~CCheckScore() override;

private slots:
    void OnSelChangeDepartment(int index);
    void OnQuery();
    void OnClearOptions();
    void OnShowAll();
    void OnCheckAll();
    void OnUncheckAll();
    void OnExport();
    void OnExportExcel();
    void OnItemAnalysis();
    void OnAnswerSheet();
    void OnBack();
    void OnExit();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void EmptyList();
    // Shows a listing; false when it ended the program or showed a refusal.
    void ShowListing(const ResultListing& listing);
    void SetAllChecked(bool checked);
    // The result the user means: the first checked row, else the current
    // row; 0 for none.
    qint64 ChosenResultId() const;

    std::unique_ptr<Ui::CCheckScore> m_ui;
    // The rows the list shows, in list order.
    std::vector<ResultRow> m_rows;
};

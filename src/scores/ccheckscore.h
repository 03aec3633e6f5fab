#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

#include "scores/result_list_model.h"
#include "scores/score_query.h"

class CResultListModel;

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
    // Runs a query off the screen's thread with its own connection, then
    // shows what came of it.
    void RunQuery(const QString& title,
                  const std::function<ListOutcome(CADOConn&, const ResultSink&,
                                                  const QueryProgress&)>& query);
    // Shows a listing (its rows already held compactly), or the refusal or
    // tamper stop it stands for.
    void ShowListing(ListOutcome outcome, ResultTable rows);
    void SetAllChecked(bool checked);
    // The result the user means: the first checked row, else the current
    // row; 0 for none.
    qint64 ChosenResultId() const;

    std::unique_ptr<Ui::CCheckScore> m_ui;
    CResultListModel* m_model;  // owned by the screen; the rows the list shows
};

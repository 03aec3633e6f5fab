#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

#include "scores/score_query.h"

class CListModel;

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
    void OnBack();
    void OnExit();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void EmptyList();
    // Runs a query off the screen's thread with its own connection, then
    // shows what came of it.
    void RunQuery(const QString& title,
                  const std::function<ResultListing(CADOConn&, const QueryProgress&)>& query);
    // Shows a listing, or the refusal or tamper stop it stands for.
    void ShowListing(ResultListing listing);
    void SetAllChecked(bool checked);

    std::unique_ptr<Ui::CCheckScore> m_ui;
    CListModel* m_model;  // owned by the screen
    // The rows the list shows, in list order.
    std::vector<ResultRow> m_rows;
};

#pragma once

#include <QDate>
#include <QDialog>
#include <memory>

#include "scores/score_query.h"
#include "scores/score_sheet.h"

class QPrinter;
class QToolBar;
class QAction;

// The page background and the stamp of the sheet, from the program's pictures.
SheetPictures ScoreSheetPictures();

namespace Ui {
class CScoreMap;
}

// Score sheet: the handed-over results drawn as a printable page that
// scrolls, is saved as a picture or PDF and printed.
class CScoreMap : public QDialog {
    Q_OBJECT

public:
    explicit CScoreMap(const ScoreSheetData& data, QWidget* parent = nullptr);
    ~CScoreMap() override;

    // The page fitted onto the printer's page; false when printing failed.
    static bool PrintSheet(QPrinter* printer, const ScoreSheetData& data, const QDate& today);

private slots:
    void OnSaveImage();
    void OnPrint();
    void OnBackToQuery();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<Ui::CScoreMap> m_ui;
    QToolBar* m_toolBar = nullptr;  // owned by the dialog
    ScoreSheetData m_data;
};

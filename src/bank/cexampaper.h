#pragma once

#include <QDialog>
#include <memory>

#include "bank/question_search.h"

class CListModel;
class CReadEdit;
class CShowMap;
class QModelIndex;

namespace Ui {
class CExamPaper;
}

// The question bank: searching page by page, reading long cells, deleting one
// question or the whole bank, adding questions by hand with an optional
// picture, the spreadsheet import and the way to the settings screen.
class CExamPaper : public QDialog {
    Q_OBJECT

public:
    // A bank question ID other than 0 is listed and selected at once.
    explicit CExamPaper(qint64 questionId = 0, QWidget* parent = nullptr);
    ~CExamPaper() override;

    // The open picture viewer, or none.
    CShowMap* PictureView() const { return m_pPictureView.get(); }

private slots:
    void OnSearch();
    void OnFirstPage();
    void OnPrevPage();
    void OnNextPage();
    void OnLastPage();
    void OnClearSearch();
    void OnClearList();
    void OnTypeChange();
    void OnClearForm();
    void OnChoosePicture();
    void OnAddQuestion();
    void OnDeleteRow(const QModelIndex& index);
    void OnDeleteBank();
    void OnImportBank();
    void OnOpenTemplate();
    void OnSettings();
    void OnBack();
    void OnExit();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TurnTo(PageButton button);
    void ShowPage(const QuestionPage& page);
    void ShowPageControls(bool shown);
    void OnShowCell(int row, int column);
    void DeleteListedRow(int row);
    void ClosePictureView();
    // Lists the page of its type that holds the question and selects it.
    void ShowBankQuestion(qint64 id);

    std::unique_ptr<Ui::CExamPaper> m_ui;
    CListModel* m_model;  // owned by the screen
    int m_nPage = 1;
    int m_nPageCount = 0;
    std::unique_ptr<CShowMap> m_pPictureView;
    CReadEdit* m_cellBox = nullptr;  // owned by the list's viewport
    int m_cellRow = -1;
    int m_cellColumn = -1;
};

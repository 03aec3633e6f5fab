#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class CADOConn;

// The paper list of paper management, the rules of one paper and its
// deletion. Every step works on an open questions.mdb handed in by the caller.

// The list's columns: header and width in pixels.
struct PaperListColumn {
    QString header;
    int width;
};
extern const std::array<PaperListColumn, 10> kPaperListColumns;

// One list row per exampaper row, in table order: 编号, 名称, the counts and
// points of the three types, 满分, 创建时间; an empty (null) value gives an
// empty cell.
std::vector<QStringList> LoadPaperList(CADOConn& questions);

// The detail texts of the paper with 编号 number, one per type in the order
// of kQuestionTypes: "每题" + points + "分。" + rule, or empty when the type
// has no points.
struct PaperDetails {
    bool found = false;
    std::array<QString, 3> texts;
};
PaperDetails ReadPaperDetails(CADOConn& questions, int number);

// Deletes the paper with 编号 number: its exampaper row and, for a
// multi-subject paper, its sections, with both tables renumbered, in one
// transaction. False (nothing deleted) when there is no such row or a step
// fails.
bool DeletePaper(CADOConn& questions, int number);

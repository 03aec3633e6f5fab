#pragma once

#include <QStringList>

class CADOConn;

// The subjects of table Subject (questions.mdb) that screens offer as
// choices: every non-empty 科目 in table order. Empty when none can be read.
QStringList ReadSubjectNames(CADOConn& questions);

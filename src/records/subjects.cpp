/*
 * Reads every non-empty 科目 from table Subject in rowid order through the given connection,
 * dropping empty names.
 */
#include "records/subjects.h"

#include "data/adoconn.h"

QStringList ReadSubjectNames(CADOConn& questions) {
    QStringList names;
    CRecordset rs = questions.Query(QStringLiteral("select 科目 from Subject order by rowid"));
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        const QString name = rs.GetString(QStringLiteral("科目"));
        if (!name.isEmpty()) {
            names << name;
        }
    }
    return names;
}

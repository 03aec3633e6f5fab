#include "scores/xlsx_workbook.h"

#include <QFile>

OwnedWorkbook NewWorkbook(const QString& path, QString* reason) {
    // libxlsxwriter builds the workbook in a temporary folder and writes the
    // file only on close; an unwritable target is found first here.
    QFile probe(path);
    const bool existed = probe.exists();
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Append)) {
        *reason = probe.errorString();
        return nullptr;
    }
    probe.close();
    if (!existed) {
        probe.remove();
    }
    const QByteArray target = QFile::encodeName(path);
    OwnedWorkbook workbook(workbook_new(target.constData()));
    if (!workbook) {
        *reason = QStringLiteral("无法创建工作簿");
    }
    return workbook;
}

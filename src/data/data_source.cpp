/*
 * Holds one static DataSource, built as the files by default, which CurrentDataSource reads and
 * UseDataSource replaces whole.
 */
#include "data/data_source.h"

namespace {

DataSource& Current() {
    static DataSource source;
    return source;
}

}  // namespace

const DataSource& CurrentDataSource() {
    return Current();
}

void UseDataSource(const DataSource& source) {
    Current() = source;
}

bool IsSharedDatabaseName(const QString& file) {
    return file == QLatin1String("personnel.mdb") || file == QLatin1String("questions.mdb");
}

#pragma once

#include <memory>

#include "data/sql_session.h"

// Opens a SQLCipher database file keyed with the database password; with
// `create` a missing file is made. On failure returns null and the text for
// the user in *problem and the engine's code in *code.
std::unique_ptr<SqlSession> OpenSqlCipherFile(const QString& file, bool create, QString* problem,
                                              int* code);

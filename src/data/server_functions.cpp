/*
 * Builds the SQL that creates the server-side seat functions. The build settings and answer keys
 * are written into the SQL template, which is then cut into single statements at separator lines
 * holding only "--;", with note lines removed. SeatFunctionSignatures lists those functions by
 * name and argument types, which must match the parameters the template declares.
 */
#include "data/server_functions.h"

#include <QRegularExpression>

#include "data/pg_session.h"
#include "kelvo_build_settings.h"
#include "server_functions_sql.h"

QStringList ServerFunctionStatements() {
    QStringList keys;
    for (const char* key : kelvo_build::kAnswerKeys) {
        // Each key becomes a quoted SQL literal, joined as 'k1', 'k2', … in kAnswerKeys order, the
        // same order EncodeAnswer indexes.
        keys << QStringLiteral("'%1'").arg(QLatin1String(key));
    }
    // The settings are digits (the build checks them), so they go into the
    // text as they are.
    const QString filled =
        QString::fromUtf8(kServerFunctionsSql)
            .replace(QLatin1String("{ticket_prefix}"), QLatin1String(kelvo_build::kTicketPrefix))
            .replace(QLatin1String("{result_prefix}"), QLatin1String(kelvo_build::kResultPrefix))
            .replace(QLatin1String("{count_text}"), QLatin1String(kelvo_build::kCountText))
            .replace(QLatin1String("{taken_addend}"), QString::number(kelvo_build::kTakenAddend))
            .replace(QLatin1String("{pass_addend}"), QString::number(kelvo_build::kPassAddend))
            .replace(QLatin1String("{score_multiplier}"),
                     QString::number(kelvo_build::kScoreMultiplier))
            .replace(QLatin1String("{score_addend}"), QString::number(kelvo_build::kScoreAddend))
            .replace(QLatin1String("{answer_keys}"), keys.join(QStringLiteral(", ")))
            .replace(QLatin1String("{lock_class}"), QString::number(kServerLockClass));
    // The notes between the statements go: the wrapper reads quotes and
    // placeholders outside quoted bodies, and a note's apostrophe is neither.
    QStringList statements;
    // A separator counts only with a newline on both sides; empty pieces are skipped.
    for (const QString& part :
         filled.split(QRegularExpression(QStringLiteral("\\n--;\\n")), Qt::SkipEmptyParts)) {
        QStringList lines = part.split(QLatin1Char('\n'));
        // Any line whose first two characters are "--" is removed, even inside a function body; an
        // indented note stays.
        lines.removeIf([](const QString& line) { return line.startsWith(QLatin1String("--")); });
        const QString statement = lines.join(QLatin1Char('\n')).trimmed();
        if (!statement.isEmpty()) {
            statements << statement;
        }
    }
    return statements;
}

// Each name with its argument types, the form PostgreSQL uses to pick one function among
// overloads.
QStringList SeatFunctionSignatures() {
    return {
        QStringLiteral("kelvo_draw(bigint, text, text, text, bigint, text, text)"),
        QStringLiteral("kelvo_write_mark(bigint, bigint, text, text, bigint, text, bigint)"),
        QStringLiteral("kelvo_save_progress(bigint, text, bigint, text)"),
        QStringLiteral("kelvo_end_exam(bigint, text, text, text)"),
        QStringLiteral("kelvo_hand_in(bigint, text, text, text, bigint, text, text, text, text)"),
    };
}

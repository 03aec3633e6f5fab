/*
 * Turns the raw values of workbook cells into fixed texts. A number format is first classified
 * into a NumberShape, either from its built-in number or from its format code, and SerialCellText
 * then renders a day number in that shape, counting days from 1900 or from 1904. NumberCellText
 * gives the general form used for plain numbers and for serials outside the calendar. OpenDocument
 * date and duration strings are matched by pattern and reshaped into the same texts.
 */
#include "sheet_cells.h"

#include <QDate>
#include <QRegularExpression>
#include <cmath>

namespace {

// Hours wrap at 24 for a time of day and run on for elapsed time: 90000 seconds gives 01:00:00 as
// a time and 25:00:00 as elapsed. Callers pass only non-negative seconds.
QString TimeText(qint64 seconds, bool elapsed) {
    const qint64 hours = elapsed ? seconds / 3600 : (seconds / 3600) % 24;
    return QStringLiteral("%1:%2:%3")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString NumberCellText(double value) {
    if (!std::isfinite(value)) {
        return {};
    }
    // Whole numbers below 1e15 print with no decimal point or exponent, so 3.0 gives '3'; 2.5 goes
    // to the 'g' form below.
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        return QString::number(static_cast<qint64>(value));
    }
    // Fifteen significant digits, as a spreadsheet shows a general number.
    return QString::number(value, 'g', 15);
}

// Only the listed ids are dates or times and any other id is a plain number; StreamBiffSheet looks
// an id up in the workbook's own formats before it comes here.
NumberShape BuiltInFormatShape(int formatId) {
    switch (formatId) {
        case 14:
        case 15:
        case 16:
        case 17:
        // Chinese, Japanese and Korean Excel: 年月日 and their kin.
        case 27:
        case 28:
        case 29:
        case 30:
        case 31:
        case 36:
        case 50:
        case 51:
        case 52:
        case 53:
        case 54:
        case 57:
        case 58:
            return NumberShape::Date;
        case 18:
        case 19:
        case 20:
        case 21:
        case 45:
        case 47:
        case 32:
        case 33:
        case 34:
        case 35:
        case 55:
        case 56:
            return NumberShape::Time;
        case 22:
            return NumberShape::DateTime;
        case 46:
            return NumberShape::Duration;
        default:
            return NumberShape::Number;
    }
}

NumberShape FormatCodeShape(const QString& code) {
    // The first section shows positive numbers; what is quoted, escaped or a
    // fill or spacing character is literal text.
    QString letters;
    bool elapsed = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        // Only the first section counts, so '0;[Red]-0' reads as '0'.
        if (c == QLatin1Char(';')) {
            break;
        }
        if (c == QLatin1Char('"')) {
            const int end = code.indexOf(QLatin1Char('"'), i + 1);
            // An unclosed quote makes the rest of the code literal.
            i = end < 0 ? code.size() : end;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            // The character after a backslash, underscore or asterisk is stepped over as literal.
            ++i;
        } else if (c == QLatin1Char('[')) {
            // [Red], [$-804], [DBNum1]; [h], [mm], [ss] are elapsed time.
            const int end = code.indexOf(QLatin1Char(']'), i + 1);
            const QString inside = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            static const QRegularExpression kElapsed(QStringLiteral("^(h+|m+|s+)$"));
            // An elapsed bracket adds its unit letter, so '[h]:mm' still counts as time; colour,
            // locale and other brackets add nothing.
            if (kElapsed.match(inside).hasMatch()) {
                elapsed = true;
                letters += inside.at(0);
            }
            i = end < 0 ? code.size() : end;
        } else {
            letters += c.toLower();
        }
    }
    // A General code is a number whatever else its section holds.
    if (letters.contains(QLatin1String("general"))) {
        return NumberShape::Number;
    }
    const bool day = letters.contains(QLatin1Char('y')) || letters.contains(QLatin1Char('d'));
    // 'm' alone can be month or minute, so only y or d marks a day and only h, s or am/pm marks a
    // time: 'yyyy-mm-dd' is a Date, 'h:mm' a Time, 'yyyy-mm-dd hh:mm' a DateTime.
    const bool time = letters.contains(QLatin1Char('h')) || letters.contains(QLatin1Char('s')) ||
                      letters.contains(QLatin1String("am/pm"));
    // Elapsed time wins over any day letters.
    if (elapsed) {
        return NumberShape::Duration;
    }
    if (day && time) {
        return NumberShape::DateTime;
    }
    if (day) {
        return NumberShape::Date;
    }
    if (time) {
        return NumberShape::Time;
    }
    // "mmm" alone names a month; digits or a hash make it a number format.
    if (letters.contains(QLatin1Char('m')) && !letters.contains(QLatin1Char('0')) &&
        !letters.contains(QLatin1Char('#'))) {
        return NumberShape::Date;
    }
    return NumberShape::Number;
}

QString SerialCellText(double serial, NumberShape shape, bool from1904) {
    if (shape == NumberShape::Number || !std::isfinite(serial) || serial < 0 ||
        serial >= 2958466) {  // past 9999-12-31
        return NumberCellText(serial);
    }
    // Rounded to the nearest second before the split, so 0.99999999 gives day 1 at 00:00:00 and
    // not 23:59:59. Example: 45306.4375 gives 3914476200 seconds, day 45306 and 37800 seconds,
    // which as DateTime reads '2024-01-15 10:30:00'.
    qint64 seconds = std::llround(serial * 86400.0);
    if (shape == NumberShape::Duration) {
        return TimeText(seconds, true);
    }
    if (shape == NumberShape::Time) {
        return TimeText(seconds % 86400, false);
    }
    const qint64 days = seconds / 86400;
    QString day;
    // In the 1904 count day 0 is 1904-01-01. In the 1900 count day 0 is 1899-12-31, day 59 is
    // 1899-12-31 + 59 = 1900-02-28, and day 61 is 1899-12-30 + 61 = 1900-03-01.
    if (from1904) {
        day = QDate(1904, 1, 1).addDays(days).toString(Qt::ISODate);
    } else if (days == 60) {
        // Excel's day that never was, kept for Lotus 1-2-3.
        day = QStringLiteral("1900-02-29");
    } else {
        // Day 1 is 1900-01-01; from day 61 on the false 29 February is
        // counted.
        day = QDate(1899, 12, days < 60 ? 31 : 30).addDays(days).toString(Qt::ISODate);
    }
    if (shape == NumberShape::Date) {
        return day;
    }
    return day + QLatin1Char(' ') + TimeText(seconds % 86400, false);
}

// Only the date at the start and an optional time to the second are used; fractions and anything
// after them, such as a zone, are dropped. '2024-01-15T00:00:00' gives '2024-01-15', and a value
// that does not start with a date comes back unchanged.
QString OdfDateText(const QString& value) {
    static const QRegularExpression kDate(
        QStringLiteral("^(-?\\d{4,}-\\d{2}-\\d{2})(?:T(\\d{2}):(\\d{2}):(\\d{2})(?:[.,]\\d+)?)?"));
    const QRegularExpressionMatch match = kDate.match(value);
    if (!match.hasMatch()) {
        return value;
    }
    const QString time = match.captured(2).isEmpty()
                             ? QString()
                             : QStringLiteral("%1:%2:%3")
                                   .arg(match.captured(2), match.captured(3), match.captured(4));
    if (time.isEmpty() || time == QLatin1String("00:00:00")) {
        return match.captured(1);
    }
    return match.captured(1) + QLatin1Char(' ') + time;
}

// The whole value must match: 'PT10H30M00S' gives 10*3600 + 30*60 = 37800 seconds, '10:30:00'. A
// day counts as 24 hours, so 'P1DT2H' gives '26:00:00', and fractional seconds round to the
// nearest second.
QString OdfTimeText(const QString& value) {
    static const QRegularExpression kDuration(QStringLiteral(
        "^(-)?P(?:(\\d+)D)?(?:T(?:(\\d+)H)?(?:(\\d+)M)?(?:(\\d+(?:[.,]\\d+)?)S)?)?$"));
    const QRegularExpressionMatch match = kDuration.match(value);
    // 'P' and 'PT' match the pattern with no part at all; the length test returns them as written.
    if (!match.hasMatch() || value.size() < 3) {
        return value;
    }
    const double seconds =
        match.captured(2).toDouble() * 86400 + match.captured(3).toDouble() * 3600 +
        match.captured(4).toDouble() * 60 +
        QString(match.captured(5)).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    const QString text = TimeText(std::llround(seconds), true);
    return match.captured(1).isEmpty() ? text : QLatin1Char('-') + text;
}

#pragma once

#include <QString>

// How a cell of a workbook reads as text, the same for every format: what the
// workbook helper sends and what the program takes.
//
// - a text cell: its text;
// - a number: as a general number, 1 as "1", 2.5 as "2.5", fifteen
//   significant digits at most (a percentage or a currency is its number);
// - a date, a time or both (a number shown in a date or time format, or an
//   OpenDocument date or time): "2024-01-15", "10:30:00",
//   "2024-01-15 10:30:00", whatever the format's own order and words;
// - TRUE or FALSE as "TRUE" and "FALSE";
// - a formula: the result the saving program stored, read as above (an error
//   result as its code, such as "#DIV/0!");
// - an empty cell or an empty text: "".

// The text a person sees in a number cell shown in the general format.
QString NumberCellText(double value);

// What a number format shows of its number.
enum class NumberShape {
    Number,
    Date,      // day only
    Time,      // time of day only
    DateTime,  // day and time
    Duration,  // elapsed hours ([h]:mm), which may pass 24
};

// The shape of one of Excel's built-in number formats (by number, as .xls
// and .xlsx store them), the Chinese-locale dates and times included.
NumberShape BuiltInFormatShape(int formatId);
// The shape of a format code such as "yyyy-mm-dd" or "0.00%".
NumberShape FormatCodeShape(const QString& code);

// A spreadsheet's day number (1 is 1900-01-01, or 1904-01-02 in a workbook
// that counts from 1904) as the text of `shape`; a number outside the
// calendar stays a number.
QString SerialCellText(double serial, NumberShape shape, bool from1904);

// An OpenDocument date ("2024-01-15" or "2024-01-15T10:30:00") and time
// ("PT10H30M00S") value as text; what does not read stays as written.
QString OdfDateText(const QString& value);
QString OdfTimeText(const QString& value);

inline QString BoolCellText(bool value) {
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

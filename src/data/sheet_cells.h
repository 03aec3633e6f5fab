#pragma once

#include <QString>

// How a cell of a workbook reads as text, the same for every format: what the
// workbook helper sends and what the program takes.

// The text a person sees in a number cell shown in the general format: 1 as
// "1", 2.5 as "2.5", fifteen significant digits at most.
QString NumberCellText(double value);

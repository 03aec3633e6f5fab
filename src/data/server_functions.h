#pragma once

#include <QStringList>

// The statements that make the server's exam-seat functions and the sheet
// table they keep (drawing, progress marks, the end of an expired exam and
// the hand-in with its grading and seals), with the build's settings in them.
QStringList ServerFunctionStatements();

// The functions a seat's login may call, by their signatures.
QStringList SeatFunctionSignatures();

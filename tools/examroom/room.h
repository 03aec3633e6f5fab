#pragma once

#include <QString>

// What the room's parent and its seat processes agree on.

// The exam every seat sits, and the one department and job of its examinees
// (a department and job the demo's settings offer on the entry screen).
inline const QString kRoomExamName = QStringLiteral("考场负载测验");
inline const QString kRoomDepartment = QStringLiteral("教务处");
inline const QString kRoomJob = QStringLiteral("科员");
// The login the seats use: a member of kelvo_seat, as a real room's seats.
inline const QString kSeatLogin = QStringLiteral("room_seat");
// A progress save after every this many answers, besides the one at the
// start: with the think time the window gives (a few seconds) about the rate
// of the exam screen's saves every few seconds.
inline constexpr int kAnswersPerSave = 2;

// "seat0001" for seat 1.
inline QString SeatName(int seat) {
    return QStringLiteral("seat%1").arg(seat, 4, 10, QLatin1Char('0'));
}

// What each seat process writes into its folder.
inline const QString kFiguresFile = QStringLiteral("figures.txt");  // "OPERATION MS" lines
inline const QString kAnswersFile = QStringLiteral("answers.txt");  // "NUMBER ANSWER" lines
inline const QString kSeatLogFile = QStringLiteral("seat.log");     // its stdout and stderr

// The operations timed by the seats, as named in the figures file.
inline const char* const kQueryOp = "query";
inline const char* const kEnterOp = "enter";
inline const char* const kSaveOp = "save";
inline const char* const kSubmitOp = "submit";
inline const char* const kAnswerOp = "answer";
inline const char* const kOpenOp = "open";

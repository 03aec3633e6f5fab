#pragma once

#include <QString>
#include <vector>

#include "prepare.h"
#include "seats_run.h"

struct CheckLine {
    QString name;
    bool ok = false;
    QString detail;  // what failed, or a figure when it holds
};

// Reads the room's rows on the server with plain queries and checks them
// against the seals' formulas and what the seats did: one taken participant
// and one result per seat, every seal, the exam's count code, 编号 without
// gaps, kept answers adding up to each result and matching the answers the
// seat gave; and that every seat ended well and every killed seat continued.
std::vector<CheckLine> CheckRoom(const Room& room, const RunOutcome& run);

#pragma once

#include <QString>

class CADOConn;

// Connects the wrapper to a database; when it cannot, shows why (where, a
// short reason and the engine's words) in a box titled "Kelvo" and returns
// false.
bool ConnectOrSay(CADOConn& conn, const QString& file);

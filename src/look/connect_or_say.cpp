/*
 * Connects, or on failure shows the connection's own failure text and returns false.
 */
#include "look/connect_or_say.h"

#include "data/adoconn.h"
#include "data/message_seam.h"

bool ConnectOrSay(CADOConn& conn, const QString& file) {
    if (conn.Connect(file)) {
        return true;
    }
    Seam().Notice(conn.FailureText(), kProgramTitle);
    return false;
}

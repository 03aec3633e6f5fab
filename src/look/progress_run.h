#pragma once

#include <QString>
#include <functional>

class CADOConn;
class QWidget;

// Progress of long work: a label, the steps done and the steps in all (0 when
// not known yet). Returns false once the user has cancelled.
using WorkProgress = std::function<bool(const QString& label, int done, int total)>;

// Runs `work` on a worker thread while a progress dialog over `parent` shows
// how far it got and offers to cancel; the window stays responsive. The
// dialog appears only when the work takes longer than a moment. `work` must
// not touch widgets or the message seam.
void RunWithProgress(QWidget* parent, const QString& title,
                     const std::function<void(const WorkProgress& progress)>& work);

// Connects a database file of the working folder here (a refused file shows
// the engine's message), then runs `work` on that connection through
// RunWithProgress and disconnects. False when the file could not be opened.
bool RunDatabaseWork(QWidget* parent, const QString& title, const QString& file,
                     const std::function<void(CADOConn& conn, const WorkProgress& progress)>& work);

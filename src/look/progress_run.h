#pragma once

#include <QString>
#include <functional>

class CADOConn;
class QWidget;

// Progress of long work: a label, the steps done and the steps in all (0 when
// not known yet). Returns false once the user has cancelled.
using WorkProgress = std::function<bool(const QString& label, int done, int total)>;

// Runs `work` on a worker thread while the screen stays responsive and shows
// it is busy; when the work takes longer than 300 ms a progress window over
// `parent` shows how far it got and, when `cancellable`, offers to cancel
// (the work then sees its progress calls return false and must leave
// nothing changed). Returns when the work has ended; meanwhile the window
// cannot be closed under it. `work` must not touch widgets or the message
// seam.
void RunWithProgress(QWidget* parent, const QString& title,
                     const std::function<void(const WorkProgress& progress)>& work,
                     bool cancellable = true);

// The same with a connection of the worker's own to a database file of the
// working folder, opened and closed on the worker thread. False when the file
// could not be opened; what failed is then shown here, once.
bool RunDatabaseWork(QWidget* parent, const QString& title, const QString& file,
                     const std::function<void(CADOConn& conn, const WorkProgress& progress)>& work,
                     bool cancellable = true);

// The delay before the progress window shows.
inline constexpr int kProgressDelayMs = 300;

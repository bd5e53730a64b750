// The jobs of the private CUPS server that scripts/private-cups.sh starts for
// the printing tests: its queue's backend keeps each finished job as
// job-N.pdf plus job-N.title in one folder, and these find and wait for them.
// The folder is LAMELOR_TEST_PRINTER_OUTPUT, else "out" beside the socket
// CUPS_SERVER names.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The private server's queue, its default printer.
inline constexpr char kQueue[] = "LamelorPDF";

// The server's socket, from CUPS_SERVER; empty when unset.
QString CupsSocket();

// True when CUPS_SERVER names a socket that exists and the scheduler answers
// through it.
bool PrivateCupsRunning();

// The folder the backend keeps finished jobs in (see above).
QString JobOutputFolder();

// The job numbers whose output the backend has finished, in ascending order.
QList<int> FinishedJobs();

// The newest finished job, or 0 when there is none yet.
int LastJob();

// The path of job `job`'s output file with `suffix` ("pdf" or "title").
QString JobFile(int job, const char* suffix);

// The next job after `after`, or -1 with a reason when none comes in time or
// the queue stops (how CUPS reports a failing filter or backend).
int WaitForJobAfter(int after, QString& error);

// A file's bytes; empty when it cannot be read.
QByteArray ReadAll(const QString& path);

// What the print service said about the last job Qt handed to it.
#pragma once

#include <optional>
#include <string>

// Qt submits a job and drops the service's answer, so a refused page (a queue
// that rejects jobs, a vanished printer) would pass for printed. Qt's CUPS
// plugin talks to the service through libcups on this same thread; libcups
// keeps the status of the thread's last request, which after QPainter::end()
// is the job submission. Returns the service's reason when that request
// failed, nothing when it succeeded or when libcups is not in use.
std::optional<std::string> LastPrintServiceFailure();

// One whole export: model, transforms, the run, the writers, the output's
// temporary name and the exit status.
#pragma once

#include "export/export_options.h"

// The exit status (export/exit_status.h). Messages go to standard error.
int RunExport(const ExportOptions& options);

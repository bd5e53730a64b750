// The command line of lamelor-export, read with CLI11.
#pragma once

#include "export/run/export_options.h"

// Fills `options` from the arguments. Returns -1 to go on, or the exit
// status to end with: 0 after --help or --version, kExitBadArguments after
// printing what is wrong.
int ReadCommandLine(int argc, char** argv, ExportOptions& options);

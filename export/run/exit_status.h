// The export program's exit statuses, as documented in --help and the README.
#pragma once

#include "model/message_sink.h"

enum ExitStatus : int {
  kExitOk = 0,
  kExitFailure = 1,       // anything unexpected
  kExitBadArguments = 2,  // options, option values, a transform the window would refuse
  kExitPageTooSmall = 3,  // the window's size or resolution message
  kExitModelRefused = 4,  // the reader's message, as the window shows it
  kExitCannotWrite = 5,   // output exists (without --force) or cannot be written
  kExitNoSlices = 6,      // the first slice is beyond the model: nothing written
  kExitOutOfMemory = kRelocateMemoryExitCode,
  kExitInterrupted = 130,  // SIGINT; SIGTERM gives 143
};

#include "model/message_sink.h"

#include <cstdlib>

#include "model/texts.h"

void FailRelocateMemory(MessageSink& sink) {
  // The box is modal: the user reads why the program stops before it does.
  sink.ShowError(Texts().relocateMemory);
  std::exit(kRelocateMemoryExitCode);
}

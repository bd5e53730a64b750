// lamelor-export: every slice of a model to files, as the window prints them.
#include "export/command_line.h"
#include "export/export_run.h"

int main(int argc, char** argv) {
  ExportOptions options;
  const int status = ReadCommandLine(argc, argv, options);
  if (status >= 0) return status;
  return RunExport(options);
}

// lamelor-export: every slice of a model to files, as the window prints them.
#include <malloc.h>

#include "export/cli/command_line.h"
#include "export/run/export_run.h"

int main(int argc, char** argv) {
  // Every slice allocates a page and frees it a page later. Kept in the heap
  // instead of mapped and unmapped each time, the three pages in flight are
  // reused without the kernel zeroing and faulting in 4 MB per slice; the
  // peak stays the same.
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  ExportOptions options;
  const int status = ReadCommandLine(argc, argv, options);
  if (status >= 0) return status;
  return RunExport(options);
}

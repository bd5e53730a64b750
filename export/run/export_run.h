// One whole export: model, transforms, the run, the writers, the output's
// temporary name and the exit status.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "export/run/export_options.h"
#include "export/sheets/ink_box.h"
#include "export/sheets/sheet_writer.h"
#include "model/message_sink.h"

// The exit status (export/run/exit_status.h). Messages go to standard error.
int RunExport(const ExportOptions& options);

// Where a run's sheets go. RunExport's destination is `options.output`
// under a temporary name, renamed once complete (export/run/output_target.h);
// the fuzz target's keeps the document in memory.
class ExportDestination {
 public:
  virtual ~ExportDestination() = default;
  // Before the run reads anything: whether the output may be written at
  // all; false with `error` set.
  virtual bool MayWrite(std::string&) { return true; }
  // Called once the run is known to write something; false with `error` set.
  virtual bool Open(std::string& error) = 0;
  // The writer of the run's sheets into the opened destination (see
  // MakeSheetWriter); `digits` and `inkLimit` as MakeSheetWriter takes them.
  virtual std::unique_ptr<SheetWriter> MakeWriter(const ExportOptions& options, int digits,
                                                  const InkBox& inkLimit, MessageSink& sink) = 0;
  // After the writer's last word: closes what Open opened; false with
  // `error` set when that failed (the document may be incomplete).
  virtual bool Close(std::string& error) = 0;
  // Keeps the complete output; false with `error` set.
  virtual bool Commit(std::string& error) = 0;
  // Drops whatever was written (a stopped run, a run with no slice).
  virtual void Discard() = 0;
  // The output as the user named it, for messages ("part.pdf", "standard
  // output"); empty when it has no name.
  virtual std::string Name() const { return {}; }
  // The path the writers write under until Commit (their messages name it);
  // empty when that is the name itself.
  virtual std::string WritingPath() const { return {}; }
};

// RunExport's run into `destination`, which decides nothing else: the same
// messages on standard error and the same exit status.
int RunExportTo(const ExportOptions& options, ExportDestination& destination);

// The writer for `options.format`: a PDF document into `file` (opened for
// writing, closed by the caller after Finish), or one PNG or SVG file per
// sheet into the folder `path`. `digits`: the width of numbered file names;
// `inkLimit`: where the fill can ink the run's slice bitmaps (see
// SliceInkLimit). None for SVG in a build without the SVG writer.
std::unique_ptr<SheetWriter> MakeSheetWriter(const ExportOptions& options, const std::string& path,
                                             std::FILE* file, int digits, const InkBox& inkLimit,
                                             MessageSink& sink);

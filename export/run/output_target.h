// The output under a temporary name beside its final place, renamed there
// only when complete, so that no half-written file ever carries the final
// name. A folder output (PNG, SVG) is a temporary folder renamed whole.
#pragma once

#include <string>

class OutputTarget {
 public:
  OutputTarget(std::string finalPath, bool isFolder, bool force);
  ~OutputTarget();
  OutputTarget(const OutputTarget&) = delete;
  OutputTarget& operator=(const OutputTarget&) = delete;

  // Whether the final name may be written: absent, or --force and a kind
  // this program may replace (a file; a folder holding only slice files).
  bool CheckFinalPath(std::string& error) const;
  // Creates the temporary file or folder in the final path's folder.
  bool Create(std::string& error);
  const std::string& TemporaryPath() const { return temporary_; }
  // Renames the temporary output to the final name (replacing an old one
  // only with --force).
  bool Commit(std::string& error);
  // Removes the temporary output and everything in it. Safe to call from the
  // process's exit path, once the writers have stopped.
  void Discard();

 private:
  std::string final_, temporary_;
  bool isFolder_, force_;
  bool committed_ = false;
};

// Removes the registered temporary output when the process ends without a
// commit (the slicer's out-of-memory exit, a signal handled by the run).
void DiscardTemporaryOutputAtExit(OutputTarget* target);

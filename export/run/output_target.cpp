/*
 * Writes an output under a hidden temporary name beside its final place and moves it there only
 * once it is complete. A caller checks the final path with CheckFinalPath, makes the temporary
 * with Create, writes to TemporaryPath, then calls Commit. Discard removes the temporary unless a
 * commit happened, and the destructor calls it. DiscardTemporaryOutputAtExit stores one target in
 * a file-level pointer so that an atexit handler can discard it; the destructor clears that
 * pointer when it names the object being destroyed.
 */
#include "export/run/output_target.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Shared by DiscardTemporaryOutputAtExit, the exit handler and the destructor; holds at most one
// target, the last one registered.
OutputTarget* gExitTarget = nullptr;

void DiscardAtExit() {
  if (gExitTarget != nullptr) gExitTarget->Discard();
}

// Only what this program writes into a folder: slice-*.png, slice-*.svg and slice-*.dxf,
// and with the sheet options slices-*.png and overview*.png, with --pack sheet-*.
bool HoldsOnlySliceFiles(const std::string& folder) {
  std::error_code ec;
  // With an error code the iterator ends at once if the folder can't be read, and the final return
  // then gives false. An empty folder gives true.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    const std::string ext = entry.path().extension().string();
    const bool ours =
        name.rfind("slice-", 0) == 0 || name.rfind("slices-", 0) == 0 || name.rfind("overview", 0) == 0 ||
        name.rfind("sheet-", 0) == 0;
    // Example: a folder holding slice-001.png and notes.txt fails at notes.txt, whose name has
    // none of the prefixes; a subfolder also fails, since it is not a regular file.
    if (!entry.is_regular_file() || !ours || (ext != ".png" && ext != ".svg" && ext != ".dxf")) return false;
  }
  return !ec;
}

std::string Reason(const std::string& path, int error) { return path + ": " + std::strerror(error); }

}  // namespace

void DiscardTemporaryOutputAtExit(OutputTarget* target) {
  // A static local, so atexit is called only on the first registration; later calls only change
  // the target.
  static const bool registered = std::atexit(DiscardAtExit) == 0;
  (void)registered;
  gExitTarget = target;
}

OutputTarget::OutputTarget(std::string finalPath, bool isFolder, bool force)
    : final_(std::move(finalPath)), isFolder_(isFolder), force_(force) {}

OutputTarget::~OutputTarget() {
  Discard();
  // Without this, the exit handler would call Discard on a destroyed object.
  if (gExitTarget == this) gExitTarget = nullptr;
}

bool OutputTarget::CheckFinalPath(std::string& error) const {
  struct stat st;
  // lstat looks at a symlink itself, so under --force a link at the final path reaches the "not a
  // file" refusal below.
  if (lstat(final_.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;
    error = Reason(final_, errno);
    return false;
  }
  // A folder where a PDF is to go: --force would not help, so it is not offered.
  if (!isFolder_ && S_ISDIR(st.st_mode)) {
    error = Reason(final_, EISDIR) + " (a PDF is written to a file: give its name)";
    return false;
  }
  if (!force_) {
    error = final_ + ": the output exists (--force replaces it)";
    return false;
  }
  if (isFolder_ && S_ISDIR(st.st_mode)) {
    if (HoldsOnlySliceFiles(final_)) return true;
    error = final_ + ": the folder holds other files than slices; it is not replaced";
    return false;
  }
  if (!isFolder_ && S_ISREG(st.st_mode)) return true;
  error = final_ +
          (isFolder_ ? ": not a folder of slices; it is not replaced" : ": not a file; it is not replaced");
  return false;
}

bool OutputTarget::Create(std::string& error) {
  const fs::path final(final_);
  fs::path folder = final.parent_path();
  if (folder.empty()) folder = ".";
  // Example: "out/model.pdf" gives "out/.model.pdf.tmp-XXXXXX", and a bare "model.pdf" uses ".";
  // keeping the temporary in the same folder lets the later rename stay on one filesystem.
  std::string pattern = (folder / ("." + final.filename().string() + ".tmp-XXXXXX")).string();
  if (isFolder_) {
    if (mkdtemp(pattern.data()) == nullptr) {
      error = Reason(folder.string(), errno);
      return false;
    }
  } else {
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
      error = Reason(folder.string(), errno);
      return false;
    }
    // mkstemp makes it private; the finished file gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
  }
  temporary_ = pattern;
  return true;
}

bool OutputTarget::Commit(std::string& error) {
  // RENAME_NOREPLACE fails with EEXIST instead of overwriting, so an output that appeared after
  // CheckFinalPath is replaced only with --force.
  if (renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, final_.c_str(), RENAME_NOREPLACE) == 0) {
    committed_ = true;
    return true;
  }
  if (errno != EEXIST || !force_) {
    error = errno == EEXIST ? final_ + ": the output exists (--force replaces it)" : Reason(final_, errno);
    return false;
  }
  if (!isFolder_) {
    if (rename(temporary_.c_str(), final_.c_str()) != 0) {
      error = Reason(final_, errno);
      return false;
    }
    committed_ = true;
    return true;
  }
  // A folder: swap the two in one step, then remove the old slices.
  if (renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, final_.c_str(), RENAME_EXCHANGE) != 0) {
    error = Reason(final_, errno);
    return false;
  }
  committed_ = true;
  std::error_code ec;
  fs::remove_all(temporary_, ec);
  return true;
}

void OutputTarget::Discard() {
  // Nothing to do after a commit, or before Create has set temporary_.
  if (committed_ || temporary_.empty()) return;
  std::error_code ec;
  fs::remove_all(temporary_, ec);
  temporary_.clear();
}

/*
 * Writes a finished document's text to its file in full and turns an outline writer's counts into
 * warnings for the sheet. WriteOutlineDocument opens the file, writes through WriteAll and closes
 * it, keeping the first failure as the message.
 */
#include "export/vector/outline_document_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// 0 when every byte went out, else the error number of the failed write.
int WriteAll(int fd, const std::string& text) {
  // write may take fewer bytes than asked, so the loop resumes at `done` until all are out; EINTR
  // retries, and a zero return ends as EIO instead of looping forever.
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t written = write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    if (written == 0) return EIO;
    done += static_cast<std::size_t>(written);
  }
  return 0;
}

}  // namespace

bool WriteOutlineDocument(const std::string& path, const std::string& text, std::string& error) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  int reason = WriteAll(fd, text);
  // A close failure counts only when the writes succeeded, so the first error is the one named.
  if (close(fd) != 0 && reason == 0) reason = errno;
  if (reason == 0) return true;
  error = path + ": " + std::strerror(reason);
  return false;
}

void ReportOutlineStats(const Sheet& sheet, const SvgSliceStats& stats, MessageSink& sink) {
  if (stats.openChains > 0)
    sink.ShowError("Warning - " + sheet.title + ": " + std::to_string(stats.openChains) +
                   " open outline chains kept as lines");
  if (stats.droppedSegments > 0)
    sink.ShowError("Warning - " + sheet.title + ": " + std::to_string(stats.droppedSegments) +
                   " segments without a finite position left out");
}

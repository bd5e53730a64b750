// Hands the sheets of each slice to a writer on a second thread, in run
// order, so that page N is compressed and written while the run cuts and
// fills slice N + 1. One slice waits between the two at most: the run
// holds one page, the handover one, the writer one.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "export/sheets/sheet.h"
#include "export/sheets/sheet_writer.h"
#include "export/run/slice_run.h"

class SheetPipeline {
 public:
  SheetPipeline(SheetWriter& writer, const SheetLayout& layout);
  ~SheetPipeline();

  // Waits while the previous slice is still waiting, then hands this one
  // over. False once the writer has failed (its Error() says why).
  bool Push(SliceResult slice);
  // After the last slice: hands over the sheets still held by the sheet
  // options (see FinishSheets). False once the writer has failed.
  bool PushFinalSheets();
  // Waits until every slice handed over is written, then stops the thread.
  // False when a write failed.
  bool Drain();
  // Pages written so far and the slice number of the last.
  std::uint32_t Written(std::uint32_t& lastSlice) const;
  // Sheets written so far: pages of a PDF, files in a folder.
  std::uint64_t SheetsWritten() const;

 private:
  struct Batch {
    SliceResult slice;
    std::vector<Sheet> sheets;
  };
  // Prepares the batch's sheets on this thread, then waits for the writer
  // to take the one before. False once the writer has failed.
  bool HandOver(std::unique_ptr<Batch> batch);
  void Run();

  SheetWriter& writer_;
  SheetLayout layout_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::unique_ptr<Batch> waiting_;
  bool closing_ = false, failed_ = false;
  std::uint32_t written_ = 0, lastSlice_ = 0;
  std::uint64_t sheetsWritten_ = 0;
  std::thread thread_;
};

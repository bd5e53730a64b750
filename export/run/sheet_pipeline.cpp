/*
 * Runs a one-slot handoff between the caller's thread and a single writer thread. Push and
 * PushFinalSheets compose and prepare sheets on the caller's side, HandOver parks the batch in
 * waiting_, and Run takes it, writes its sheets and updates the counters. All shared state sits
 * under mutex_, and changed_ wakes both sides on every change. The destructor calls Drain, so the
 * thread is joined even without an explicit Drain.
 */
#include "export/run/sheet_pipeline.h"

SheetPipeline::SheetPipeline(SheetWriter& writer, const SheetLayout& layout)
    : writer_(writer), layout_(layout), thread_([this] { Run(); }) {}

SheetPipeline::~SheetPipeline() { Drain(); }

bool SheetPipeline::Push(SliceResult slice) {
  // On the heap before composing: the sheets point into the slice.
  auto batch = std::make_unique<Batch>();
  batch->slice = std::move(slice);
  batch->sheets = ComposeSheets(batch->slice, layout_);
  return HandOver(std::move(batch));
}

bool SheetPipeline::PushFinalSheets() {
  auto batch = std::make_unique<Batch>();
  batch->sheets = FinishSheets(layout_);
  // An empty batch is never handed over, so Run only ever takes batches with sheets.
  if (batch->sheets.empty()) return true;
  return HandOver(std::move(batch));
}

bool SheetPipeline::HandOver(std::unique_ptr<Batch> batch) {
  for (Sheet& sheet : batch->sheets) writer_.PrepareSheet(sheet);
  std::unique_lock lock(mutex_);
  // Blocks while the previous batch is still unclaimed; a failure also wakes it, so the caller
  // stops instead of waiting on a writer that has quit.
  changed_.wait(lock, [this] { return !waiting_ || failed_; });
  if (failed_) return false;
  waiting_ = std::move(batch);
  changed_.notify_all();
  return true;
}

bool SheetPipeline::Drain() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    changed_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
  // failed_ is read after the join, when the writer thread can no longer change it.
  return !failed_;
}

std::uint32_t SheetPipeline::Written(std::uint32_t& lastSlice) const {
  std::lock_guard lock(mutex_);
  lastSlice = lastSlice_;
  return written_;
}

std::uint64_t SheetPipeline::SheetsWritten() const {
  std::lock_guard lock(mutex_);
  return sheetsWritten_;
}

void SheetPipeline::Run() {
  for (;;) {
    std::unique_ptr<Batch> batch;
    {
      std::unique_lock lock(mutex_);
      // A pending batch is still taken after closing_ is set, so Drain returns only once
      // everything handed over has been written.
      changed_.wait(lock, [this] { return waiting_ || closing_; });
      if (!waiting_) return;
      batch = std::move(waiting_);
      // Frees the slot: HandOver may park the next batch while these sheets are written outside
      // the lock.
      changed_.notify_all();
    }
    bool ok = true;
    for (const Sheet& sheet : batch->sheets) {
      ok = writer_.WriteSheet(sheet);
      if (!ok) break;
    }
    std::lock_guard lock(mutex_);
    if (!ok) {
      failed_ = true;
      changed_.notify_all();
      return;
    }
    sheetsWritten_ += batch->sheets.size();
    if (batch->slice.sliceNumber == 0) continue;  // the final sheets are no slice's page
    ++written_;
    lastSlice_ = batch->slice.sliceNumber;
  }
}

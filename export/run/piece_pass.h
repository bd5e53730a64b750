// The first pass of a run with the piece options (--number-parts,
// --align-holes, --pack): every slice cut and chained, no fill, and its
// pieces kept, since holes and layout are decided over the whole run.
#pragma once

#include <vector>

#include "export/run/slice_run.h"
#include "export/sheets/align_holes.h"
#include "model/message_sink.h"

// The pieces of every slice the run will export, in run order. `settings`
// as for the run itself; the pass neither fills nor keeps the segments.
std::vector<SlicePieces> CollectSlicePieces(const LoadedModel& model, RunSettings settings,
                                            MessageSink& sink);

// A sink that shows nothing: the first pass's warnings come again, in
// their place, when the second pass cuts the same slices.
class SilentSink : public MessageSink {
 public:
  explicit SilentSink(char decimalSeparator) : decimalSeparator_(decimalSeparator) {}
  void ShowError(const std::string&) override {}
  char DecimalSeparator() const override { return decimalSeparator_; }

 private:
  char decimalSeparator_;
};

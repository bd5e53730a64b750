// The large model the whole-run benchmarks share, loaded as the program
// loads it, and the program's heap settings.
#pragma once

#include <malloc.h>

#include <filesystem>
#include <string>

#include "export/run/slice_run.h"
#include "model/message_sink.h"
#include "model/model_bounds.h"
#include "model/stl_reader.h"

class QuietSink : public MessageSink {
 public:
  void ShowError(const std::string&) override {}
  char DecimalSeparator() const override { return '.'; }
};

// As the program does (export_main.cpp): pages reused in the heap, not mapped afresh.
inline const bool kPagesStayInTheHeap =
    mallopt(M_MMAP_THRESHOLD, 256 << 20) && mallopt(M_TRIM_THRESHOLD, 512 << 20);

inline const std::string kModel = std::string(LAMELOR_MODELS_DIR) + "/robot-support-750k.stl";

// False when the model is absent or unreadable.
inline bool LoadRobot(LoadedModel& model, QuietSink& sink) {
  if (!std::filesystem::exists(kModel) || ReadStlFile(kModel, model.image, sink) <= 0) return false;
  ComputeModelBounds(model.image, model.ModelMin, model.ModelMax);
  model.index = FacetHeightIndex::Build(model.image);
  return true;
}

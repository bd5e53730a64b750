// --scale and --rotate applied exactly as the window's buttons do them.
#pragma once

#include <vector>

#include "export/run/export_options.h"
#include "export/run/slice_run.h"
#include "model/message_sink.h"

// Applies the steps in order, each like one press of its button with the
// other fields at their start texts ("1", "0"): the factor read with a
// period as decimal point (TextToReal), the angle read with a period as
// decimal point. Bounds are refreshed after each step and the height index
// built over the result. False after showing the window's message (zero
// scale, angle not a number); the model is then partly transformed.
bool ApplyTransformSteps(const std::vector<TransformStep>& steps, LoadedModel& model, MessageSink& sink);

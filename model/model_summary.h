// The six summary lines shown in the model info box.
#pragma once

#include <string>
#include <vector>

#include "model/stl_image.h"

// Lines: file name, header, triangles, max, min, size; numbers through
// RealToText with the given decimal separator. Requires a loaded model.
std::vector<std::string> ModelSummaryLines(const std::string& fileName, const StlImage& StlImage,
                                           const Float3& ModelMin, const Float3& ModelMax,
                                           char decimalSeparator);

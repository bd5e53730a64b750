// Loads and validates a binary STL file into the model image.
#pragma once

#include <cstdint>
#include <string>

#include "model/message_sink.h"
#include "model/stl_image.h"

// Result: the file size when `StlImage` now holds the new file; 0 when the
// file was refused and `StlImage` is untouched; -1 when the old image had
// already been released (the caller must then drop the model). Every failure
// has shown its message through `sink` before returning. 64-bit so that files
// of 2 GiB and more load as far as memory allows (a count up to 2^32 - 1, so
// files up to about 200 GB; beyond memory the result is "Out of memory", -1).
// After a -1 from a short read the image holds the partly read buffer, whose
// tail is unset: the caller must drop it. Only regular files and block
// devices are read; a folder, a pipe or a character device "cannot be opened".
std::int64_t ReadStlFile(const std::string& fileName, StlImage& StlImage, MessageSink& sink);

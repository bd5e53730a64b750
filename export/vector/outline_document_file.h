// Writing one finished outline document (SVG, DXF) and what the writers say
// about it afterwards.
#pragma once

#include <string>

#include "export/sheets/sheet.h"
#include "export/vector/svg_slice.h"
#include "model/message_sink.h"

// The whole document in one buffer and one write: no stdio buffer to copy
// through, no status query per file. False with `error` naming the file and
// the system's reason.
bool WriteOutlineDocument(const std::string& path, const std::string& text, std::string& error);

// The warnings of a written sheet: open chains kept as lines, segments
// without a finite position left out.
void ReportOutlineStats(const Sheet& sheet, const SvgSliceStats& stats, MessageSink& sink);

// The sheet options' step between the run and the writers: the composer's
// sheets in the writers' terms, with names for folder outputs.
#pragma once

#include <vector>

#include "export/sheets/sheet.h"
#include "export/sheets/sheet_composer.h"

// The sheets `layout.composer` makes of this slice (none while a nested
// sheet still has free cells).
std::vector<Sheet> ComposeOptionSheets(const SliceResult& slice, const SheetLayout& layout);

// The last nested sheet, then the contact sheets (listed first).
std::vector<Sheet> FinishOptionSheets(const SheetLayout& layout);

// The print cycle: one slice, one page per call.
#include "ui/Unit1.h"

// Filled in by its owner.
void TForm1::ButtonImprimirClick(QObject*) {}
bool TForm1::StartRun() { return false; }
void TForm1::PrintSlicePage(const std::string&, const PageBitmap*, std::int32_t, std::int32_t) {}

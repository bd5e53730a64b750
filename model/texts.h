// The texts and language-dependent layout values of one language build.
//
// Both builds come from one source: every library uses `Texts()`, and each
// program links exactly one of the two tables (lamelor_texts_en or
// lamelor_texts_pt), so the language is fixed when the program is linked and
// there is no switch at run time. Strings are UTF-8.
#pragma once

struct TextSet {
  // Window texts.
  const char* label2;                 // "Increment     Nº of Slices "
  const char* firstLabel;             // LabelPrimeiraFatia
  const char* nextLabel;              // LabelProximaFatia
  const char* lastLabel;              // LabelUltimaFatia
  const char* browseCaption;
  const char* browseHint;
  const char* firstSliceHint;         // EditPrimeiraFatia
  const char* printCaption;
  const char* lastSliceHint;          // EditUltimaFatia
  const char* printerCaption;
  const char* printerHint;
  const char* cancelCaption;
  const char* cancelHint;             // empty: no hint in this build
  const char* pauseCaption;
  const char* pauseHint;
  const char* continueCaption;
  const char* pauseHintSuffix;        // empty: the pause hint is never rewritten
  const char* sliceFromTop;
  const char* sliceFromBottom;
  const char* delayHint;
  const char* rotateCaption[3];
  const char* scaleCaption[3];
  const char* incSliceHint;
  const char* decSliceHint;
  const char* nextSliceHint;          // EditProximaFatia
  const char* colorCaption;
  const char* sendToPrinter;
  const char* panelGlCaption;
  const char* offsetUnitHint;         // Button1

  // Messages and status.
  const char* errorCaption;
  const char* failOpenFile;
  const char* fileTooSmall;
  const char* errorReadingFile;
  const char* fileMustBeBinary;
  const char* trianglesNotMatched;
  const char* outOfMemory;
  const char* headerPrefix;
  const char* trianglesPrefix;
  const char* maxPrefix;
  const char* minPrefix;
  const char* sizePrefix;
  const char* zeroScale;
  const char* angleNotNumber;         // printf format with one %s: the text
  const char* relocateMemory;
  const char* oddTriangle;            // "Warning - triangle: "
  const char* oddTriangleHeight;      // " height: "
  const char* oddTriangleCnt;         // " cnt: "
  const char* oddTriangleCntpos;      // " cntpos: "
  const char* scanlineOdd;
  const char* resolutionBelowOne;
  const char* pageTooSmall1;          // "...\nSize available for printing: x = "
  const char* pageTooSmall2;          // " y = "
  const char* pageTooSmall3;          // "\nSize of object: x = "
  const char* pageTooSmall4;          // " y = "
  const char* incrementNotPositive;
  const char* nextSliceCaption;
  const char* nextSlicePrompt;
  const char* pageTitle;              // printf format with one %u
  const char* pageTitleEmpty;         // printf format with one %u
  const char* printingSlice;
  const char* printingEmpty;          // "\n(empty)"
  const char* oneSegmentWarning;
  const char* secondsSuffix;          // " sec"
  const char* delayPrefix;            // "Delay "
  const char* endOfRun;
  // Printer failures: the page did not reach the print service.
  const char* printerStopped;         // printf format with one %s: the printer
  const char* printJobNotStarted;     // printf format with one %s: the printer or file
  const char* printJobRefused;        // printf format with one %s: the service's reason
  // Text STL files (the export program): printf formats whose first
  // argument is the line number as unsigned long long.
  const char* textStlExpected;        // one %s: the keyword
  const char* textStlExpectedEither;  // two %s: the two keywords
  const char* textStlNumber;          // a word that is not a number
  const char* textStlRange;           // a number beyond the float range
  const char* textStlWordTooLong;
  const char* textStlTooManyFacets;

  // Layout values that differ between the builds.
  int label2Width;
  int label1Width;
  int firstLabelLeft, firstLabelWidth;
  int nextLabelLeft, nextLabelWidth;
  int lastLabelLeft, lastLabelWidth;
  int label4Width;
  int radioButton2Width;
  int incSliceLeft;
  int sendToPrinterWidth;
};

const TextSet& Texts();

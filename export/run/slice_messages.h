// The core's warnings during one slice, said the export's way: each names
// its slice, and the window's odd-row text, whose count and height run
// together ("... odd = 512.5"), is split into the two.
//
// The window keeps its own texts; only the export rewords them, here, from
// what the core shows and what the run knows of the slice (its number, its
// segments and the row pitch the fill steps by).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/message_sink.h"
#include "slicer/segment.h"

class SliceMessages : public MessageSink {
 public:
  explicit SliceMessages(MessageSink& out) : out_(out) {}

  // From here on the warnings belong to slice `sliceNumber`, whose fill
  // steps rows by `pitchY` millimetres from the lowest end of `segments`.
  void BeginSlice(std::uint32_t sliceNumber, const std::vector<Segment>& segments, double pitchY);
  // The window's one-segment warning for the current slice at height `z`.
  void ShowOneSegment(double z);

  void ShowError(const std::string& text) override;
  char DecimalSeparator() const override { return out_.DecimalSeparator(); }

  // Slices that met a row with an odd number of crossings or held a single
  // segment: sections whose outline is not closed.
  std::uint32_t SlicesWithOpenOutlines() const { return openSlices_; }

 private:
  void NoteOpen();

  MessageSink& out_;
  std::uint32_t slice_ = 0;
  const std::vector<Segment>* segments_ = nullptr;
  double pitchY_ = 0;
  bool segmentBoundsKnown_ = false;
  float lowY_ = 0, highY_ = 0;
  std::uint32_t openSlices_ = 0;
  std::uint32_t lastOpenSlice_ = 0;
  bool anyOpen_ = false;
};

// The count and height of the window's odd-row text `tail` (what follows
// "... is odd = "): the count's digits and the height as RealToText writes
// it, run together. Of the ways to split it, the one whose height reads
// back as written, lies within [lowY, highY] and falls on a row of the fill
// (lowY plus a whole number of `pitchY`), the shortest count first. Nothing
// when no split qualifies.
struct OddRow {
  std::uint32_t count = 0;
  std::string height;  // as the window wrote it
};
std::optional<OddRow> SplitOddRow(const std::string& tail, float lowY, float highY, double pitchY);

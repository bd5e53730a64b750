// Cuts the model with the horizontal plane z = SliceZ into segments.
#pragma once

#include <cstdint>
#include <vector>

#include "model/message_sink.h"
#include "model/stl_image.h"
#include "slicer/facet_height_index.h"
#include "slicer/segment.h"

// Visits every facet in file order. `Segments` is cleared first and receives
// at most one segment per facet, in facet order; a facet whose point counts
// break the invariant shows the consistency warning and adds nothing. Failure
// to grow `Segments` is fatal (FailRelocateMemory).
void IntersectSlicePlane(const StlImage& StlImage, double SliceZ, SliceDirection direction,
                         std::vector<Segment>& Segments, MessageSink& sink);

// The same result, segments, order and warnings, visiting only the facets the
// index says may reach the plane. The index must have been built from this
// image as it is now (after the last load or transform).
void IntersectSlicePlane(const StlImage& StlImage, const FacetHeightIndex& index, double SliceZ,
                         SliceDirection direction, std::vector<Segment>& Segments, MessageSink& sink);

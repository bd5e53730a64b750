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

// The same segments, order and warnings as the cut above, each turned to run
// along its facet's orientation (read reversed where `reversed[facet]` is
// set, one entry per facet): the solid lies on a segment's left seen from
// above, so round a closed outline the segments run head to tail,
// anticlockwise around material and clockwise around holes. `facets` receives
// the facet of each segment; `level` the segments the cut leaves out only
// because both their ends have the same y (oriented too): no scan row needs
// them, but without them a sound outline would look open.
void IntersectSlicePlaneOriented(const StlImage& StlImage, const FacetHeightIndex& index, double SliceZ,
                                 SliceDirection direction, const std::vector<std::uint8_t>& reversed,
                                 std::vector<Segment>& Segments, std::vector<std::uint32_t>& facets,
                                 std::vector<Segment>& level, MessageSink& sink);

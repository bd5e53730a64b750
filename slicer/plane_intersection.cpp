// The plane cut: each facet contributes at most one segment, decided from the
// points where it meets the plane z = SliceZ.
#include "slicer/plane_intersection.h"

#include <new>
#include <string>

#include "model/text_numbers.h"
#include "model/texts.h"

namespace {

// What one facet yields at one height. `point` holds at most three entries:
// `cnt` may count past three only if the rules were broken, and the array
// must never overflow even then.
struct FacetCut {
  Float2 point[3];
  unsigned cnt = 0;
  unsigned cntpos = 0;
};

void RecordPoint(FacetCut& cut, float x, float y) {
  if (cut.cnt < 3) cut.point[cut.cnt] = {x, y};
  ++cut.cnt;
}

// The crossing of an edge whose ends lie strictly on opposite sides. dz, t, x
// and y are each rounded to float: the outline must not depend on how wide
// the intermediate registers happen to be.
void RecordCrossing(FacetCut& cut, const Float3& p, const Float3& q, double SliceZ) {
  const Float3& a = p.z < q.z ? p : q;  // the lower end
  const Float3& b = p.z < q.z ? q : p;
  const float dz = static_cast<float>(static_cast<double>(b.z) - static_cast<double>(a.z));
  const float t = static_cast<float>((SliceZ - static_cast<double>(a.z)) / static_cast<double>(dz));
  const float x =
      static_cast<float>((static_cast<double>(b.x) - static_cast<double>(a.x)) * static_cast<double>(t) +
                         static_cast<double>(a.x));
  const float y =
      static_cast<float>((static_cast<double>(b.y) - static_cast<double>(a.y)) * static_cast<double>(t) +
                         static_cast<double>(a.y));
  RecordPoint(cut, x, y);
}

bool Crosses(double za, double zb, double SliceZ) {
  return (za > SliceZ && zb < SliceZ) || (za < SliceZ && zb > SliceZ);
}

FacetCut CutFacet(const Float3 (&v)[3], double SliceZ) {
  FacetCut cut;
  // Vertices on the plane first, so a vertex is always recorded before a crossing.
  for (int k = 0; k < 3; ++k) {
    if (static_cast<double>(v[k].z) == SliceZ) {
      RecordPoint(cut, v[k].x, v[k].y);
      cut.cntpos += 1u << k;
    }
  }
  static constexpr int kEdges[3][2] = {{0, 1}, {0, 2}, {2, 1}};
  for (const auto& e : kEdges) {
    if (Crosses(v[e[0]].z, v[e[1]].z, SliceZ)) RecordCrossing(cut, v[e[0]], v[e[1]], SliceZ);
  }
  return cut;
}

// Whether a facet with two vertices in the plane contributes that edge: the
// edge bounds the solid on the side the slice stands for, i.e. the facet goes
// on below the plane when slicing from the top, above it from the bottom.
bool EdgeBelongsToSlice(const Float3 (&v)[3], double SliceZ, SliceDirection direction) {
  for (const Float3& p : v) {
    const double z = p.z;
    if (direction == SliceDirection::FromTop ? z < SliceZ : z > SliceZ) return true;
  }
  return false;
}

bool AddsSegment(const FacetCut& cut, const Float3 (&v)[3], double SliceZ, SliceDirection direction) {
  if (cut.cnt != 2) return false;
  // Two crossings always make a segment, even a horizontal one.
  if (cut.cntpos == 0) return true;
  // A vertex-and-crossing segment or an in-plane edge that runs along a scan
  // row adds nothing to the even-odd fill but an ambiguous pair of crossings.
  if (cut.point[0].y == cut.point[1].y) return false;
  const bool oneVertex = cut.cntpos == 1 || cut.cntpos == 2 || cut.cntpos == 4;
  return oneVertex || EdgeBelongsToSlice(v, SliceZ, direction);
}

bool IsInconsistent(const FacetCut& cut) {
  return (cut.cnt == 3 && cut.cntpos != 7) || cut.cnt > 3 || (cut.cnt == 1 && cut.cntpos == 0);
}

void ShowOddTriangle(std::uint32_t facet, double SliceZ, const FacetCut& cut, MessageSink& sink) {
  const TextSet& t = Texts();
  std::string text = t.oddTriangle;
  text += std::to_string(static_cast<std::uint64_t>(facet) + 1);
  text += t.oddTriangleHeight;
  text += RealToText(SliceZ, sink.DecimalSeparator());
  text += t.oddTriangleCnt;
  text += std::to_string(cut.cnt);
  text += t.oddTriangleCntpos;
  text += std::to_string(cut.cntpos);
  sink.ShowError(text);
}

void AppendSegment(std::vector<Segment>& Segments, const Segment& s, MessageSink& sink) {
  try {
    Segments.push_back(s);
  } catch (const std::bad_alloc&) {
    FailRelocateMemory(sink);
  }
}

// Strictly above or strictly below: the facet neither touches nor crosses
// the plane. False for any NaN height, so such facets take the full path.
bool MissesPlane(const std::byte* image, std::uint32_t facet, double SliceZ) {
  const double z1 = LoadFloat32(image + VertexOffset(facet, 0) + 8);
  const double z2 = LoadFloat32(image + VertexOffset(facet, 1) + 8);
  const double z3 = LoadFloat32(image + VertexOffset(facet, 2) + 8);
  return (z1 > SliceZ && z2 > SliceZ && z3 > SliceZ) || (z1 < SliceZ && z2 < SliceZ && z3 < SliceZ);
}

// Where the oriented cut keeps its results: the facets read reversed, and
// per segment the facet it came from.
struct OrientedOutput {
  const std::vector<std::uint8_t>& reversed;
  std::vector<std::uint32_t>& facets;
  std::vector<Segment>& level;
};

// A segment the plain cut leaves out only for running along a scan row.
bool IsLeftOutLevel(const FacetCut& cut, const Float3 (&v)[3], double SliceZ, SliceDirection direction) {
  if (cut.cnt != 2 || cut.cntpos == 0 || cut.point[0].y != cut.point[1].y) return false;
  const bool oneVertex = cut.cntpos == 1 || cut.cntpos == 2 || cut.cntpos == 4;
  return oneVertex || EdgeBelongsToSlice(v, SliceZ, direction);
}

bool Above(const Float3& v, double SliceZ) { return static_cast<double>(v.z) > SliceZ; }

// Whether the segment as recorded must be read from its second point to its
// first to run along the facet's orientation, with the solid on its left
// seen from above. Going round the facet in its own order, the outline runs
// from the point where the corners go down through the plane to the point
// where they come up again; which recorded point that is follows from the
// order the cut records them in (corners on the plane first, then the edges
// 01, 02, 21).
bool RunsBackward(const FacetCut& cut, const Float3 (&v)[3], double SliceZ) {
  const bool up[3] = {Above(v[0], SliceZ), Above(v[1], SliceZ), Above(v[2], SliceZ)};
  if (cut.cntpos == 0) {  // two crossings around the corner alone on its side
    const int lone = up[0] == up[1] ? 2 : up[0] == up[2] ? 1 : 0;
    return lone == 1 ? up[1] : !up[lone];
  }
  if (cut.cntpos == 1 || cut.cntpos == 2 || cut.cntpos == 4) {  // a corner and the opposite edge
    const int corner = cut.cntpos == 1 ? 0 : cut.cntpos == 2 ? 1 : 2;
    return up[(corner + 1) % 3];
  }
  const int off = (cut.cntpos ^ 7) == 1 ? 0 : (cut.cntpos ^ 7) == 2 ? 1 : 2;  // an edge in the plane
  return off == 1 ? up[1] : !up[off];
}

void CutOneFacet(const std::byte* image, std::uint32_t facet, double SliceZ, SliceDirection direction,
                 std::vector<Segment>& Segments, MessageSink& sink, OrientedOutput* oriented = nullptr) {
  if (MissesPlane(image, facet, SliceZ)) return;
  const Float3 v[3] = {LoadVertex(image, facet, 0), LoadVertex(image, facet, 1), LoadVertex(image, facet, 2)};
  const FacetCut cut = CutFacet(v, SliceZ);
  if (IsInconsistent(cut)) {
    ShowOddTriangle(facet, SliceZ, cut, sink);
    return;
  }
  const Segment s{cut.point[0].x, cut.point[0].y, cut.point[1].x, cut.point[1].y};
  if (oriented == nullptr) {
    if (AddsSegment(cut, v, SliceZ, direction)) AppendSegment(Segments, s, sink);
    return;
  }
  const bool level = IsLeftOutLevel(cut, v, SliceZ, direction);
  if (!level && !AddsSegment(cut, v, SliceZ, direction)) return;
  const bool backward = RunsBackward(cut, v, SliceZ) != (oriented->reversed[facet] != 0);
  AppendSegment(level ? oriented->level : Segments, backward ? Segment{s.x2, s.y2, s.x1, s.y1} : s, sink);
  if (level) return;
  try {
    oriented->facets.push_back(facet);
  } catch (const std::bad_alloc&) {
    FailRelocateMemory(sink);
  }
}

void CutAllFacets(const StlImage& StlImage, double SliceZ, SliceDirection direction,
                  std::vector<Segment>& Segments, MessageSink& sink, OrientedOutput* oriented) {
  const std::byte* image = StlImage.bytes.get();
  const std::uint32_t count = TriangleCount(StlImage);
  for (std::uint32_t i = 0; i < count; ++i)
    CutOneFacet(image, i, SliceZ, direction, Segments, sink, oriented);
}

void CutIndexedFacets(const StlImage& StlImage, const FacetHeightIndex& index, double SliceZ,
                      SliceDirection direction, std::vector<Segment>& Segments, MessageSink& sink,
                      OrientedOutput* oriented) {
  // An index that could not be built, or was built for another facet count,
  // cannot be trusted to list every facet: visit them all instead.
  if (!index.Covers(TriangleCount(StlImage))) {
    CutAllFacets(StlImage, SliceZ, direction, Segments, sink, oriented);
    return;
  }
  std::vector<std::uint32_t> candidates;
  try {
    index.CandidateFacets(SliceZ, candidates);
  } catch (const std::bad_alloc&) {
    // Short of memory for the candidate list: the full pass needs none and
    // gives the same result.
    CutAllFacets(StlImage, SliceZ, direction, Segments, sink, oriented);
    return;
  }
  const std::byte* image = StlImage.bytes.get();
  // Candidates lie scattered through the image: waiting for each facet's
  // bytes is most of the cost, so ask for them a few facets ahead.
  constexpr std::size_t kPrefetchDistance = 8;
  for (std::size_t j = 0; j < candidates.size(); ++j) {
    if (j + kPrefetchDistance < candidates.size()) {
      const std::byte* ahead = image + VertexOffset(candidates[j + kPrefetchDistance], 0);
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + 32);
    }
    CutOneFacet(image, candidates[j], SliceZ, direction, Segments, sink, oriented);
  }
}

}  // namespace

void IntersectSlicePlane(const StlImage& StlImage, double SliceZ, SliceDirection direction,
                         std::vector<Segment>& Segments, MessageSink& sink) {
  Segments.clear();
  if (StlImage.empty()) return;
  CutAllFacets(StlImage, SliceZ, direction, Segments, sink, nullptr);
}

void IntersectSlicePlane(const StlImage& StlImage, const FacetHeightIndex& index, double SliceZ,
                         SliceDirection direction, std::vector<Segment>& Segments, MessageSink& sink) {
  Segments.clear();
  if (StlImage.empty()) return;
  CutIndexedFacets(StlImage, index, SliceZ, direction, Segments, sink, nullptr);
}

void IntersectSlicePlaneOriented(const StlImage& StlImage, const FacetHeightIndex& index, double SliceZ,
                                 SliceDirection direction, const std::vector<std::uint8_t>& reversed,
                                 std::vector<Segment>& Segments, std::vector<std::uint32_t>& facets,
                                 std::vector<Segment>& level, MessageSink& sink) {
  Segments.clear();
  facets.clear();
  level.clear();
  if (StlImage.empty()) return;
  OrientedOutput oriented{reversed, facets, level};
  CutIndexedFacets(StlImage, index, SliceZ, direction, Segments, sink, &oriented);
}

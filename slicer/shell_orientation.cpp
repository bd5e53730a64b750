#include "slicer/shell_orientation.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;
constexpr std::uint32_t kCrowded = 0xFFFFFFFEu;  // an edge of three or more facets

struct PointBits {
  std::uint32_t x, y, z;
  bool operator==(const PointBits&) const = default;
};

PointBits BitsOf(const Float3& p) {
  return {std::bit_cast<std::uint32_t>(p.x + 0.0f), std::bit_cast<std::uint32_t>(p.y + 0.0f),
          std::bit_cast<std::uint32_t>(p.z + 0.0f)};
}

std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return h;
}

std::uint64_t HashOf(const PointBits& p) {
  return Mix((std::uint64_t{p.x} << 32 | p.y) * 0x9E3779B97F4A7C15ull ^ p.z);
}

// Gives every corner the number of its distinct point. Slots hold the
// point's bits beside its number, so a probe reads one cache line; and as
// neighbouring facets share most corners, a small table of recent points in
// front of the large one answers most corners from the cache.
std::vector<std::uint32_t> NumberCorners(const std::byte* image, std::uint32_t facets) {
  struct Slot {
    PointBits p;
    std::uint32_t point;
  };
  const std::size_t corners = 3 * static_cast<std::size_t>(facets);
  std::vector<std::uint32_t> pointOfCorner(corners);
  // A closed mesh has about one point per six corners: sized for that at most
  // half full, it grows only for looser meshes.
  std::size_t capacity = 1024;
  while (capacity < 2 * (corners / 6)) capacity *= 2;
  std::vector<Slot> slots(capacity, Slot{{0, 0, 0}, kNone});
  constexpr std::size_t kRecent = 4096;
  std::vector<Slot> recent(kRecent, Slot{{0, 0, 0}, kNone});
  std::uint32_t points = 0;
  for (std::size_t c = 0; c < corners; ++c) {
    const PointBits p = BitsOf(LoadVertex(image, static_cast<std::uint32_t>(c / 3), static_cast<int>(c % 3)));
    const std::uint64_t hash = HashOf(p);
    Slot& seen = recent[(hash >> 40) & (kRecent - 1)];
    if (seen.point != kNone && seen.p == p) {
      pointOfCorner[c] = seen.point;
      continue;
    }
    std::size_t slot = hash & (capacity - 1);
    while (slots[slot].point != kNone && !(slots[slot].p == p)) slot = (slot + 1) & (capacity - 1);
    if (slots[slot].point == kNone) {
      slots[slot] = {p, points++};
      if (2 * static_cast<std::size_t>(points) > capacity) {  // at most half full: short probes
        std::vector<Slot> old(2 * capacity, Slot{{0, 0, 0}, kNone});
        old.swap(slots);
        capacity *= 2;
        for (const Slot& o : old) {
          if (o.point == kNone) continue;
          std::size_t s = HashOf(o.p) & (capacity - 1);
          while (slots[s].point != kNone) s = (s + 1) & (capacity - 1);
          slots[s] = o;
        }
        slot = hash & (capacity - 1);
        while (!(slots[slot].p == p)) slot = (slot + 1) & (capacity - 1);
      }
    }
    seen = slots[slot];
    pointOfCorner[c] = seen.point;
  }
  return pointOfCorner;
}

// Half-edge h runs from corner h to the next corner of its facet.
std::uint32_t NextCorner(std::uint32_t h) { return h % 3 == 2 ? h - 2 : h + 1; }

// Per half-edge the other half-edge of its edge, kNone on an open edge,
// kCrowded where three or more facets share it; kNone for a zero-length edge.
// Half-edges are listed by the point they leave, with the point they reach:
// the partner of a -> b leaves b for a (or leaves a for b, a facet the other
// way round). Points are numbered in the order the facets first reach them,
// so neighbouring facets read neighbouring lists.
std::vector<std::uint32_t> PairHalfEdges(const std::vector<std::uint32_t>& pointOfCorner) {
  const std::size_t halfEdges = pointOfCorner.size();
  std::uint32_t pointCount = 0;
  for (std::uint32_t p : pointOfCorner) pointCount = std::max(pointCount, p + 1);
  std::vector<std::uint32_t> start(static_cast<std::size_t>(pointCount) + 1, 0);
  for (std::uint32_t p : pointOfCorner) ++start[p + 1];
  for (std::uint32_t p = 0; p < pointCount; ++p) start[p + 1] += start[p];
  struct Leaving {
    std::uint32_t halfEdge, to;
  };
  std::vector<Leaving> leaving(halfEdges);
  {
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    for (std::uint32_t h = 0; h < halfEdges; ++h)
      leaving[next[pointOfCorner[h]]++] = {h, pointOfCorner[NextCorner(h)]};
  }
  std::vector<std::uint32_t> partner(halfEdges, kNone);
  for (std::uint32_t h = 0; h < halfEdges; ++h) {
    const std::uint32_t a = pointOfCorner[h], b = pointOfCorner[NextCorner(h)];
    if (a == b) continue;
    std::uint32_t found = kNone, count = 0;
    for (std::uint32_t k = start[b]; k < start[b + 1]; ++k)
      if (leaving[k].to == a) found = leaving[k].halfEdge, ++count;
    for (std::uint32_t k = start[a]; k < start[a + 1]; ++k)
      if (leaving[k].to == b && leaving[k].halfEdge != h) found = leaving[k].halfEdge, ++count;
    partner[h] = count == 1 ? found : count == 0 ? kNone : kCrowded;
  }
  return partner;
}

struct ShellFacts {
  double volume = 0;  // six times the signed volume, about `origin`
  Float3 origin;
  double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
  std::uint32_t firstFacet = 0;
  std::uint32_t facets = 0, flipped = 0;
  bool closed = true;
};

double Det3(const double a[3], const double b[3], const double c[3]) {
  return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
         a[2] * (b[0] * c[1] - b[1] * c[0]);
}

// Whether the ray from `p` along `d` passes through the facet (Moller and
// Trumbore, in double). The direction is chosen askew so that passing exactly
// through an edge or a corner of a real mesh is not to be expected.
bool RayCrossesFacet(const double p[3], const double d[3], const Float3 (&v)[3]) {
  const double e1[3] = {double{v[1].x} - v[0].x, double{v[1].y} - v[0].y, double{v[1].z} - v[0].z};
  const double e2[3] = {double{v[2].x} - v[0].x, double{v[2].y} - v[0].y, double{v[2].z} - v[0].z};
  const double s[3] = {p[0] - v[0].x, p[1] - v[0].y, p[2] - v[0].z};
  const double minusD[3] = {-d[0], -d[1], -d[2]};
  const double det = Det3(minusD, e1, e2);
  if (det == 0 || !std::isfinite(det)) return false;
  const double t = Det3(s, e1, e2) / det;
  const double u = Det3(minusD, s, e2) / det;
  const double w = Det3(minusD, e1, s) / det;
  return t > 0 && u >= 0 && w >= 0 && u + w <= 1;
}

}  // namespace

ShellOrientation OrientShells(const StlImage& image) {
  ShellOrientation result;
  if (image.empty()) return result;
  const std::byte* bytes = image.bytes.get();
  const std::uint32_t facetCount = TriangleCount(image);
  result.reversed.assign(facetCount, 0);
  result.shellOfFacet.assign(facetCount, kNone);

  std::vector<ShellFacts> shells;
  {
    const std::vector<std::uint32_t> pointOfCorner = NumberCorners(bytes, facetCount);
    const std::vector<std::uint32_t> partner = PairHalfEdges(pointOfCorner);
    // Carried across shared edges: a neighbour running along the edge in the
    // same direction as its facet is read reversed relative to it.
    std::vector<std::uint32_t> stack;
    for (std::uint32_t seed = 0; seed < facetCount; ++seed) {
      if (result.shellOfFacet[seed] != kNone) continue;
      const std::uint32_t shell = static_cast<std::uint32_t>(shells.size());
      shells.push_back({});
      shells.back().firstFacet = seed;
      result.shellOfFacet[seed] = shell;
      stack.push_back(seed);
      while (!stack.empty()) {
        const std::uint32_t f = stack.back();
        stack.pop_back();
        for (std::uint32_t h = 3 * f; h < 3 * f + 3; ++h) {
          const std::uint32_t p = partner[h];
          if (p == kNone) {
            if (pointOfCorner[h] != pointOfCorner[NextCorner(h)]) shells[shell].closed = false;
            continue;
          }
          if (p == kCrowded) continue;
          const std::uint32_t g = p / 3;
          if (result.shellOfFacet[g] != kNone) continue;
          const bool sameDirection = pointOfCorner[p] == pointOfCorner[h];
          result.reversed[g] = result.reversed[f] ^ static_cast<std::uint8_t>(sameDirection);
          result.shellOfFacet[g] = shell;
          stack.push_back(g);
        }
      }
    }
  }
  result.shellCount = static_cast<std::uint32_t>(shells.size());

  for (std::uint32_t f = 0; f < facetCount; ++f) {
    ShellFacts& shell = shells[result.shellOfFacet[f]];
    ++shell.facets;
    shell.flipped += result.reversed[f];
  }
  // The orientation most of a shell's facets already have is the shell's own.
  for (std::uint32_t f = 0; f < facetCount; ++f) {
    const ShellFacts& shell = shells[result.shellOfFacet[f]];
    if (2 * shell.flipped > shell.facets) result.reversed[f] ^= 1;
    result.facetsTurned += result.reversed[f];
  }

  for (ShellFacts& shell : shells) shell.origin = LoadVertex(bytes, shell.firstFacet, 0);
  for (std::uint32_t f = 0; f < facetCount; ++f) {
    ShellFacts& shell = shells[result.shellOfFacet[f]];
    double v[3][3];
    for (int k = 0; k < 3; ++k) {
      const Float3 p = LoadVertex(bytes, f, k);
      const double c[3] = {p.x, p.y, p.z};
      for (int a = 0; a < 3; ++a) {
        shell.lo[a] = std::min(shell.lo[a], c[a]);
        shell.hi[a] = std::max(shell.hi[a], c[a]);
      }
      v[k][0] = c[0] - shell.origin.x;
      v[k][1] = c[1] - shell.origin.y;
      v[k][2] = c[2] - shell.origin.z;
    }
    const double det = Det3(v[0], v[1], v[2]);
    shell.volume += result.reversed[f] ? -det : det;
  }

  for (const ShellFacts& shell : shells) result.closedShells += shell.closed;

  // Which shells lie inside which closed shells. A shell counts as inside a
  // closed shell when three points of it (the centres of its first, middle and
  // last facets) all are, so that a shell that only overlaps another is not
  // taken for one inside it.
  std::vector<std::uint32_t> probed, closed;
  for (std::uint32_t s = 0; s < shells.size(); ++s) {
    if (shells[s].volume != 0 && std::isfinite(shells[s].volume)) probed.push_back(s);
    if (shells[s].closed && shells[s].volume != 0 && std::isfinite(shells[s].volume)) closed.push_back(s);
  }
  bool anyNegative = false;
  for (std::uint32_t s : probed) anyNegative |= shells[s].volume < 0;
  if (!anyNegative) return result;
  // Pairing every shell with every closed shell costs their product: beyond
  // this many pairs (a soup of tiny shells) every shell is left as it is,
  // which changes nothing where shells do not overlap.
  constexpr double kMostPairs = 1e8;
  if (static_cast<double>(probed.size()) * closed.size() > kMostPairs) return result;

  // Facets listed shell by shell.
  std::vector<std::uint32_t> start(shells.size() + 1, 0), order(facetCount);
  for (std::uint32_t f = 0; f < facetCount; ++f) ++start[result.shellOfFacet[f] + 1];
  for (std::size_t s = 0; s < shells.size(); ++s) start[s + 1] += start[s];
  {
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    for (std::uint32_t f = 0; f < facetCount; ++f) order[fill[result.shellOfFacet[f]]++] = f;
  }
  constexpr int kProbes = 3;
  std::vector<std::array<std::array<double, 3>, kProbes>> probes(probed.size());
  for (std::size_t i = 0; i < probed.size(); ++i) {
    const std::uint32_t s = probed[i];
    const std::uint32_t picks[kProbes] = {start[s], start[s] + (start[s + 1] - start[s]) / 2,
                                          start[s + 1] - 1};
    for (int k = 0; k < kProbes; ++k) {
      std::array<double, 3> c = {0, 0, 0};
      for (int corner = 0; corner < 3; ++corner) {
        const Float3 p = LoadVertex(bytes, order[picks[k]], corner);
        c[0] += p.x / 3.0;
        c[1] += p.y / 3.0;
        c[2] += p.z / 3.0;
      }
      probes[i][k] = c;
    }
  }
  const double direction[3] = {1.0, 0.0001234567, 0.0000765432};
  // containers[i]: the closed shells probed shell i lies inside. Per closed
  // shell, the probe points in its box are put in a grid across y and z, and
  // each facet asks only the points its own y-z box (widened by how far the
  // askew ray drifts over the shell's length) can cover: a large shell with
  // many shells in its box costs about its facets, not their product.
  std::vector<std::vector<std::uint32_t>> containers(probed.size());
  std::vector<std::uint32_t> candidates;  // probe i * kProbes + k
  std::vector<std::uint32_t> crossings;
  std::vector<std::uint32_t> cellStart, cellProbes;
  for (std::uint32_t t : closed) {
    const ShellFacts& other = shells[t];
    const auto inBox = [&](const std::array<double, 3>& p) {
      return p[0] > other.lo[0] && p[0] < other.hi[0] && p[1] > other.lo[1] && p[1] < other.hi[1] &&
             p[2] > other.lo[2] && p[2] < other.hi[2];
    };
    candidates.clear();
    for (std::uint32_t i = 0; i < probed.size(); ++i) {
      if (probed[i] == t) continue;
      bool all = true;
      for (int k = 0; k < kProbes; ++k) all = all && inBox(probes[i][k]);
      if (all)
        for (std::uint32_t k = 0; k < kProbes; ++k) candidates.push_back(i * kProbes + k);
    }
    if (candidates.empty()) continue;
    const auto probeAt = [&](std::uint32_t c) -> const std::array<double, 3>& {
      return probes[c / kProbes][c % kProbes];
    };
    const std::uint32_t side = std::max<std::uint32_t>(
        1, static_cast<std::uint32_t>(std::sqrt(static_cast<double>(candidates.size()))));
    const double cellY = (other.hi[1] - other.lo[1]) / side, cellZ = (other.hi[2] - other.lo[2]) / side;
    const auto cellOf = [&](double v, double lo, double cell) {
      if (!(cell > 0)) return std::uint32_t{0};
      const double q = std::floor((v - lo) / cell);
      return static_cast<std::uint32_t>(std::clamp(q, 0.0, static_cast<double>(side - 1)));
    };
    cellStart.assign(static_cast<std::size_t>(side) * side + 1, 0);
    for (std::uint32_t c : candidates) {
      const std::array<double, 3>& p = probeAt(c);
      ++cellStart[cellOf(p[1], other.lo[1], cellY) * side + cellOf(p[2], other.lo[2], cellZ) + 1];
    }
    for (std::size_t k = 0; k + 1 < cellStart.size(); ++k) cellStart[k + 1] += cellStart[k];
    cellProbes.resize(candidates.size());
    {
      std::vector<std::uint32_t> fill(cellStart.begin(), cellStart.end() - 1);
      for (std::uint32_t c : candidates) {
        const std::array<double, 3>& p = probeAt(c);
        cellProbes[fill[cellOf(p[1], other.lo[1], cellY) * side + cellOf(p[2], other.lo[2], cellZ)]++] = c;
      }
    }
    crossings.resize(probes.size() * kProbes, 0);
    const double driftY = (other.hi[0] - other.lo[0]) * direction[1];
    const double driftZ = (other.hi[0] - other.lo[0]) * direction[2];
    for (std::uint32_t j = start[t]; j < start[t + 1]; ++j) {
      const std::uint32_t f = order[j];
      const Float3 v[3] = {LoadVertex(bytes, f, 0), LoadVertex(bytes, f, 1), LoadVertex(bytes, f, 2)};
      const double y0 = std::min({v[0].y, v[1].y, v[2].y}) - driftY, y1 = std::max({v[0].y, v[1].y, v[2].y});
      const double z0 = std::min({v[0].z, v[1].z, v[2].z}) - driftZ, z1 = std::max({v[0].z, v[1].z, v[2].z});
      const std::uint32_t cy0 = cellOf(y0, other.lo[1], cellY), cy1 = cellOf(y1, other.lo[1], cellY);
      const std::uint32_t cz0 = cellOf(z0, other.lo[2], cellZ), cz1 = cellOf(z1, other.lo[2], cellZ);
      for (std::uint32_t cy = cy0; cy <= cy1; ++cy)
        for (std::uint32_t cz = cz0; cz <= cz1; ++cz)
          for (std::uint32_t k = cellStart[cy * side + cz]; k < cellStart[cy * side + cz + 1]; ++k) {
            const std::uint32_t c = cellProbes[k];
            crossings[c] += RayCrossesFacet(probeAt(c).data(), direction, v);
          }
    }
    for (std::size_t n = 0; n < candidates.size(); n += kProbes) {
      const std::uint32_t i = candidates[n] / kProbes;
      bool inside = true;
      for (int k = 0; k < kProbes; ++k) inside = inside && crossings[i * kProbes + k] % 2 == 1;
      if (inside) containers[i].push_back(t);
    }
    for (std::uint32_t c : candidates) crossings[c] = 0;
  }

  // A shell inside none is turned over when its volume is negative; a shell
  // inside others goes with the outermost of them, keeping the orientation it
  // has relative to it. So a negative shell inside a positive one stays a
  // cavity, and a model with every facet reversed comes back whole, its
  // cavities included.
  std::vector<std::int32_t> indexOfShell(shells.size(), -1);
  for (std::size_t i = 0; i < probed.size(); ++i) indexOfShell[probed[i]] = static_cast<std::int32_t>(i);
  std::vector<std::uint8_t> turnOver(shells.size(), 0);
  for (std::size_t i = 0; i < probed.size(); ++i) {
    std::uint32_t outermost = probed[i];
    for (std::uint32_t t : containers[i]) {
      const std::int32_t ti = indexOfShell[t];
      if (ti >= 0 && containers[ti].empty()) {
        outermost = t;
        break;
      }
    }
    turnOver[probed[i]] = shells[outermost].volume < 0;
    const bool negativeAfter = (shells[probed[i]].volume < 0) != (turnOver[probed[i]] != 0);
    result.shellsTurnedOver += turnOver[probed[i]];
    result.cavities += negativeAfter && !containers[i].empty();
  }
  if (result.shellsTurnedOver == 0) return result;
  for (std::uint32_t f = 0; f < facetCount; ++f) result.reversed[f] ^= turnOver[result.shellOfFacet[f]];
  return result;
}

/*
 * Plans alignment-hole centres that stay fixed across a run of slices and reports which slices
 * carry each one. PlanAlignHoles builds a depth grid for every slice over one shared area, so a
 * cell index means the same place in every slice. It then counts, for each cell, the runs of
 * consecutive slices deep enough for a hole, tries the longest of those windows, and spreads the
 * chosen cells apart. Each chosen centre's carrier slices are then found from the exact piece
 * geometry. HolesInPiece and DescribeAlignHoles read the resulting AlignHoles.
 */
#include "export/sheets/align_holes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

#include "export/sheets/depth_grid.h"
#include "model/parallel_for.h"

namespace {

// For a 6 mm hole the centre must be 9 mm from every edge, which leaves 6 mm of material beyond
// the 3 mm radius.
constexpr double kWallDiameters = 1.5;  // centre to edge: the radius plus a wall of one diameter
// Depths kept over the run, 8 bytes each: 128 MiB.
constexpr double kMaxKeptDepths = 1 << 24;

// Formats with two decimals, for example 12.5 becomes "12.50".
std::string TwoDecimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

}  // namespace

// Both tests are needed, because the distance to the outline alone does not tell inside from
// outside.
bool PieceCarriesHole(const SectionPiece& piece, PointMm centre, double diameterMm) {
  return InsidePiece(piece, centre) && DistanceToOutline(piece, centre) >= kWallDiameters * diameterMm;
}

// A slice appears in the carriers when any one of its pieces holds the hole, so the geometry is
// tested again to leave out the other pieces of that slice.
std::vector<PointMm> HolesInPiece(const AlignHoles& holes, const SectionPiece& piece) {
  std::vector<PointMm> inside;
  for (std::size_t i = 0; i < holes.centres.size(); ++i)
    if (std::find(holes.carriers[i].begin(), holes.carriers[i].end(), piece.slice) !=
            holes.carriers[i].end() &&
        PieceCarriesHole(piece, holes.centres[i], holes.diameterMm))
      inside.push_back(holes.centres[i]);
  return inside;
}

AlignHoles PlanAlignHoles(const std::vector<SlicePieces>& slices, int count, double diameterMm) {
  AlignHoles result;
  result.diameterMm = diameterMm;
  // With no count or no slices the result has no centres, but it still records the diameter.
  if (count <= 0 || slices.empty()) return result;
  // The bounds start inverted so that the first piece's bounds replace them. If there are no
  // pieces they stay inverted, and the check below returns early.
  MmRect area{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
              -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (const SlicePieces& slice : slices)
    for (const SectionPiece& piece : slice.pieces) {
      area.left = std::min(area.left, piece.bounds.left);
      area.top = std::min(area.top, piece.bounds.top);
      area.right = std::max(area.right, piece.bounds.right);
      area.bottom = std::max(area.bottom, piece.bounds.bottom);
    }
  // The negated test also rejects NaN bounds and areas of zero width or height.
  if (!(area.right > area.left && area.bottom > area.top)) return result;

  // Every slice's depth on one grid over the whole model.
  // Every slice's grid is kept until the windows are chosen.
  const double cell = CellWithin(area, diameterMm / 8, kMaxKeptDepths, static_cast<double>(slices.size()));
  const double wall = kWallDiameters * diameterMm;
  std::vector<DepthGrid> grids(slices.size());  // each over the same area and cells
  // Each task writes only its own grids[s], so the slices can be built in parallel.
  ParallelFor(slices.size(), [&](std::size_t s) {
    std::vector<const Ring*> rings;
    for (const SectionPiece& piece : slices[s].pieces)
      for (const Ring* ring : PieceRings(piece.shape)) rings.push_back(ring);
    grids[s] = MakeDepthGrid(rings, area, cell);
  });
  // Every grid covers the same area with the same cell, so the first grid's size and origin hold
  // for all of them.
  const std::int32_t columns = grids[0].columns, rows = grids[0].rows;
  const PointMm origin{grids[0].left, grids[0].top};
  std::vector<std::vector<double>> depths;  // per slice, per cell
  for (DepthGrid& grid : grids) depths.push_back(std::move(grid.depth));
  const std::size_t cells = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
  // Maps a cell index to its centre in millimetres. For example, with 10 columns, i = 23 is column
  // 3, row 2, at origin + (3.5, 2.5) × cell.
  auto centre = [&](std::size_t i) {
    return PointMm{origin.x + (static_cast<double>(i % columns) + 0.5) * cell,
                   origin.y + (static_cast<double>(i / columns) + 0.5) * cell};
  };

  // Each cell's runs of consecutive qualifying slices; the windows they make,
  // longest first.
  std::map<std::pair<std::size_t, std::size_t>, int> windows;  // (first, last) -> cells
  for (std::size_t i = 0; i < cells; ++i) {
    std::size_t start = SIZE_MAX;
    // s runs one past the last slice, so a run that reaches the end still closes. For example,
    // with 5 slices of which 2, 3 and 4 qualify, the run closes at s = 5 as window (2, 4).
    for (std::size_t s = 0; s <= slices.size(); ++s) {
      const bool ok = s < slices.size() && depths[s][i] >= wall;
      if (ok && start == SIZE_MAX) start = s;
      if (!ok && start != SIZE_MAX) {
        ++windows[{start, s - 1}];
        start = SIZE_MAX;
      }
    }
  }
  std::vector<std::pair<std::size_t, std::size_t>> order;
  for (const auto& [window, cellCount] : windows) order.push_back(window);
  // Sorts by span, last minus first. The sort is stable, so windows of equal span keep the map's
  // ascending (first, last) order.
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.second - a.first > b.second - b.first; });

  std::vector<std::size_t> best;
  constexpr std::size_t kWindowsTried = 64;
  // At most 64 windows are tried. The loop stops at the first window that gives all `count`
  // places.
  for (std::size_t w = 0; w < order.size() && w < kWindowsTried; ++w) {
    const auto [first, last] = order[w];
    // The cells that qualify over the whole window, with their least depth.
    std::vector<std::pair<std::size_t, double>> candidates;
    for (std::size_t i = 0; i < cells; ++i) {
      double least = std::numeric_limits<double>::infinity();
      // The loop stops as soon as one slice falls below the wall, because the least depth can only
      // fall further.
      for (std::size_t s = first; s <= last && least >= wall; ++s) least = std::min(least, depths[s][i]);
      if (least >= wall) candidates.push_back({i, least});
    }
    if (candidates.empty()) continue;
    // The deepest first, then each next farthest from those chosen.
    std::vector<std::size_t> chosen;
    // The deepest candidate comes first. On ties the earlier cell wins.
    std::size_t deepest = 0;
    for (std::size_t k = 1; k < candidates.size(); ++k)
      if (candidates[k].second > candidates[deepest].second) deepest = k;
    chosen.push_back(candidates[deepest].first);
    while (static_cast<int>(chosen.size()) < count) {
      double farthest = -1;
      std::size_t pick = SIZE_MAX;
      for (const auto& [i, least] : candidates) {
        double nearest = std::numeric_limits<double>::infinity();
        for (std::size_t j : chosen)
          nearest = std::min(nearest, std::hypot(centre(i).x - centre(j).x, centre(i).y - centre(j).y));
        // Cells already chosen are at distance 0 from themselves, so they are never picked again.
        // Any new pick must be at least two diameters from every chosen cell.
        if (nearest >= 2 * diameterMm && nearest > farthest) {
          farthest = nearest;
          pick = i;
        }
      }
      // When no candidate is far enough, the window gives fewer than `count` places.
      if (pick == SIZE_MAX) break;
      chosen.push_back(pick);
    }
    // Then each in turn moved to the candidate farthest from the others, so
    // the first, taken for its depth, spreads too.
    for (int round = 0; round < 2 && chosen.size() > 1; ++round)
      for (std::size_t k = 0; k < chosen.size(); ++k) {
        double farthest = -1;
        std::size_t pick = chosen[k];
        for (const auto& [i, least] : candidates) {
          double nearest = std::numeric_limits<double>::infinity();
          for (std::size_t j = 0; j < chosen.size(); ++j)
            if (j != k)
              nearest = std::min(
                  nearest, std::hypot(centre(i).x - centre(chosen[j]).x, centre(i).y - centre(chosen[j]).y));
          if (nearest > farthest) {
            farthest = nearest;
            pick = i;
          }
        }
        chosen[k] = pick;
      }
    // Keeps the window that placed the most holes. On a tie the earlier, longer window stays.
    if (chosen.size() > best.size()) best = chosen;
    if (static_cast<int>(best.size()) >= count) break;
  }

  // Carriers are found again from the pieces over every slice, not only the chosen window. The
  // break lists each slice once, even when several of its pieces carry the hole.
  for (std::size_t i : best) {
    const PointMm c = centre(i);
    std::vector<std::uint32_t> carriers;
    for (const SlicePieces& slice : slices)
      for (const SectionPiece& piece : slice.pieces)
        if (PieceCarriesHole(piece, c, diameterMm)) {
          carriers.push_back(slice.slice);
          break;
        }
    result.centres.push_back(c);
    result.carriers.push_back(std::move(carriers));
  }
  return result;
}

std::string DescribeAlignHoles(const AlignHoles& holes, int asked) {
  // With no centres at all, a single line explains why.
  if (holes.centres.empty())
    return "no room for alignment holes: no section keeps a wall of " + TwoDecimals(holes.diameterMm) +
           " mm around a hole of " + TwoDecimals(holes.diameterMm) + " mm\n";
  std::string text;
  // A shortfall line comes before the holes when fewer were placed than asked for.
  if (static_cast<int>(holes.centres.size()) < asked)
    text += "room for " + std::to_string(holes.centres.size()) + " of " + std::to_string(asked) +
            " alignment holes\n";
  for (std::size_t h = 0; h < holes.centres.size(); ++h) {
    text += "hole " + std::to_string(h + 1) + " at x " + TwoDecimals(holes.centres[h].x) + " y " +
            TwoDecimals(holes.centres[h].y) + " mm: slices ";
    const std::vector<std::uint32_t>& slices = holes.carriers[h];
    // Groups numbers that each rise by one into ranges. For example, 3, 4, 5, 7 becomes "3-5, 7".
    for (std::size_t i = 0; i < slices.size();) {
      std::size_t j = i;
      // Runs of numbers one apart, either way (slices from the top count down in height, not in number).
      while (j + 1 < slices.size() && slices[j + 1] == slices[j] + 1) ++j;
      if (i > 0) text += ", ";
      text += std::to_string(slices[i]);
      if (j > i) text += "-" + std::to_string(slices[j]);
      i = j + 1;
    }
    text += "\n";
  }
  return text;
}

// Generator of large leveling networks for the benchmarks: a sections file, a key file, a
// primary point file and an INI file, in the fixed-column layouts the readers take.
//
// The network is a grid of junction points joined by lines of equal length, every line a chain
// of sections through intermediate points, with a single spur section hung on about one
// intermediate point in forty. Heights follow a smooth surface plus a small
// measuring noise, so loops close to a few millimetres. About one junction point in sixteen is
// a connection point with a height and AP 2; the other junction points and a third of the
// intermediate points carry an official height, the rest are new points. Node, line, loop and
// connection-point counts, and sections plus parked spur sections, stay within the run's
// capacities for any size up to 65000 points and 68000 sections.
#pragma once

#include <cstdint>
#include <string>

namespace tarvo8::bench {

// The order in which the sections file first names the points' identifiers. Real files
// often name them ascending (numbered along the lines as measured); Mixed assigns the same
// identifiers through a random permutation.
enum class IdOrder { Mixed, Ascending };

struct NetworkShape {
  // Wanted number of points (8 to 65000) and largest number of sections (at most 68000). The
  // lines take one section more than they have intermediate points, so with too few sections
  // fewer points are written.
  int32_t points = 65000;
  int32_t sections = 68000;
  IdOrder order = IdOrder::Mixed;
  // true: switches 23 and 24 at their defaults (every section and the sorted point list are
  // printed); false: 23 = 0 and 24 = 0 (check sums and counts only).
  bool listings = true;
  uint32_t seed = 1;          // of the permutation and the noise
  std::string control_extra;  // further keyword tokens for the control line, e.g. "10=1"
};

// What was written. The file names are absolute when dir is absolute.
struct NetworkFiles {
  std::string ini, sections_file, key_file, primary, listing;
  int32_t points = 0;             // points named by the sections file
  int32_t sections = 0;           // section records
  int32_t nodes = 0;              // junction points of the grid
  int32_t lines = 0;              // lines between junction points
  int32_t spurs = 0;              // single spur sections
  int32_t connection_points = 0;  // point records with AP and a height
  int64_t bytes = 0;              // bytes of the four input files
};

// Writes bench.ini, bench.str, bench.key and bench.pkt into the existing folder dir; the INI
// names the listing bench.ber in the same folder. The point file lists the points in the
// order the sections file first names them (so ascending for IdOrder::Ascending). Returns
// false (and leaves what was written) when a file cannot be written or the shape is too small.
bool write_network(const std::string& dir, const NetworkShape& shape, NetworkFiles& out);

}  // namespace tarvo8::bench

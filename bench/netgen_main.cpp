// Writes a generated network into a folder, for runs of the host program on large inputs:
//   tarvo8_netgen DIR [POINTS [SECTIONS [mixed|ascending]]]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "network_generator.h"

int main(int argc, char** argv) {
  using namespace tarvo8::bench;
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
    std::fprintf(stderr, "usage: %s DIR [POINTS [SECTIONS [mixed|ascending]]]\n", argv[0]);
    return argc < 2 ? 2 : 0;
  }
  NetworkShape shape;
  // atoi turns a non-number into 0; write_network raises the points to at least 8, but 0 sections
  // make it fail.
  if (argc > 2) shape.points = std::atoi(argv[2]);
  if (argc > 3) shape.sections = std::atoi(argv[3]);
  // Any word here other than ascending, misspellings included, selects Mixed.
  if (argc > 4) shape.order = std::strcmp(argv[4], "ascending") == 0 ? IdOrder::Ascending : IdOrder::Mixed;
  NetworkFiles files;
  // The folder must already exist, since write_network only opens files in it.
  if (!write_network(argv[1], shape, files)) {
    std::fprintf(stderr, "cannot write the network into %s\n", argv[1]);
    return 1;
  }
  // These are the counts built, not those asked for: 100 points with 50 sections gives 50 points.
  std::printf("%s: %d points, %d sections (%d spur sections), %d junction points, %d lines, "
              "%d connection points, %lld bytes\n",
              files.ini.c_str(), files.points, files.sections, files.spurs, files.nodes, files.lines,
              files.connection_points, static_cast<long long>(files.bytes));
  return 0;
}

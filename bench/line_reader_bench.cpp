// The unit table's line reader against the one it replaced (a FILE stream read byte by byte
// with getc_unlocked, kept here as the yardstick) and against fgets, on the four input files
// of the full-size generated network (about 20 MB), and the listing writer against the
// stream it replaced. Ratios of one run are printed at the end.
#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "network_generator.h"
#include "ratio_reporter.h"
#include "util/text.h"
#include "util/units.h"

namespace tarvo8::bench {
namespace {

// The former reader, as it stood: a byte count in an int, one getc per byte.
int32_t legacy_read_line(std::FILE* f, char* buf, int cap, int& len) {
  len = 0;
  int ch = getc_unlocked(f);
  if (ch == EOF) return std::ferror(f) ? EIO : kReadEof;
  while (ch != EOF && ch != '\n') {
    if (len < cap) buf[len] = static_cast<char>(ch);
    ++len;
    ch = getc_unlocked(f);
  }
  if (len > cap) len = cap;
  if (len > 0 && len <= cap && buf[len - 1] == '\r') --len;
  return kReadOk;
}

// The former writer of a listing record: fputc and fwrite on a FILE stream.
void legacy_write(std::FILE* f, std::string_view record) {
  const char cc = record.empty() ? ' ' : record[0];
  const std::string_view text = record.empty() ? record : rtrim(record.substr(1));
  if (cc == '1') std::fputc('\f', f);
  if (cc == '0') std::fputc('\n', f);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fputc('\n', f);
}

struct Net {
  std::string dir;
  NetworkFiles files;
  bool ok = false;
  ~Net() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

const Net& net() {
  static Net n = [] {
    Net x;
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvo8_lines_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return x;
    x.dir = pattern;
    NetworkShape shape;
    shape.order = IdOrder::Mixed;
    x.ok = write_network(x.dir, shape, x.files);
    return x;
  }();
  return n;
}

std::vector<std::string> inputs() {
  const NetworkFiles& f = net().files;
  return {f.ini, f.sections_file, f.key_file, f.primary};
}

// Every input file read line by line per iteration; count_lines gives the lines of one file,
// or -1 when it cannot be opened.
template <class CountLines>
void read_all(benchmark::State& state, CountLines count_lines) {
  if (!net().ok) return state.SkipWithError("cannot write the network");
  const auto names = inputs();
  for (auto _ : state) {
    int64_t lines = 0;
    for (const auto& name : names) {
      const int64_t n = count_lines(name);
      if (n < 0) return state.SkipWithError("cannot open an input");
      lines += n;
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(state.iterations() * net().files.bytes);
}

void LinesLegacy(benchmark::State& state) {
  read_all(state, [](const std::string& name) -> int64_t {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (f == nullptr) return -1;
    char buf[256];
    int len = 0;
    int64_t n = 0;
    while (legacy_read_line(f, buf, sizeof buf, len) == kReadOk) ++n;
    std::fclose(f);
    return n;
  });
}

void LinesUnits(benchmark::State& state) {
  UnitTable units;
  read_all(state, [&units](const std::string& name) -> int64_t {
    if (units.open(16, name, OpenStatus::Existing) != 0) return -1;
    char buf[256];
    int len = 0;
    int64_t n = 0;
    while (units.read_line(16, buf, sizeof buf, len) == kReadOk) ++n;
    units.close(16);
    return n;
  });
}

void LinesFgets(benchmark::State& state) {
  read_all(state, [](const std::string& name) -> int64_t {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (f == nullptr) return -1;
    char buf[512];
    int64_t n = 0;
    while (std::fgets(buf, sizeof buf, f) != nullptr) ++n;
    std::fclose(f);
    return n;
  });
}

// 200000 listing records of 132 columns with trailing blanks, as the section list prints them.
const std::string& record() {
  static const std::string r = [] {
    std::string s(132, ' ');
    for (int i = 1; i < 100; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>('A' + i % 26);
    return s;
  }();
  return r;
}
constexpr int kRecords = 200000;

void ListingLegacy(benchmark::State& state) {
  if (!net().ok) return state.SkipWithError("cannot write the network");
  const std::string name = net().dir + "/legacy.ber";
  for (auto _ : state) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (f == nullptr) return state.SkipWithError("cannot open the listing");
    for (int i = 0; i < kRecords; ++i) legacy_write(f, record());
    std::fclose(f);
  }
}

void ListingUnits(benchmark::State& state) {
  if (!net().ok) return state.SkipWithError("cannot write the network");
  const std::string name = net().dir + "/units.ber";
  UnitTable units;
  for (auto _ : state) {
    if (units.open(7, name, OpenStatus::Either, true) != 0) return state.SkipWithError("cannot open the listing");
    for (int i = 0; i < kRecords; ++i) units.write(7, record());
    units.close(7);
  }
  if (units.failure().kind != UnitFailure::None) state.SkipWithError("the listing failed");
}

}  // namespace
}  // namespace tarvo8::bench

BENCHMARK(tarvo8::bench::LinesLegacy)->Name("Lines/legacy")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(tarvo8::bench::LinesUnits)->Name("Lines/units")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(tarvo8::bench::LinesFgets)->Name("Lines/fgets")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(tarvo8::bench::ListingLegacy)->Name("Listing/legacy")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(tarvo8::bench::ListingUnits)->Name("Listing/units")->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  tarvo8::bench::RatioReporter reporter({
      {"Lines/legacy", "Lines/units", "line reading, former reader / unit table"},
      {"Lines/units", "Lines/fgets", "line reading, unit table / fgets"},
      {"Listing/legacy", "Listing/units", "listing writing, former stream / unit table"},
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

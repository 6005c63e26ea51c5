#include "network_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tarvo8::bench {
namespace {

constexpr int32_t kMaxPoints = 65000;
constexpr int32_t kMaxSections = 68000;
// 38 x 38 junction points keep the nodes below the 1500 unknowns and the lines (2812) below
// the 4000 lines of the run; spur sections are set aside and add no node.
constexpr int32_t kMaxGridNodes = 1444;
constexpr double kSpacing = 400.0;  // m between neighbouring points of a line

// splitmix64: small, fast and the same on every platform (unlike the std distributions).
class Random {
 public:
  explicit Random(uint64_t seed) : s_(seed) {}
  uint64_t next() {
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  // Roughly normal with unit variance (sum of four uniforms).
  double normal() { return (uniform() + uniform() + uniform() + uniform() - 2.0) * 1.7320508; }
  uint32_t below(uint32_t n) { return static_cast<uint32_t>(next() % n); }

 private:
  uint64_t s_;
};

// One fixed-column record: a blank-filled buffer and its length.
class Record {
 public:
  explicit Record(int len) : len_(len) { std::memset(b_, ' ', sizeof b_); }
  // Text from column col (1-based).
  void put(int col, const char* text) {
    const int n = static_cast<int>(std::strlen(text));
    std::memcpy(b_ + col - 1, text, static_cast<std::size_t>(n));
  }
  // printf-formatted text from column col; the caller's format fixes the width.
  template <typename... A>
  void fmt(int col, const char* format, A... args) {
    char tmp[64];
    std::snprintf(tmp, sizeof tmp, format, args...);
    put(col, tmp);
  }
  void write(std::FILE* f, int64_t& bytes) const {
    std::fwrite(b_, 1, static_cast<std::size_t>(len_), f);
    std::fputc('\n', f);
    bytes += len_ + 1;
  }

 private:
  char b_[128];
  int len_;
};

void write_line(std::FILE* f, const char* text, int64_t& bytes) {
  std::fputs(text, f);
  std::fputc('\n', f);
  bytes += static_cast<int64_t>(std::strlen(text)) + 1;
}

enum class Kind : uint8_t { Connection, Official, New };

struct Point {
  double x = 0, y = 0, h = 0;  // m in the grid's own frame; true height
  Kind kind = Kind::New;
  int32_t line = 0;  // line it lies on (for the name), -1 for a junction point
  int32_t pos = 0;   // position on its line, or row * 100 + column of a junction point
};

// Identifier of the j-th identifier of the set: district 3000 on, 600 points a district.
void identifier(int32_t j, int32_t& district, int32_t& number) {
  district = 3000 + j / 600;
  number = 1 + (j % 600) * 7;
}

double surface(double x, double y) {
  return 150.0 + 60.0 * std::sin(x / 23000.0) + 45.0 * std::cos(y / 31000.0) + 0.0002 * x;
}

}  // namespace

bool write_network(const std::string& dir, const NetworkShape& shape, NetworkFiles& out) {
  out = NetworkFiles{};
  const int32_t P = std::clamp(shape.points, 8, kMaxPoints);
  const int32_t S = std::min(shape.sections, kMaxSections);

  // Grid of junction points: about one per 44 points, at least 2 x 2.
  const int32_t wanted = std::clamp(P / 44, 4, kMaxGridNodes);
  const int32_t rows = std::max(2, static_cast<int32_t>(std::sqrt(static_cast<double>(wanted))));
  const int32_t cols = std::max(2, wanted / rows);
  const int32_t N = rows * cols;
  const int32_t E = rows * (cols - 1) + cols * (rows - 1);  // lines
  // Every intermediate or spur point adds one point and one section to the E sections that
  // the lines have anyway.
  const int32_t total = std::min(P, S - E + N);
  if (total < N + E) return false;  // room for at least one intermediate point per line
  const int32_t nsections = total - N + E;
  // Spur sections set aside are parked at the tail of the line sequence, which holds 68000
  // entries: sections plus spurs must stay within that.
  const int32_t spurs = std::min({total / 40, kMaxSections - nsections, (total - N) / 2});
  const int32_t intermediates = total - N - spurs;
  const int32_t k = intermediates / E;      // intermediate points of most lines
  const int32_t longer = intermediates % E;  // the first `longer` lines get one more
  // One spur on every stride-th intermediate point, so that each foot has three section ends.
  const int32_t stride = spurs > 0 ? intermediates / spurs : 0;

  Random rnd(shape.seed * 0x2545F4914F6CDD1Dull + 17);
  std::vector<int32_t> perm(static_cast<std::size_t>(total));
  for (int32_t i = 0; i < total; ++i) perm[static_cast<std::size_t>(i)] = i;
  if (shape.order == IdOrder::Mixed) {
    for (int32_t i = total - 1; i > 0; --i) {
      std::swap(perm[static_cast<std::size_t>(i)], perm[rnd.below(static_cast<uint32_t>(i + 1))]);
    }
  }

  out.ini = dir + "/bench.ini";
  out.sections_file = dir + "/bench.str";
  out.key_file = dir + "/bench.key";
  out.primary = dir + "/bench.pkt";
  out.listing = dir + "/bench.ber";

  std::vector<Point> pts;
  pts.reserve(static_cast<std::size_t>(total));
  std::vector<int32_t> node(static_cast<std::size_t>(N), -1);  // point index of a junction

  std::FILE* f = std::fopen(out.sections_file.c_str(), "wb");
  if (f == nullptr) return false;
  int64_t bytes = 0;
  char text[160];
  std::snprintf(text, sizeof text, "19/01 BENCHMARKNETZ %d PUNKTE", total);
  write_line(f, text, bytes);
  write_line(f, "C GITTERNETZ AUS LINIEN GLEICHER LAENGE MIT STICHSTRECKEN", bytes);
  std::snprintf(text, sizeof text, "K 19=3%s %s", shape.listings ? "" : " 23=0 24=0",
                shape.control_extra.c_str());
  write_line(f, text, bytes);

  int64_t sumH = 0, sumS = 0, sumWS = 0;
  int32_t since_check = 0, nsec = 0, line_no = 0, inter_no = 0, spur_no = 0;

  auto new_point = [&](double x, double y, Kind kind, int32_t line, int32_t pos) {
    Point p;
    p.x = x;
    p.y = y;
    p.h = surface(x, y);
    p.kind = kind;
    p.line = line;
    p.pos = pos;
    pts.push_back(p);
    return static_cast<int32_t>(pts.size()) - 1;
  };
  auto junction = [&](int32_t r, int32_t c) {
    int32_t& idx = node[static_cast<std::size_t>(r * cols + c)];
    if (idx < 0) {
      const Kind kind = (r % 4 == 0 && c % 4 == 0) ? Kind::Connection : Kind::Official;
      idx = new_point(c * (k + 2) * kSpacing, r * (k + 2) * kSpacing, kind, -1, r * 100 + c);
    }
    return idx;
  };
  auto check_sum = [&]() {
    Record rec(83);
    rec.put(1, "8");
    rec.fmt(67, "%9lld%4lld%3lld", static_cast<long long>(sumH), static_cast<long long>(sumS),
            static_cast<long long>(sumWS));
    rec.write(f, bytes);
    sumH = sumS = sumWS = 0;
    since_check = 0;
  };
  // One section record from point a to point b; designation and keys by line.
  auto section = [&](int32_t a, int32_t b, int32_t line, bool vertical, bool spur, int32_t day) {
    const Point& p = pts[static_cast<std::size_t>(a)];
    const Point& q = pts[static_cast<std::size_t>(b)];
    const double air = std::hypot(q.x - p.x, q.y - p.y);
    const long long Sv = std::max(5LL, std::llround(air / 10.0 * (1.1 + 0.2 * rnd.uniform())));
    const double sigma_mm = 0.4 * std::sqrt(static_cast<double>(Sv) / 100.0);
    const long long H = std::llround((q.h - p.h) * 100000.0 + rnd.normal() * sigma_mm * 100.0);
    // The forward/backward differences are signed so that their running sum stays small.
    long long WS = static_cast<long long>(rnd.below(21));
    if (sumWS > 0) WS = -WS;
    int32_t d1, n1, d2, n2;
    identifier(perm[static_cast<std::size_t>(a)], d1, n1);
    identifier(perm[static_cast<std::size_t>(b)], d2, n2);

    Record rec(83);
    rec.put(1, "8");
    if (spur) {
      rec.fmt(7, "%05d%06d", d1, spur_no % 1000000);
    } else {
      rec.fmt(7, "%05d. %03d%c", d1, line % 1000, "ABCDEFGHIJKLMNOPQRST"[(line / 1000) % 20]);
    }
    rec.fmt(18, "%4d%4d%4d", 1 + line % 3, 11 + (line / 7) % 10, 101 + (line / 3) % 40);
    const int32_t F = spur ? 3 : (vertical ? 2 : 1);
    const int32_t II = 1 + line % 9;
    rec.fmt(30, "%1d%2d%02d%02d", F, line % 2 == 0 ? 11 : 12, II, 1 + line % 5);
    rec.put(37, II <= 3 ? "0" : "2");
    const int32_t year = 15 + (line * 5) / (E > 0 ? E : 1);
    rec.fmt(38, "20%02d%02d%02d", year, 4 + (line / 28) % 7, 1 + day % 28);
    rec.fmt(46, "%5d%5d%5d%5d", d1, n1, d2, n2);
    rec.put(66, "M");
    rec.fmt(67, "%9lld%4lld%3lld", H, Sv, WS);
    rec.put(83, "R");
    rec.write(f, bytes);
    sumH += H;
    sumS += Sv;
    sumWS += WS;
    ++nsec;
    if (++since_check == 100) check_sum();
  };
  // A line from junction a to junction b through k new intermediate points.
  auto measure_line = [&](int32_t a, int32_t b, bool vertical) {
    const Point pa = pts[static_cast<std::size_t>(a)];
    const Point pb = pts[static_cast<std::size_t>(b)];
    const int32_t n = k + (line_no < longer ? 1 : 0);
    int32_t prev = a;
    std::vector<int32_t> feet;
    for (int32_t t = 1; t <= n; ++t) {
      const double s = static_cast<double>(t) / (n + 1);
      const double jitter = (rnd.uniform() - 0.5) * 80.0;
      const double x = pa.x + s * (pb.x - pa.x) + (vertical ? jitter : 0.0);
      const double y = pa.y + s * (pb.y - pa.y) + (vertical ? 0.0 : jitter);
      const Kind kind = (inter_no % 3 == 0) ? Kind::Official : Kind::New;
      const int32_t cur = new_point(x, y, kind, line_no, t);
      if (stride > 0 && inter_no % stride == stride / 2 && spur_no < spurs) {
        feet.push_back(cur);
        ++spur_no;
      }
      ++inter_no;
      section(prev, cur, line_no, vertical, false, t);
      prev = cur;
    }
    section(prev, b, line_no, vertical, false, n + 1);
    // The spur sections measured with this line, from the foot to the dead end.
    for (int32_t foot : feet) {
      const Point pf = pts[static_cast<std::size_t>(foot)];
      const int32_t end = new_point(pf.x + (vertical ? 250.0 : 60.0), pf.y + (vertical ? 60.0 : 250.0),
                                    Kind::New, line_no, 99);
      section(foot, end, line_no, vertical, true, n + 2);
    }
    ++line_no;
  };

  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c + 1 < cols; ++c) {
      const int32_t a = junction(r, c);
      const int32_t b = junction(r, c + 1);
      measure_line(a, b, false);
    }
    if (r + 1 < rows) {
      for (int32_t c = 0; c < cols; ++c) {
        const int32_t a = junction(r, c);
        const int32_t b = junction(r + 1, c);
        measure_line(a, b, true);
      }
    }
  }
  if (since_check > 0) check_sum();
  {
    Record end(83);
    end.put(1, "8");
    end.put(51, "  -99");
    end.write(f, bytes);
  }
  const bool sections_ok = std::fclose(f) == 0;
  if (!sections_ok || static_cast<int32_t>(pts.size()) != total || nsec != nsections) return false;

  // Key file: every key that the records use, and a few that they do not.
  f = std::fopen(out.key_file.c_str(), "wb");
  if (f == nullptr) return false;
  write_line(f, "* SCHLUESSELDATEI BENCHMARKNETZ", bytes);
  for (int32_t key = 1; key <= 4; ++key) {
    std::snprintf(text, sizeof text, "%4d AUFTRAGGEBER %d", key, key);
    write_line(f, text, bytes);
  }
  for (int32_t key = 11; key <= 21; ++key) {
    std::snprintf(text, sizeof text, "%4d VERMESSUNGSSTELLE %d", key, key);
    write_line(f, text, bytes);
  }
  write_line(f, " -99", bytes);
  for (int32_t key = 101; key <= 142; ++key) {
    std::snprintf(text, sizeof text, "%4d BEOBACHTER %d", key, key);
    write_line(f, text, bytes);
  }
  write_line(f, " -99", bytes);
  for (int32_t key = 1; key <= 9; ++key) {
    std::snprintf(text, sizeof text, "%4d NIV %d", key, key);
    write_line(f, text, bytes);
  }
  write_line(f, " -99", bytes);
  for (int32_t key = 1; key <= 5; ++key) {
    std::snprintf(text, sizeof text, "%4d LATTE %d", key, key);
    write_line(f, text, bytes);
  }
  write_line(f, " -99", bytes);
  for (int b = 5; b <= 7; ++b) write_line(f, " -99", bytes);
  write_line(f, "   0 GEOMETRISCHES NIVELLEMENT", bytes);
  write_line(f, "   1 MOTORISIERTES NIVELLEMENT", bytes);
  write_line(f, "   2 DIGITALNIVELLEMENT", bytes);
  write_line(f, " -99", bytes);
  for (int b = 9; b <= 16; ++b) write_line(f, " -99", bytes);
  write_line(f, "   1 NIVELLEMENT 1. ORD.", bytes);
  write_line(f, "   2 NIVELLEMENT 2. ORD.", bytes);
  write_line(f, "   3 NIVELLEMENT 3. ORD.", bytes);
  write_line(f, " -99", bytes);
  if (std::fclose(f) != 0) return false;

  // Primary point file in the order the sections file first names the points.
  f = std::fopen(out.primary.c_str(), "wb");
  if (f == nullptr) return false;
  write_line(f, "TARVO-Punktdateiformat 20080901", bytes);
  write_line(f, "LAGE DHDN90", bytes);
  write_line(f, "H\xD6HE DHHN12", bytes);
  write_line(f, "SCHWERE DHSN82", bytes);
  write_line(f, "* BENCHMARKNETZ: ANSCHLUSSPUNKTE MIT AP 2, AMTLICHE PUNKTE, NEUPUNKTE", bytes);
  // The west of the grid lies in strip 3, the east in strip 4.
  const double west = 170000.0;
  for (int32_t i = 0; i < total; ++i) {
    const Point& p = pts[static_cast<std::size_t>(i)];
    int32_t district, number;
    identifier(perm[static_cast<std::size_t>(i)], district, number);
    Record rec(114);
    for (int col : {11, 13, 16, 18, 28, 32, 37, 40, 71, 84, 96, 100, 111}) rec.put(col, ";");
    rec.fmt(1, "%5d%05d", district, number);
    switch (p.kind) {
      case Kind::Connection:
        rec.put(12, "0");
        rec.put(14, " 2");
        rec.put(17, "1");
        rec.fmt(19, "%9.3f", std::round(p.h * 1000.0) / 1000.0);
        rec.put(29, "100");
        rec.put(33, "1985");
        ++out.connection_points;
        break;
      case Kind::Official:
        rec.put(12, "0");
        rec.put(17, "1");
        rec.fmt(19, "%9.3f", p.h + 0.009);
        rec.put(29, "100");
        rec.put(33, "  72");
        break;
      case Kind::New:
        rec.put(12, "9");
        rec.put(17, "8");
        rec.put(33, "   0");
        break;
    }
    rec.put(38, "MB");
    if (p.line < 0) {
      rec.fmt(41, "KNOTEN Z%02d S%02d", p.pos / 100, p.pos % 100);
    } else {
      rec.fmt(41, "LINIE %04d PUNKT %02d", p.line, p.pos);
    }
    const double easting = p.x < west ? 3430000.0 + p.x : 4300000.0 + (p.x - west);
    rec.fmt(72, "%12.3f", easting);
    rec.fmt(85, "%11.3f", 5650000.0 + p.y);
    rec.put(97, "100");
    rec.fmt(101, "%10.3f", 981150.0 + 0.0008 * p.y - 0.2 * p.h);
    rec.put(112, "100");
    rec.write(f, bytes);
  }
  write_line(f, "       -99", bytes);
  if (std::fclose(f) != 0) return false;

  f = std::fopen(out.ini.c_str(), "wb");
  if (f == nullptr) return false;
  write_line(f, "[Tarvo]", bytes);
  const std::string names[][2] = {
      {"NAME STRECKENDATEI", out.sections_file},
      {"NAME SCHLUESSELDATEI", out.key_file},
      {"NAME SCHLUESSELDATEITITEL", "SCHLUESSEL BENCHMARKNETZ"},
      {"DATUM SCHLUESSELDATEITITEL", "01.01.2019"},
      {"NAME PRIM\xE4RE PUNKTDATEI", out.primary},
      {"NAME ERGEBNIS BER", out.listing},
  };
  for (const auto& kv : names) write_line(f, (kv[0] + "=" + kv[1]).c_str(), bytes);
  if (std::fclose(f) != 0) return false;

  out.points = total;
  out.sections = nsec;
  out.nodes = N;
  out.lines = E;
  out.spurs = spurs;
  out.bytes = bytes;
  return true;
}

}  // namespace tarvo8::bench

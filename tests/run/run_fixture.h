// Whole runs of the entry routine on small networks written into a scratch folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "data/point_file_fixture.h"
#include "tarvo8/t8gros.h"
#include "test_support.h"

namespace tarvo8::testing_support {

struct RunResult {
  int32_t ierr = -1;
  std::string meld[4];  // message lines, 132 bytes each
};

// A message line as the host receives it: the text blank-filled to 132 bytes.
inline std::string line132(const std::string& s) {
  std::string out = s.substr(0, 132);
  out.resize(132, ' ');
  return out;
}

// s cut or blank-filled to w bytes.
inline std::string pad(const std::string& s, std::size_t w) {
  std::string out = s.substr(0, w);
  out.resize(w, ' ');
  return out;
}

// One call of the entry routine on the INI file `ini_path` (blank-padded to 256 bytes), with
// message lines of 132 bytes.
inline RunResult call_entry(const std::string& ini_path) {
  char cini[256];
  std::memset(cini, ' ', sizeof cini);
  std::memcpy(cini, ini_path.data(), std::min<std::size_t>(ini_path.size(), 256));
  char meld[4 * 132];
  std::memset(meld, 'x', sizeof meld);
  const int32_t lmeld = 132;
  const int32_t lini = 256;
  RunResult r;
  T8GROS(&r.ierr, meld, &lmeld, cini, &lini);
  for (int i = 0; i < 4; ++i) r.meld[i] = std::string(meld + 132 * i, 132);
  return r;
}

// Message line 1 of a run that ran out of memory.
inline constexpr const char* kOutOfMemoryText = "**** SPEICHER ERSCHOEPFT, LAUF ABGEBROCHEN ****";

inline std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Writes text into columns a..b of r (1-based), right-justified for numbers given as text.
inline void put_cols(std::string& r, int a, int b, const std::string& text) {
  std::string f = text.substr(0, static_cast<std::size_t>(b - a + 1));
  f.resize(static_cast<std::size_t>(b - a + 1), ' ');
  r.replace(static_cast<std::size_t>(a - 1), f.size(), f);
}
inline std::string right(long long v, int w) {
  std::string t = std::to_string(v);
  return t.size() >= static_cast<std::size_t>(w) ? t : std::string(static_cast<std::size_t>(w) - t.size(), ' ') + t;
}

// One 83-column section record from district/number d1 n1 to d2 n2: height difference in
// 0.01 mm, distance in 0.01 km, forward/backward difference in 0.1 mm; client 1, office 2,
// observer 3, code 1 01 01 01 (order 1, instrument 1, rod 1), measured 5 March 2019.
inline std::string section_record(int d1, int n1, int d2, int n2, long long dh, int dist, int ws = 3,
                                  const std::string& designation = "36281000001") {
  std::string r(83, ' ');
  r[0] = '8';
  put_cols(r, 2, 6, "    1");
  put_cols(r, 7, 17, designation);
  put_cols(r, 18, 21, "   1");
  put_cols(r, 22, 25, "   2");
  put_cols(r, 26, 29, "   3");
  put_cols(r, 30, 36, "1010101");
  put_cols(r, 37, 37, "1");
  put_cols(r, 38, 45, "20190305");
  put_cols(r, 46, 50, right(d1, 5));
  put_cols(r, 51, 55, right(n1, 5));
  put_cols(r, 56, 60, right(d2, 5));
  put_cols(r, 61, 65, right(n2, 5));
  put_cols(r, 67, 75, right(dh, 9));
  put_cols(r, 76, 79, right(dist, 4));
  put_cols(r, 80, 82, right(ws, 3));
  put_cols(r, 83, 83, "1");
  return r;
}

inline std::string end_record() { return std::string(50, ' ') + "  -99"; }

// The four header records of a point file.
inline std::string point_file_header(const std::string& lage = "DHDN90", const std::string& hoehe = "DHHN92",
                                     const std::string& schwere = "DHSN96") {
  return "TARVO-Punktdateiformat 20080901\nLAGE " + lage + "\nH\xD6HE " + hoehe + "\nSCHWERE " + schwere + "\n";
}

class RunFixture : public ::testing::Test {
 public:
  RunFixture() {
    char buf[4096];
    old_cwd_ = getcwd(buf, sizeof buf) != nullptr ? buf : ".";
    // Relative names in the INI file are taken from the working folder.
    EXPECT_EQ(chdir(dir.path().c_str()), 0);
    ini["NAME STRECKENDATEI"] = "strd.txt";
    ini["NAME SCHLUESSELDATEI"] = "key.txt";
    ini["NAME SCHLUESSELDATEITITEL"] = "key.txt";
    ini["NAME PRIM\xE4RE PUNKTDATEI"] = "pkt.txt";
    ini["NAME ERGEBNIS BER"] = "list.ber";
    ini["NAME ERGEBNIS ZEI"] = "netz.zei";
    title = "19/07 TESTNETZ NORD";
    control = "K";
    files["key.txt"] = " -99\n";
    // A small sound network: connection points 100001 and 100003, new point 100002 between
    // them, and a loop back from 100003 to 100001.
    section_records = {section_record(1, 1, 1, 2, 50000, 150), section_record(1, 2, 1, 3, 50000, 200),
                       section_record(1, 3, 1, 1, -100080, 120), end_record()};
    PRec a;
    a.id = "    1    1";
    a.AP = " 3";
    a.H = "  100.000";
    a.name = "ANSCHLUSS A";
    a.E = "  3500000.00";
    a.N = "5800000.000";
    PRec b = a;
    b.id = "    1    2";
    b.AP = "  ";
    b.new_point();
    b.name = "NEUPUNKT B";
    b.E = "  3501000.00";
    b.N = "5801000.000";
    PRec c = a;
    c.id = "    1    3";
    c.H = "  101.000";
    c.name = "ANSCHLUSS C";
    c.E = "  3502000.00";
    c.N = "5800500.000";
    points = {a, b, c};
  }
  ~RunFixture() override { (void)chdir(old_cwd_.c_str()); }

  void write_inputs() {
    std::string text = "[Tarvo]\n";
    for (const auto& [k, v] : ini) text += k + "=" + v + "\n";
    write_file(dir.file("run.ini"), text);
    if (!sections_override) {
      std::string strd = title + "\n";
      for (const auto& c : comments) strd += c + "\n";
      strd += control + "\n";
      for (const auto& r : section_records) strd += r + "\n";
      write_file(dir.file("strd.txt"), strd);
    }
    if (write_points) {
      std::string pkt = point_file_header();
      for (const PRec& p : points) pkt += p.str() + "\n";
      write_file(dir.file("pkt.txt"), pkt);
    }
    for (const auto& [name, content] : files) write_file(dir.file(name), content);
  }

  RunResult call(const std::string& ini_path) { return call_entry(ini_path); }

  RunResult run() {
    write_inputs();
    return call(dir.file("run.ini"));
  }

  std::vector<std::string> listing() const { return read_lines(dir.file("list.ber")); }

  // Index of the first listing line equal to `line`, or -1.
  static int find(const std::vector<std::string>& lines, const std::string& line, int from = 0) {
    for (int i = from; i < static_cast<int>(lines.size()); ++i) {
      if (lines[i] == line) return i;
    }
    return -1;
  }

  ScratchDir dir;
  std::map<std::string, std::string> ini;
  std::map<std::string, std::string> files;
  std::string title;
  std::vector<std::string> comments;
  std::string control;
  std::vector<std::string> section_records;
  bool sections_override = false;
  std::vector<PRec> points;  // the primary point file's records
  bool write_points = true;

 private:
  std::string old_cwd_;
};

}  // namespace tarvo8::testing_support

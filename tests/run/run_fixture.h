// Whole runs of the entry routine on small networks written into a scratch folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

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

inline std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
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
    files["pkt.txt"] = "TARVO-Punktdateiformat 20080901\n";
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
    for (const auto& [name, content] : files) write_file(dir.file(name), content);
  }

  RunResult call(const std::string& ini_path) {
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

 private:
  std::string old_cwd_;
};

}  // namespace tarvo8::testing_support

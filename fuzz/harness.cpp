/*
 * Assembles the input files of one run in memory, writes them to a private folder, calls T8GROS
 * from inside it and judges the returned code and message. run_once drives this: base supplies the
 * unchanged files, the target decides which one the fuzz bytes replace, and the folder is emptied
 * before and after the call. The cached files, the folder and the working directory belong to the
 * whole process, so calls must not overlap.
 */
#include "harness.h"

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tarvo8/t8gros.h"

namespace tarvo8::fuzz {
namespace {

// A file that cannot be opened yields an empty string, not an error.
std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The file is closed even after a short write, and the result of fclose counts too, because
// buffered bytes may fail only at that point.
bool spill(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// The scratch folder of this process, made once; on tmpfs where there is one.
const std::string& scratch() {
  static std::string dir = [] {
    for (const char* root : {"/dev/shm", "/tmp"}) {
      std::string pattern = std::string(root) + "/tarvo8_fuzz_XXXXXX";
      // mkdtemp fills in the pattern in place, so on success it is the real path; if both roots
      // fail, the empty string makes run_once return 1.
      if (mkdtemp(pattern.data()) != nullptr) return pattern;
    }
    return std::string();
  }();
  return dir;
}

// Removes every file of the folder: the next run starts from its inputs alone (a register
// update file left behind would turn every later run into code 48).
void empty_folder(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    unlink((dir + "/" + e->d_name).c_str());
  }
  closedir(d);
}

struct Base {
  std::string ini, control, sections, key, primary, secondary;
};

const Base& base(const std::string& seeds) {
  // Read once per process: the seeds folder of the first call stays in force for later calls.
  static const Base b = [&] {
    Base x;
    x.ini = slurp(seeds + "/ini/base");
    x.control = slurp(seeds + "/control/base");
    x.sections = slurp(seeds + "/sections/base");
    x.key = slurp(seeds + "/key/base");
    x.primary = slurp(seeds + "/primary/base");
    x.secondary = slurp(seeds + "/secondary/base");
    return x;
  }();
  return b;
}

}  // namespace

bool target_named(const std::string& name, Target& t) {
  const struct {
    const char* name;
    Target t;
  } names[] = {{"ini", Target::Ini},         {"control", Target::Control}, {"sections", Target::Sections},
               {"key", Target::Key},         {"primary", Target::Primary}, {"secondary", Target::Secondary}};
  for (const auto& n : names) {
    if (name == n.name) {
      t = n.t;
      return true;
    }
  }
  return false;
}

int run_once(const std::string& seeds, Target t, const uint8_t* data, std::size_t size, int32_t* ierr_out) {
  const Base& b = base(seeds);
  const std::string& dir = scratch();
  if (dir.empty()) return 1;
  std::string in(reinterpret_cast<const char*>(data), size);
  std::string ini = b.ini;
  std::string strd = b.control + b.sections;
  std::string key = b.key;
  std::string primary = b.primary;
  std::string secondary = b.secondary;
  switch (t) {
    case Target::Ini:
      for (char& c : in) {
        if (c == '/') c = '_';
      }
      ini = in;
      break;
    // The added newline keeps an input without one from running into the first section record.
    case Target::Control: strd = in + "\n" + b.sections; break;
    case Target::Sections: strd = b.control + in; break;
    case Target::Key: key = in; break;
    case Target::Primary: primary = in; break;
    // The keyword line sets switch 20 to 1, on which the control step opens the secondary file.
    case Target::Secondary: strd = "19/07 TESTNETZ NORD\nK 20=1\n" + b.sections; secondary = in; break;
  }
  empty_folder(dir);
  if (!spill(dir + "/run.ini", ini) || !spill(dir + "/strd.txt", strd) || !spill(dir + "/key.txt", key) ||
      !spill(dir + "/pkt.txt", primary) || !spill(dir + "/sek.txt", secondary)) {
    return 1;
  }
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) == nullptr || chdir(dir.c_str()) != 0) return 1;
  char cini[256];
  std::memset(cini, ' ', sizeof cini);
  std::memcpy(cini, "run.ini", 7);
  char meld[4 * 132];
  const int32_t lmeld = 132;
  const int32_t lini = 256;
  // Stays negative if the call writes no code, which the check below rejects.
  int32_t ierr = -1;
  T8GROS(&ierr, meld, &lmeld, cini, &lini);
  const int back = chdir(cwd);
  if (ierr_out != nullptr) *ierr_out = ierr;
  empty_folder(dir);
  const std::string line1(meld, 132);
  const std::string blank(132, ' ');
  std::string ok = "TARVO-Berechnungsablauf beendet";
  // Message lines are blank-filled, so the expected text needs the same padding to compare equal.
  ok.resize(132, ' ');
  if (back != 0 || ierr < 0) return 1;
  if (ierr == 0) return line1 == ok ? 0 : 1;
  return line1 != blank ? 0 : 1;
}

}  // namespace tarvo8::fuzz

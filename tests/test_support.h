// Small helpers shared by the tests: scratch folders and whole-file reading and writing.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tarvo8::testing_support {

// A fresh folder per test, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    // Suite, test name and process id keep tests that run side by side apart. Slashes were
    // replaced above because the path join would read them as subfolders. The folder is removed
    // first in case an earlier process had the same id.
    path_ = std::filesystem::temp_directory_path() / ("tarvo8_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }
  // The destructor deletes the folder, so a copy going out of scope would take it away from the
  // original.
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string file(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void write_file(const std::string& path, const std::string& content) {
  std::ofstream f(path, std::ios::binary);
  f << content;
}

inline std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Another open file description of a file holding its exclusive lock, as another run would.
class OtherRun {
 public:
  explicit OtherRun(const std::string& name) : fd_(::open(name.c_str(), O_RDONLY | O_CLOEXEC)) {
    locked_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
  }
  ~OtherRun() {
    if (fd_ >= 0) ::close(fd_);
  }
  OtherRun(const OtherRun&) = delete;
  OtherRun& operator=(const OtherRun&) = delete;
  bool locked() const { return locked_; }

 private:
  int fd_;
  bool locked_ = false;
};

// The text with the run's date and time masked wherever they stand ("DD-MON-YY HH:MM", as the
// title line holds them in the listing and in the result files' heads): two runs of one network
// may be a minute, or a day, apart.
inline std::string mask_run_clock(std::string s) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  for (std::size_t i = 0; i + 15 <= s.size(); ++i) {
    if (s[i + 2] == '-' && s[i + 6] == '-' && s[i + 9] == ' ' && s[i + 12] == ':' && digit(s[i]) &&
        digit(s[i + 1]) && digit(s[i + 13]) && digit(s[i + 14])) {
      s.replace(i, 15, 15, '#');
      i += 14;
    }
  }
  return s;
}

// The lines of a text without their newlines.
inline std::vector<std::string> split_lines(const std::string& content) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t nl = content.find('\n', start);
    if (nl == std::string::npos) nl = content.size();
    out.push_back(content.substr(start, nl - start));
    start = nl + 1;
  }
  return out;
}

// The lines of a file without their newlines.
inline std::vector<std::string> read_lines(const std::string& path) { return split_lines(read_file(path)); }

// The names in a folder.
inline std::set<std::string> folder_entries(const std::filesystem::path& dir) {
  std::set<std::string> s;
  for (const auto& e : std::filesystem::directory_iterator(dir)) s.insert(e.path().filename().string());
  return s;
}

}  // namespace tarvo8::testing_support

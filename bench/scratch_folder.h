// A scratch folder for one benchmark program: made on first use under the system's temporary
// folder, removed with everything in it when the program ends.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace tarvo8::bench {

class ScratchFolder {
 public:
  // prefix: the start of the folder's name, e.g. "tarvo8_bench".
  explicit ScratchFolder(std::string prefix) : prefix_(std::move(prefix)) {}
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    if (!root_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(root_, ec);
    }
  }
  // The folder's path; empty when it could not be made.
  const std::string& root() {
    if (root_.empty()) {
      std::string pattern = (std::filesystem::temp_directory_path() / (prefix_ + "_XXXXXX")).string();
      std::vector<char> buf(pattern.begin(), pattern.end());
      buf.push_back('\0');
      if (mkdtemp(buf.data()) != nullptr) root_ = buf.data();
    }
    return root_;
  }

 private:
  std::string prefix_;
  std::string root_;
};

}  // namespace tarvo8::bench

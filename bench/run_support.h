// What the benchmarks that call the run sequence directly share: the INI name as the entry
// routine takes it, the message of a failed run, and one Model on the heap to run in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "model/model.h"
#include "util/text.h"

namespace tarvo8::bench {

inline Text<256> ini_text(const std::string& name) {
  Text<256> ini;
  ini.put(1, std::string_view(name).substr(0, 256));
  return ini;
}

// The message of a failed run or step: its code and the first message line.
inline std::string failure(int32_t ierr, const Cmeld& cmeld) {
  return "run ended with code " + std::to_string(ierr) + ": " + std::string(cmeld(1).trimmed());
}

// The tables the timed runs work in, about 40 MB, so on the heap and made once.
inline Model& work_model() {
  static const auto m = std::make_unique<Model>();
  return *m;
}

}  // namespace tarvo8::bench

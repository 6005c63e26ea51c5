// libFuzzer entry of one target; TARVO8_FUZZ_TARGET names the file the input stands for.
#include <cstdint>
#include <cstdlib>

#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const tarvo8::fuzz::Target target = [] {
    tarvo8::fuzz::Target t{};
    if (!tarvo8::fuzz::target_named(TARVO8_FUZZ_TARGET, t)) std::abort();
    return t;
  }();
  // A broken promise of the entry routine counts as a finding, like a crash.
  if (tarvo8::fuzz::run_once(TARVO8_FUZZ_SEEDS, target, data, size) != 0) std::abort();
  return 0;
}

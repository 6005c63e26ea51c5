// The installed tree: cmake --install into a scratch prefix, then a C program configured with
// find_package(tarvo8 CONFIG REQUIRED) and one built through pkg-config, both run on the demo.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "test_support.h"

namespace tarvo8 {
namespace {

namespace fs = std::filesystem;
using testing_support::read_file;

// Runs a shell command; its output goes to log. Returns the exit status.
int sh(const std::string& cmd, const fs::path& log) {
  const int st = std::system((cmd + " >>'" + log.string() + "' 2>&1").c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

bool have(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

TEST(Install, CMakePackageAndPkgConfigServeACProgramThatRunsTheDemo) {
  const std::string cmake = TARVO8_CMAKE_COMMAND;
  if (!fs::exists(cmake) && !have("cmake")) GTEST_SKIP() << "cmake is not installed";
  if (!have("cc")) GTEST_SKIP() << "no C compiler (cc) to build the consumer";
  testing_support::ScratchDir dir;
  const fs::path prefix = dir.path() / "prefix";
  const fs::path log = dir.path() / "log.txt";
  auto fail_log = [&] { return read_file(log.string()); };

  ASSERT_EQ(sh(q(cmake) + " --install " + q(TARVO8_BUILD_DIR) + " --prefix " + q(prefix), log), 0) << fail_log();
  for (const char* f : {"include/tarvo8/t8gros.h", "lib/libtarvo8.so", "bin/tarvo8", "lib/cmake/tarvo8/tarvo8Config.cmake",
                        "lib/cmake/tarvo8/tarvo8ConfigVersion.cmake", "lib/cmake/tarvo8/tarvo8Targets.cmake",
                        "lib/pkgconfig/tarvo8.pc"}) {
    EXPECT_TRUE(fs::exists(prefix / f)) << f;
  }
  // A sanitized library needs its runtime in the program too.
  const std::string flags = TARVO8_SANITIZED ? "-fsanitize=address,undefined" : "";

  // Through the CMake package.
  const fs::path build = dir.path() / "consumer";
  ASSERT_EQ(sh(q(cmake) + " -S " + q(TARVO8_CONSUMER_DIR) + " -B " + q(build) + " -DCMAKE_PREFIX_PATH=" + q(prefix) +
                   " -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS='" + flags + "' -DCMAKE_EXE_LINKER_FLAGS='" + flags + "'",
               log),
            0)
      << fail_log();
  ASSERT_EQ(sh(q(cmake) + " --build " + q(build), log), 0) << fail_log();

  const fs::path demo = dir.path() / "demo";
  fs::copy(TARVO8_DEMO_DIR, demo, fs::copy_options::recursive);
  fs::remove_all(demo / "out");  // results of an earlier ./run in the source tree
  fs::create_directories(demo / "out");
  const fs::path out = dir.path() / "run.txt";
  EXPECT_EQ(sh("cd " + q(demo) + " && " + q(build / "consumer") + " demo.ini", out), 0) << read_file(out.string());
  EXPECT_NE(read_file(out.string()).find("IERR=0\nTARVO-Berechnungsablauf beendet"), std::string::npos)
      << read_file(out.string());
  EXPECT_GT(fs::file_size(demo / "out" / "demo.ber"), 1000u);

  // The installed host program, beside its library.
  fs::remove_all(demo / "out");
  fs::create_directories(demo / "out");
  EXPECT_EQ(sh("cd " + q(demo) + " && " + q(prefix / "bin" / "tarvo8") + " demo.ini", out), 0) << read_file(out.string());

  // Through pkg-config, where it is installed.
  if (!have("pkg-config")) {
    std::printf("[ SKIPPED  ] pkg-config part: pkg-config is not installed\n");
    return;
  }
  const fs::path exe = dir.path() / "consumer_pc";
  ASSERT_EQ(sh("PKG_CONFIG_PATH=" + q(prefix / "lib" / "pkgconfig") + " cc " + flags + " -o " + q(exe) + " " +
                   q(fs::path(TARVO8_CONSUMER_DIR) / "consumer.c") +
                   " $(PKG_CONFIG_PATH=" + q(prefix / "lib" / "pkgconfig") + " pkg-config --cflags --libs tarvo8)" +
                   " -Wl,-rpath," + q(prefix / "lib"),
               log),
            0)
      << fail_log();
  fs::remove_all(demo / "out");
  fs::create_directories(demo / "out");
  EXPECT_EQ(sh("cd " + q(demo) + " && " + q(exe) + " demo.ini", out), 0) << read_file(out.string());
}

}  // namespace
}  // namespace tarvo8

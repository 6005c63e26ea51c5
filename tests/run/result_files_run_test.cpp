// Whole runs and the result files they leave: a result file appears under its name only when
// it is whole. A run that ends with a code after the files are open, a write that fails part
// way and a run killed part way leave none cut under its name, and no temporary file but the
// killed run's.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "network_generator.h"
#include "run/run_fixture.h"
#include "test_support.h"

namespace tarvo8 {
namespace {

namespace fs = std::filesystem;
using testing_support::line132;
using testing_support::mask_run_clock;
using testing_support::pad;
using testing_support::read_file;
using testing_support::RunFixture;
using testing_support::RunResult;

const std::string kWriteErr = " *** SCHREIBFEHLER IN AUSGABEDATEI, DATEI UNVOLLSTAENDIG **STOP";

bool is_temporary(const std::string& name) {
  return name.find(".tarvo8-") != std::string::npos && name.size() > 4 && name.substr(name.size() - 4) == ".tmp";
}

// The inputs the fixture writes, and the INI file.
const std::set<std::string> kInputs = {"run.ini", "strd.txt", "pkt.txt", "key.txt"};

class ResultFiles : public RunFixture {
 protected:
  // Everything in the folder that is no input.
  std::set<std::string> written() const {
    std::set<std::string> s;
    for (const std::string& n : testing_support::folder_entries(dir.path())) {
      if (kInputs.count(n) == 0) s.insert(n);
    }
    return s;
  }

  // The run in a child process: SIGXFSZ ignored and every regular file limited to
  // `limit` bytes, so that a write beyond it fails (EFBIG) instead of ending the process.
  int32_t run_with_file_size_limit(rlim_t limit) {
    write_inputs();
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit rl{limit, limit};
      if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) ::_exit(250);
      const RunResult r = call(dir.file("run.ini"));
      // The message lines go back through a pipe, which no file size limit touches.
      for (const auto& m : r.meld) {
        if (::write(fds[1], m.data(), m.size()) != static_cast<ssize_t>(m.size())) ::_exit(251);
      }
      ::_exit(r.ierr >= 0 && r.ierr < 250 ? r.ierr : 252);
    }
    // The parent's write end closed, a child that ends early gives end of file, not a wait.
    ::close(fds[1]);
    int st = 0;
    ::waitpid(pid, &st, 0);
    char buf[4 * 132];
    std::size_t got = 0;
    while (got < sizeof buf) {
      const ssize_t n = ::read(fds[0], buf + got, sizeof buf - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    ::close(fds[0]);
    for (int i = 0; i < 4; ++i) meld[i] = got == sizeof buf ? std::string(buf + 132 * i, 132) : "";
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }

  std::string meld[4];
};

struct CodeCase {
  const char* name;
  std::function<void(RunFixture&)> setup;
  int32_t code;
  std::set<std::string> left;  // what the run leaves besides its inputs
};

// Point B without coordinates: the run stops with 43 after the analysis.
void without_coordinates(RunFixture& f, const char* control, const char* key, const char* name) {
  f.control = control;
  f.ini[key] = name;
  f.points[1].E = "";
  f.points[1].N = "";
}

const std::vector<CodeCase> kCodes = {
    {"CoordinatesMissing43", [](RunFixture& f) { without_coordinates(f, "K 7=2", "NAME ERGEBNIS NEU", "neu.pkt"); },
     43, {"list.ber"}},
    {"RegisterUpdateFileAt43",
     [](RunFixture& f) { without_coordinates(f, "K 7=3", "NAME ERGEBNIS UPR", "neu.upr"); }, 43, {"list.ber"}},
    {"SupplementaryDataOnly13",
     [](RunFixture& f) {
       f.control = "K 7=3 10=2";
       f.ini["NAME ERGEBNIS UPR"] = "neu.upr";
     },
     13, {"list.ber"}},
    // NIPSWE finishes the gravity-interpolation file: it alone gets its name.
    {"GravityFileAt40",
     [](RunFixture& f) {
       f.control = "K 40=2 7=2";
       f.ini["NAME ERGEBNIS NEU"] = "neu.pkt";
       f.ini["NAME ERGEBNIS SWE"] = "swe.pkt";
       f.points[1].G = "";
     },
     40, {"list.ber", "swe.pkt"}},
    // Without the gravity stop all writers finish: every result file, as before.
    {"AllWritersFinish",
     [](RunFixture& f) {
       f.control = "K 40=2 7=2";
       f.ini["NAME ERGEBNIS NEU"] = "neu.pkt";
       f.ini["NAME ERGEBNIS SWE"] = "swe.pkt";
     },
     0, {"list.ber", "neu.pkt", "netz.zei", "swe.pkt"}},
};

void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.name; }

class ResultFilesAfterACode : public ResultFiles, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(ResultFilesAfterACode, OnlyFinishedResultFilesHaveTheirNames) {
  const CodeCase& c = GetParam();
  c.setup(*this);
  const RunResult r = run();
  EXPECT_EQ(r.ierr, c.code) << r.meld[0];
  EXPECT_EQ(written(), c.left);  // no result file cut or empty under its name, no temporary file
}

INSTANTIATE_TEST_SUITE_P(All, ResultFilesAfterACode, ::testing::ValuesIn(kCodes),
                         [](const auto& info) { return std::string(info.param.name); });

struct CutCase {
  const char* name;
  std::string control, key, file;
  int32_t code_whole;  // the code of the run without a limit
};

const std::vector<CutCase> kCuts = {
    {"ProcedurePointFile", "K 7=2", "NAME ERGEBNIS NEU", "neu.pkt", 0},
    {"RegisterUpdateFile", "K 7=3", "NAME ERGEBNIS UPR", "neu.upr", 0},
    {"NetMapFile", "K", "NAME ERGEBNIS ZEI", "netz.zei", 0},
    {"GravityInterpolationFile", "K 40=2", "NAME ERGEBNIS SWE", "swe.pkt", 40},
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class ResultFileCut : public ResultFiles, public ::testing::WithParamInterface<CutCase> {};

TEST_P(ResultFileCut, AWriteThatFailsPartWayLeavesNoFileUnderItsName) {
  const CutCase& c = GetParam();
  control = c.control;
  ini["NAME ERGEBNIS BER"] = "/dev/null";  // no file size limit for a device
  if (c.key != "NAME ERGEBNIS ZEI") ini.erase("NAME ERGEBNIS ZEI");
  ini[c.key] = c.file;
  if (c.code_whole == 40) points[1].G = "";
  // The whole file first, for its size.
  ASSERT_EQ(run().ierr, c.code_whole);
  const std::string whole = read_file(dir.file(c.file));
  ASSERT_GT(whole.size(), 20u);
  EXPECT_EQ(written(), std::set<std::string>{c.file});
  fs::remove(dir.file(c.file));
  // An earlier file of that name is left empty, as an open for writing leaves it: no earlier
  // result stands beside the failed run's listing (the register update file has none: its
  // run would be refused).
  const bool earlier = c.key != "NAME ERGEBNIS UPR";
  if (earlier) files[c.file] = "FRUEHERER STAND\n";
  // The same run with the file cut in the middle of its bytes.
  const int32_t ierr = run_with_file_size_limit(whole.size() / 2);
  EXPECT_EQ(ierr, 92);
  EXPECT_EQ(meld[0], line132(kWriteErr));
  EXPECT_EQ(meld[1], line132(" *** DATEINAME= " + pad(c.file, 60)));
  EXPECT_EQ(meld[2], line132(" *** IOSTAT=    27"));  // EFBIG
  if (earlier) {
    EXPECT_EQ(read_file(dir.file(c.file)), "");
    EXPECT_EQ(written(), std::set<std::string>{c.file});
  } else {
    EXPECT_TRUE(written().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(All, ResultFileCut, ::testing::ValuesIn(kCuts),
                         [](const auto& info) { return std::string(info.param.name); });

// The entry routine on `ini` from the folder `dir`, as a child process calls it.
int32_t call_from(const fs::path& dir, const std::string& ini, char (&meld)[4 * 132]) {
  if (::chdir(dir.c_str()) != 0) return -1;
  const RunResult r = testing_support::call_entry(ini);
  for (int i = 0; i < 4; ++i) std::memcpy(meld + 132 * i, r.meld[i].data(), 132);
  return r.ierr;
}

// A run of the host program (built without sanitizers, so that a network near capacity runs
// in well under a second) in a child process, from the folder `dir`, killed with SIGKILL as
// soon as `kill_now` says so, unless it has ended by then. Returns the time it ran.
std::chrono::duration<double> run_child(const fs::path& dir, const std::string& ini,
                                        const std::function<bool(std::chrono::duration<double>)>& kill_now,
                                        bool& killed) {
  const std::string host = TARVO8_PLAIN_HOST_EXE;
  const std::string folder = dir.string();
  char* const argv[] = {const_cast<char*>(host.c_str()), const_cast<char*>(ini.c_str()), nullptr};
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only calls that are safe between fork and exec.
    const int fd = ::open("/dev/null", O_WRONLY);
    if (fd < 0 || ::chdir(folder.c_str()) != 0) ::_exit(126);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::execv(argv[0], argv);
    ::_exit(127);
  }
  int st = 0;
  killed = false;
  for (;;) {
    if (::waitpid(pid, &st, WNOHANG) == pid) break;
    if (kill_now(std::chrono::steady_clock::now() - t0)) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &st, 0);
      killed = WIFSIGNALED(st);
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  if (!killed) {
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  }
  return std::chrono::steady_clock::now() - t0;
}

// Bytes the temporary files in the folder hold.
std::uintmax_t temporary_bytes(const fs::path& dir) {
  std::uintmax_t n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (is_temporary(e.path().filename().string())) n += e.file_size(ec);
  }
  return n;
}

// A large network, killed in its adjustment, while its result files are written (their
// temporary files have bytes) and between their namings: every result file is either absent or the
// whole run's, byte for byte but for the date and time. Once with the procedure point file,
// once with the register update file, each with the net-map file.
TEST(ResultFilesKilled, ARunKilledPartWayLeavesNoResultFileCut) {
  testing_support::ScratchDir scratch;
  const std::pair<const char*, const char*> configs[] = {{"7=2", "NAME ERGEBNIS NEU=out/netz.pkt"},
                                                         {"7=3", "NAME ERGEBNIS UPR=out/netz.upr"}};
  for (const auto& [switch7, result] : configs) {
    SCOPED_TRACE(switch7);
    const fs::path dir = scratch.path() / (std::string("s") + switch7[2]);
    fs::create_directories(dir);
    bench::NetworkShape shape;  // near capacity: 65000 points, up to 68000 sections
    shape.listings = false;
    shape.control_extra = switch7;
    bench::NetworkFiles net;
    ASSERT_TRUE(bench::write_network(dir.string(), shape, net));
    testing_support::write_file(net.ini, read_file(net.ini) + result + "\nNAME ERGEBNIS ZEI=out/netz.zei\n");
    const fs::path out = dir / "out";
    fs::create_directories(out);

    bool killed = false;
    const auto whole_time = run_child(dir, "bench.ini", [](auto) { return false; }, killed);
    std::map<std::string, std::string> whole;
    for (const std::string& n : testing_support::folder_entries(out)) whole[n] = mask_run_clock(read_file((out / n).string()));
    ASSERT_EQ(whole.size(), 2u);

    struct Kill {
      const char* when;
      std::function<bool(std::chrono::duration<double>)> now;
    };
    const Kill kills[] = {
        {"in the adjustment", [&](auto t) { return t >= whole_time * 0.4; }},
        {"at the first bytes of a result file", [&](auto) { return temporary_bytes(out) > 0; }},
        {"two buffers into the result files",
         [&](auto) { return temporary_bytes(out) > 2 * UnitTable::kBufferSize; }},
        {"when the first result file has its name",
         [&](auto) {
           for (const std::string& n : testing_support::folder_entries(out)) {
             if (!is_temporary(n)) return true;
           }
           return false;
         }},
    };
    int named = 0;  // result files found under their names after a kill
    for (const Kill& k : kills) {
      SCOPED_TRACE(std::string("killed ") + k.when);
      fs::remove_all(out);
      fs::create_directories(out);
      run_child(dir, "bench.ini", k.now, killed);
      // The last kill races with the run's end; the others come well before it.
      if (&k != &kills[std::size(kills) - 1]) {
        EXPECT_TRUE(killed);
      }
      for (const std::string& n : testing_support::folder_entries(out)) {
        if (is_temporary(n)) {
          EXPECT_TRUE(killed) << n;  // a run that ends removes its temporary files
          continue;
        }
        ASSERT_EQ(whole.count(n), 1u) << n;
        EXPECT_TRUE(mask_run_clock(read_file((out / n).string())) == whole[n]) << n << " is cut";
        named += killed ? 1 : 0;
      }
    }
    std::printf("%s: whole run %.2f s, result files of %zu and %zu bytes; %d under their names after a kill\n",
                switch7, whole_time.count(), whole.begin()->second.size(), whole.rbegin()->second.size(), named);
  }
}

// The register update file is never overwritten, not even by a run that began meanwhile: a
// file that appears under its name while the run writes keeps the name, and the run's file
// stays under its temporary name, which the message names (code 48).
TEST(ResultFilesOfTwoRuns, RegisterUpdateFileWhoseNameIsTakenMeanwhileStaysUnderItsTemporaryName) {
  testing_support::ScratchDir scratch;
  const fs::path dir = scratch.path();
  bench::NetworkShape shape;
  shape.points = 4000;
  shape.sections = 4400;
  shape.listings = false;
  shape.control_extra = "7=3";
  bench::NetworkFiles net;
  ASSERT_TRUE(bench::write_network(dir.string(), shape, net));
  testing_support::write_file(net.ini, read_file(net.ini) + "NAME ERGEBNIS UPR=out/netz.upr\n");
  const fs::path out = dir / "out";
  fs::create_directories(out);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    char meld[4 * 132];
    const int32_t ierr = call_from(dir, "bench.ini", meld);
    if (::write(fds[1], meld, sizeof meld) != static_cast<ssize_t>(sizeof meld)) ::_exit(97);
    ::_exit(ierr >= 0 && ierr < 97 ? ierr : 96);
  }
  ::close(fds[1]);  // so that a child that ends early gives end of file
  // As soon as the run has its temporary file, another file takes the name.
  const auto t0 = std::chrono::steady_clock::now();
  bool took = false;
  while (!took && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(60)) {
    if (temporary_bytes(out) > 0 || !testing_support::folder_entries(out).empty()) {
      testing_support::write_file((out / "netz.upr").string(), "ANDERER LAUF\n");
      took = true;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  int st = 0;
  ::waitpid(pid, &st, 0);
  char meld[4 * 132];
  const bool got = ::read(fds[0], meld, sizeof meld) == static_cast<ssize_t>(sizeof meld);
  ::close(fds[0]);
  ASSERT_TRUE(took);
  ASSERT_TRUE(got);
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 48);
  EXPECT_EQ(std::string(meld, 132), line132(" Die \xDC" "bernahmedatei existiert bereits!"));
  EXPECT_EQ(std::string(meld + 264, 132), line132(" TARVO nicht \xFC" "berschrieben! (Modul STEUER)"));
  const std::string line4(meld + 396, 132);
  const std::string head = " *** ERGEBNIS BLEIBT IN DATEI= out/netz.upr.tarvo8-" + std::to_string(pid) + "-";
  EXPECT_EQ(line4.substr(0, head.size()), head);
  EXPECT_EQ(read_file((out / "netz.upr").string()), "ANDERER LAUF\n");
  // The run's own file, whole, under the name line 4 gives.
  std::string temp = testing_support::rtrim(line4.substr(31));
  const std::set<std::string> left = testing_support::folder_entries(out);
  ASSERT_EQ(left.size(), 2u);
  ASSERT_EQ(left.count(temp.substr(4)), 1u) << temp;
  const std::string kept = read_file((dir / temp).string());
  EXPECT_EQ(kept.substr(0, 1), "*");
  EXPECT_GT(kept.size(), 10000u);
}

// Two runs started together on one listing, of two networks: the one that comes second finds
// the listing held and ends with 80 having written nothing, so the listing is that of the
// other run alone (before, both wrote it, and one held NUL bytes where its title page had
// been).
TEST(ResultFilesOfTwoRuns, StartedTogetherOneRunsAndTheOtherIsRefused) {
  testing_support::ScratchDir scratch;
  const fs::path shared = scratch.path() / "netz.ber";
  std::string ini[2];
  for (int i = 0; i < 2; ++i) {
    const fs::path dir = scratch.path() / (i == 0 ? "a" : "b");
    fs::create_directories(dir);
    bench::NetworkShape shape;
    shape.points = 4000;
    shape.sections = 4400;
    shape.seed = static_cast<uint32_t>(i + 1);
    bench::NetworkFiles net;
    ASSERT_TRUE(bench::write_network(dir.string(), shape, net));
    testing_support::write_file(net.ini, read_file(net.ini) + "NAME ERGEBNIS BER=" + shared.string() + "\n");
    ini[i] = net.ini;
  }
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  pid_t pids[2];
  for (int i = 0; i < 2; ++i) {
    pids[i] = ::fork();
    if (pids[i] == 0) {
      ::close(go[1]);
      char c = 0;
      (void)::read(go[0], &c, 1);  // both start when the pipe closes
      char meld[4 * 132];
      const int32_t ierr = call_from(scratch.path(), ini[i], meld);
      ::_exit(ierr >= 0 && ierr < 100 ? ierr : 100);
    }
  }
  ::close(go[0]);
  ::close(go[1]);
  int code[2];
  for (int i = 0; i < 2; ++i) {
    int st = 0;
    ::waitpid(pids[i], &st, 0);
    code[i] = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  const std::string lst = mask_run_clock(read_file(shared.string()));
  EXPECT_EQ(lst.find('\0'), std::string::npos);
  // The listing of each run alone.
  std::string alone[2];
  for (int i = 0; i < 2; ++i) {
    bool killed = false;
    run_child(scratch.path(), ini[i], [](auto) { return false; }, killed);
    alone[i] = mask_run_clock(read_file(shared.string()));
  }
  ASSERT_NE(alone[0], alone[1]);
  // Almost always they overlap: one runs, one is refused. One after the other, both run through
  // and the second one's listing stands.
  if (code[0] + code[1] == 80) {
    EXPECT_TRUE(lst == alone[code[0] == 0 ? 0 : 1]);
  } else {
    EXPECT_EQ(code[0], 0);
    EXPECT_EQ(code[1], 0);
    EXPECT_TRUE(lst == alone[0] || lst == alone[1]);
  }
}

}  // namespace
}  // namespace tarvo8

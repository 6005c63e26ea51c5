// Whole runs and the names of their result files: a name that was free when a run began, or
// held a file it locked, is not taken from another run; only a run that succeeded names its
// result files, and a run that failed once its outputs were open leaves no earlier result under
// them; the host program turns a closed pipe and a file-size limit into write errors and never
// writes its message lines into an output of the run.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "network_generator.h"
#include "run/run_fixture.h"
#include "run/run_sequence.h"
#include "test_support.h"
#include "util/units.h"

namespace tarvo8 {
namespace {

namespace fs = std::filesystem;
using namespace testing_support;

const std::string kNameTaken = " *** NAME DER ERGEBNISDATEI INZWISCHEN ANDERWEITIG BELEGT: NICHTS ERSETZT **STOP";
const std::string kWriteErr = " *** SCHREIBFEHLER IN AUSGABEDATEI, DATEI UNVOLLSTAENDIG **STOP";
const std::string kStandard =
    " *** AUSGABEDATEI IST DIE STANDARDAUSGABE DES PROGRAMMS: ES WIRD NICHTS GESCHRIEBEN **STOP";

bool is_temporary(const std::string& name) { return name.find(".tarvo8-") != std::string::npos; }

// Temporary files anywhere below the folder.
std::vector<std::string> temporaries(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (is_temporary(e.path().filename().string())) out.push_back(e.path().string());
  }
  return out;
}

// The host program (without sanitizers) on `ini` from `dir`, its standard output on `out`
// (-1: /dev/null), with `prepare` run in the child before the exec. Returns the child's pid.
pid_t spawn_host(const fs::path& dir, const std::string& ini, int out, const std::function<void()>& prepare = {}) {
  const std::string host = TARVO8_PLAIN_HOST_EXE;
  const std::string folder = dir.string();
  char* const argv[] = {const_cast<char*>(host.c_str()), const_cast<char*>(ini.c_str()), nullptr};
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null < 0 || ::chdir(folder.c_str()) != 0) ::_exit(126);
    ::dup2(out >= 0 ? out : null, 1);
    ::dup2(null, 2);
    // The host program is to set these itself.
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGXFSZ, SIG_DFL);
    if (prepare) prepare();
    ::execv(argv[0], argv);
    ::_exit(127);
  }
  return pid;
}

// Exit status, or 1000 + the signal that ended it.
int wait_status(pid_t pid) {
  int st = 0;
  ::waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 1000 + WTERMSIG(st) : -1;
}

std::string read_all(int fd) {
  std::string s;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EAGAIN) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    if (n <= 0) break;
    s.append(buf, static_cast<std::size_t>(n));
  }
  return s;
}

class PublicationRun : public RunFixture {
 protected:
  // The INI file of a second run: the fixture's input keys with `changes`, the sections file
  // strd_b.txt whose title names run B.
  void write_second_run(const std::map<std::string, std::string>& changes, const std::string& b_control) {
    std::map<std::string, std::string> b = ini;
    b["NAME STRECKENDATEI"] = "strd_b.txt";
    b["NAME ERGEBNIS BER"] = "b.ber";
    for (const char* k : {"NAME ERGEBNIS ZEI", "NAME ERGEBNIS NEU", "NAME ERGEBNIS UPR"}) b.erase(k);
    for (const auto& [k, v] : changes) b[k] = v;
    std::string text = "[Tarvo]\n";
    for (const auto& [k, v] : b) text += k + "=" + v + "\n";
    files["b.ini"] = text;
    std::string strd = "19/07 LAUF B\n" + b_control + "\n";
    for (const auto& r : section_records) strd += r + "\n";
    files["strd_b.txt"] = strd;
  }
};

// The INI text with the keys of `changes` set to their values (lines of those keys dropped).
std::string with_keys(const std::string& text, const std::map<std::string, std::string>& changes) {
  std::string out;
  for (const std::string& line : split_lines(text)) {
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos && changes.count(line.substr(0, eq)) != 0) continue;
    out += line + "\n";
  }
  for (const auto& [k, v] : changes) out += k + "=" + v + "\n";
  return out;
}

// Run A is held at its listing (a FIFO, read only later, with the smallest pipe buffer) after
// it has opened its outputs; run B then runs through. A that resumes finds its name taken:
// a large run while it still writes its listing (the message goes there too), a small one,
// whose listing goes out only at its close, after its listing is closed.
struct HeldCase {
  const char* name;
  std::string a_control, a_key, b_control, b_key, file;
  const char* b_marker;  // what B's file under the name shows
  bool large;            // A a network whose listing fills the unit's buffer many times
};
void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

const std::vector<HeldCase> kHeld = {
    {"TwoRunsOneNewProcedureFile", "7=2", "NAME ERGEBNIS NEU", "K 7=2", "NAME ERGEBNIS NEU", "neu.pkt", "LAUF B", true},
    {"NetMapFileAndAnotherRunsRegisterUpdateFile", "", "NAME ERGEBNIS ZEI", "K 7=3", "NAME ERGEBNIS UPR", "n.upr",
     "DATEI ZUR FORTF. NACHWEIS", true},
    {"ProcedureFileAndAnotherRunsListing", "7=2", "NAME ERGEBNIS NEU", "K", "NAME ERGEBNIS BER", "b.lst", "LAUF B",
     true},
    {"AfterTheListingIsClosed", "7=2", "NAME ERGEBNIS NEU", "K 7=2", "NAME ERGEBNIS NEU", "neu.pkt", "LAUF B", false},
};

class HeldRun : public PublicationRun, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(HeldRun, TheRunThatBeganEarlierReplacesNothingAnotherRunWrote) {
  const HeldCase& c = GetParam();
  std::string a_ini = "run.ini";
  std::string a_text;
  if (c.large) {
    bench::NetworkShape shape;
    shape.points = 3000;
    shape.sections = 3300;
    shape.control_extra = c.a_control;
    bench::NetworkFiles net;
    ASSERT_TRUE(bench::write_network(dir.path().string(), shape, net));
    a_ini = "bench.ini";
    a_text = read_file(net.ini);
  } else {
    control = "K " + c.a_control;
    write_inputs();
    a_text = read_file(dir.file("run.ini"));
  }
  write_second_run({{c.b_key, c.file}}, c.b_control);
  write_inputs();
  // A alone, for the file it writes.
  write_file(dir.file(a_ini), with_keys(a_text, {{c.a_key, c.file}, {"NAME ERGEBNIS BER", "alone.ber"}}));
  ASSERT_EQ(wait_status(spawn_host(dir.path(), a_ini, -1)), 0);
  const std::string a_alone = mask_run_clock(read_file(dir.file(c.file)));
  ASSERT_FALSE(a_alone.empty());
  fs::remove(dir.file(c.file));
  fs::remove(dir.file("netz.zei"));

  ASSERT_EQ(::mkfifo(dir.file("a.fifo").c_str(), 0644), 0);
  write_file(dir.file(a_ini), with_keys(a_text, {{c.a_key, c.file}, {"NAME ERGEBNIS BER", "a.fifo"}}));
  const int reader = ::open(dir.file("a.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  (void)::fcntl(reader, F_SETPIPE_SZ, 4096);
  int msg[2];
  ASSERT_EQ(::pipe(msg), 0);
  const pid_t a = spawn_host(dir.path(), a_ini, msg[1]);
  ::close(msg[1]);
  // A has opened its outputs once its temporary file is there.
  const auto t0 = std::chrono::steady_clock::now();
  while (temporaries(dir.path()).empty() && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(30)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(temporaries(dir.path()).empty());
  const pid_t b = spawn_host(dir.path(), "b.ini", -1);
  EXPECT_EQ(wait_status(b), 0);
  const std::string b_file = read_file(dir.file(c.file));
  EXPECT_NE(b_file.find(c.b_marker), std::string::npos);
  const std::string a_listing = read_all(reader);
  ::close(reader);
  EXPECT_EQ(wait_status(a), 84);
  const std::string lines = read_all(msg[0]);
  ::close(msg[0]);
  EXPECT_EQ(read_file(dir.file(c.file)), b_file);  // B's file stands
  // The message names the file and the temporary file that keeps A's result, whole.
  const std::vector<std::string> m = split_lines(lines);
  ASSERT_EQ(m.size(), 3u) << lines;
  EXPECT_EQ(m[0], rtrim(kNameTaken));
  EXPECT_EQ(m[1], rtrim(" *** DATEINAME= " + pad(c.file, 60)));
  const std::string head = " *** ERGEBNIS BLEIBT IN DATEI= ";
  ASSERT_EQ(m[2].substr(0, head.size()), head);
  const std::vector<std::string> left = temporaries(dir.path());
  ASSERT_EQ(left.size(), 1u);  // A's other result file, which had a free name, is gone
  const std::string kept = left[0];
  EXPECT_EQ(fs::path(kept).filename().string().substr(0, c.file.size() + 8), c.file + ".tarvo8-");
  // The message shows the name's end where it is longer than its field.
  const std::string tail = kept.substr(kept.size() - 40);
  EXPECT_EQ(m[2].substr(m[2].size() - tail.size()), tail);
  EXPECT_EQ(mask_run_clock(read_file(kept)), a_alone);
  // The listing has the message while it is open, and no closing block then.
  EXPECT_EQ(a_listing.find(rtrim(kNameTaken)) != std::string::npos, c.large);
  // A's other result file is no earlier run's: A names none.
  EXPECT_FALSE(fs::exists(dir.file("netz.zei")) && !read_file(dir.file("netz.zei")).empty());
}

INSTANTIATE_TEST_SUITE_P(All, HeldRun, ::testing::ValuesIn(kHeld),
                         [](const auto& info) { return std::string(info.param.name); });

// A procedure point file named like the temporary file the net-map file is to get: the net-map
// file takes another, and each file holds its own bytes.
TEST_F(PublicationRun, AnOutputNamedLikeTheNextTemporaryFile) {
  control = "K 7=2";
  ini["NAME ERGEBNIS NEU"] = "neu.pkt";
  ASSERT_EQ(run().ierr, 0);
  const std::string procedure = mask_run_clock(read_file(dir.file("neu.pkt")));
  const std::string net_map = mask_run_clock(read_file(dir.file("netz.zei")));
  ASSERT_NE(procedure, net_map);
  fs::remove(dir.file("neu.pkt"));
  fs::remove(dir.file("netz.zei"));
  // The counter of temporary names, as a table of this process shows it: the run's procedure
  // point file takes the next, its net-map file the one after.
  std::string probe;
  {
    UnitTable u;
    ASSERT_EQ(u.open(20, dir.file("probe"), OpenStatus::Result), 0);
    probe = std::string(u.temporary_name(20));
  }
  const unsigned n = static_cast<unsigned>(std::stoul(probe.substr(probe.rfind('-') + 1)));
  const std::string like = "netz.zei.tarvo8-" + std::to_string(::getpid()) + "-" + std::to_string(n + 2) + ".tmp";
  ini["NAME ERGEBNIS NEU"] = like;
  const RunResult r = run();
  ASSERT_EQ(r.ierr, 0) << r.meld[0];
  EXPECT_EQ(mask_run_clock(read_file(dir.file(like))), procedure);
  EXPECT_EQ(mask_run_clock(read_file(dir.file("netz.zei"))), net_map);
  EXPECT_TRUE(temporaries(dir.path()).size() == 1 && temporaries(dir.path())[0] == dir.file(like));
}

// Earlier result files under every name, then a run that fails: no name keeps an earlier
// run's result (empty where a file stood, no register update file), no temporary file stays.
struct FailCase {
  const char* name;
  std::string control;
  int32_t code;
  std::function<void(PublicationRun&)> setup;
};
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

RunStep hook_at = RunStep::CLOSING;
void bad_alloc_hook(RunStep step) {
  if (step == hook_at) throw std::bad_alloc();
}

const std::vector<FailCase> kFails = {
    {"StopByTheData43", "K 7=2 40=2", 43,
     [](PublicationRun& f) {
       f.points[1].E = "";
       f.points[1].N = "";
     }},
    {"StopByTheDataWithUpdateFile43", "K 7=3 40=2", 43,
     [](PublicationRun& f) {
       f.points[1].E = "";
       f.points[1].N = "";
     }},
    // Only the gravity-interpolation file is named (below).
    {"GravityFileWritten40", "K 7=2 40=2", 40, [](PublicationRun& f) { f.points[1].G = ""; }},
    {"OutOfMemoryInTheClosingBlock", "K 7=2 40=2", 82, [](PublicationRun&) { hook_at = RunStep::CLOSING; }},
    {"OutOfMemoryInTheResultFiles", "K 7=3 40=2", 82, [](PublicationRun&) { hook_at = RunStep::NIPPFI; }},
    {"PrimaryPointFileMissing46", "K 7=2 40=2", 46,
     [](PublicationRun& f) {
       f.write_points = false;
       f.ini["NAME PRIM\xE4RE PUNKTDATEI"] = "fehlt.pkt";
     }},
};

class FailedRun : public PublicationRun, public ::testing::WithParamInterface<FailCase> {};

TEST_P(FailedRun, LeavesNoEarlierResultUnderTheNames) {
  const FailCase& c = GetParam();
  control = c.control;
  const bool update = c.control.find("7=3") != std::string::npos;
  ini[update ? "NAME ERGEBNIS UPR" : "NAME ERGEBNIS NEU"] = update ? "neu.upr" : "neu.pkt";
  ini["NAME ERGEBNIS SWE"] = "swe.pkt";
  for (const char* f : {"neu.pkt", "netz.zei", "swe.pkt"}) files[f] = "FRUEHERER STAND\n";
  c.setup(*this);
  RunResult r;
  {
    const RunHook before = set_run_hook(c.code == 82 ? bad_alloc_hook : nullptr);
    r = run();
    set_run_hook(before);
  }
  EXPECT_EQ(r.ierr, c.code) << r.meld[0];
  EXPECT_EQ(read_file(dir.file("netz.zei")), "");
  if (c.code == 40) {
    EXPECT_EQ(read_file(dir.file("swe.pkt")).substr(0, 22), "TARVO-Punktdateiformat");  // the new one
  } else {
    EXPECT_EQ(read_file(dir.file("swe.pkt")), "");
  }
  EXPECT_EQ(read_file(dir.file("neu.pkt")), update ? "FRUEHERER STAND\n" : "");  // not its name then
  EXPECT_FALSE(fs::exists(dir.file("neu.upr")));
  EXPECT_TRUE(temporaries(dir.path()).empty());
  EXPECT_TRUE(fs::exists(dir.file("list.ber")));
}

INSTANTIATE_TEST_SUITE_P(All, FailedRun, ::testing::ValuesIn(kFails),
                         [](const auto& info) { return std::string(info.param.name); });

// A write error on each output in turn, on a device with no room left: the run ends with 92
// and names nothing; where an earlier file stood, the name holds an empty one.
struct FullCase {
  const char* name;
  std::string control, key, file;
  bool gravity_missing = false;  // so that the gravity-interpolation file is written (code 40)
};
void PrintTo(const FullCase& c, std::ostream* os) { *os << c.name; }

const std::vector<FullCase> kFull = {
    {"Listing", "K 7=3 40=2", "NAME ERGEBNIS BER", "list.ber"},
    {"RegisterUpdateFile", "K 7=3 40=2", "NAME ERGEBNIS UPR", "neu.upr"},
    {"ProcedurePointFile", "K 7=2 40=2", "NAME ERGEBNIS NEU", "neu.pkt"},
    {"NetMapFile", "K 7=3 40=2", "NAME ERGEBNIS ZEI", "netz.zei"},
    {"GravityInterpolationFile", "K 7=3 40=2", "NAME ERGEBNIS SWE", "swe.pkt", true},
};

class FullDevice : public PublicationRun, public ::testing::WithParamInterface<FullCase> {
 protected:
  ~FullDevice() override {
    if (mounted_) ::umount2(dir.file("voll").c_str(), MNT_DETACH);
  }
  bool mounted_ = false;
};

TEST_P(FullDevice, AWriteErrorOnAnyOutputNamesNoResultFile) {
  const FullCase& c = GetParam();
  fs::create_directories(dir.file("voll"));
  if (::geteuid() != 0 || ::mount("tmpfs", dir.file("voll").c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "a full device is a small tmpfs mounted here, which needs root (mount: " << std::strerror(errno)
                 << ")";
  }
  mounted_ = true;
  control = c.control;
  ini["NAME ERGEBNIS UPR"] = "neu.upr";
  ini["NAME ERGEBNIS NEU"] = "neu.pkt";
  ini["NAME ERGEBNIS SWE"] = "swe.pkt";
  for (const char* f : {"list.ber", "neu.pkt", "netz.zei", "swe.pkt"}) files[f] = "FRUEHERER STAND\n";
  ini[c.key] = "voll/" + c.file;
  if (c.gravity_missing) points[1].G = "";
  if (c.file != "neu.upr") {
    files.erase(c.file);
    files["voll/" + c.file] = "FRUEHERER STAND\n";
  }
  write_inputs();
  // Nothing more fits.
  {
    std::FILE* f = std::fopen(dir.file("voll/fueller").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::string block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
    }
    std::fclose(f);
  }
  const RunResult r = call(dir.file("run.ini"));
  EXPECT_EQ(r.ierr, 92);
  EXPECT_EQ(r.meld[0], line132(kWriteErr));
  EXPECT_EQ(r.meld[1], line132(" *** DATEINAME= " + pad("voll/" + c.file, 60)));
  EXPECT_EQ(r.meld[2], line132(" *** IOSTAT=    28"));  // ENOSPC
  const bool procedure = c.control.find("7=2") != std::string::npos;
  for (const char* f : {"neu.pkt", "netz.zei", "swe.pkt"}) {
    const std::string at = c.file == f ? "voll/" + std::string(f) : std::string(f);
    const bool asked = procedure || std::string(f) != "neu.pkt";  // the run was to write it
    EXPECT_EQ(read_file(dir.file(at)), asked ? "" : "FRUEHERER STAND\n") << at;
  }
  EXPECT_FALSE(fs::exists(dir.file("neu.upr")) || fs::exists(dir.file("voll/neu.upr")));
  EXPECT_TRUE(temporaries(dir.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(All, FullDevice, ::testing::ValuesIn(kFull),
                         [](const auto& info) { return std::string(info.param.name); });

// The host program: a file-size limit on the listing and a closed pipe as the listing are
// write errors (92), not signals, and the run names no result file.
TEST_F(PublicationRun, HostTurnsFileSizeLimitAndClosedPipeIntoWriteErrors) {
  control = "K 7=2 40=2";
  ini["NAME ERGEBNIS NEU"] = "neu.pkt";
  ASSERT_EQ(run().ierr, 0);
  const auto listing_size = fs::file_size(dir.file("list.ber"));
  const auto largest = std::max(fs::file_size(dir.file("neu.pkt")), fs::file_size(dir.file("netz.zei")));
  ASSERT_LT(largest + 200, listing_size);
  for (const char* f : {"neu.pkt", "netz.zei"}) write_file(dir.file(f), "FRUEHERER STAND\n");
  // The listing alone runs past the limit.
  const rlim_t limit = (largest + listing_size) / 2;
  const pid_t limited = spawn_host(dir.path(), "run.ini", -1, [limit] {
    const rlimit rl{limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) ::_exit(125);
  });
  EXPECT_EQ(wait_status(limited), 92);  // not 1000 + SIGXFSZ
  EXPECT_EQ(fs::file_size(dir.file("list.ber")), limit);
  for (const char* f : {"neu.pkt", "netz.zei"}) EXPECT_EQ(read_file(dir.file(f)), "") << f;
  EXPECT_TRUE(temporaries(dir.path()).empty());

  // The listing on the standard output, a pipe that nobody reads any more.
  for (const char* f : {"neu.pkt", "netz.zei"}) write_file(dir.file(f), "FRUEHERER STAND\n");
  ini["NAME ERGEBNIS BER"] = "/dev/stdout";
  write_inputs();
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  ::close(p[0]);
  const pid_t piped = spawn_host(dir.path(), "run.ini", p[1]);
  ::close(p[1]);
  EXPECT_EQ(wait_status(piped), 92);  // not 1000 + SIGPIPE
  for (const char* f : {"neu.pkt", "netz.zei"}) EXPECT_EQ(read_file(dir.file(f)), "") << f;
  EXPECT_TRUE(temporaries(dir.path()).empty());
}

// The host's standard output sent into the listing (tarvo8 run.ini > list.ber), or a listing
// named /dev/stdout with the standard output a file: refused before a byte is written, so the
// file holds the host's message lines alone. A result file named /dev/stdout with the standard
// output a pipe is written into the pipe, as the listing would be.
TEST_F(PublicationRun, HostStandardOutputIsNoOutputOfTheRun) {
  control = "K 7=2";
  ini["NAME ERGEBNIS NEU"] = "neu.pkt";
  ASSERT_EQ(run().ierr, 0);
  const std::string procedure = mask_run_clock(read_file(dir.file("neu.pkt")));
  const std::string net_map = read_file(dir.file("netz.zei"));
  for (const char* listing : {"list.ber", "/dev/stdout"}) {
    SCOPED_TRACE(listing);
    ini["NAME ERGEBNIS BER"] = listing;
    write_inputs();
    const int out = ::open(dir.file("list.ber").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(out, 0);
    const pid_t pid = spawn_host(dir.path(), "run.ini", out);
    ::close(out);
    EXPECT_EQ(wait_status(pid), 85);
    const std::vector<std::string> lines = read_lines(dir.file("list.ber"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], rtrim(kStandard));
    EXPECT_EQ(lines[1], rtrim(" *** AUSGABE (NAME ERGEBNIS BER)= " + pad(listing, 60)));
    EXPECT_EQ(read_file(dir.file("netz.zei")), net_map);  // a refusal touches nothing
    EXPECT_TRUE(temporaries(dir.path()).empty());
  }
  ini["NAME ERGEBNIS BER"] = "list.ber";
  ini["NAME ERGEBNIS NEU"] = "/dev/stdout";
  write_inputs();
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  const pid_t pid = spawn_host(dir.path(), "run.ini", p[1]);
  ::close(p[1]);
  const std::string got = read_all(p[0]);
  ::close(p[0]);
  EXPECT_EQ(wait_status(pid), 0);
  // The procedure point file, then the host's two message lines.
  ASSERT_GT(got.size(), procedure.size());
  EXPECT_EQ(mask_run_clock(got.substr(0, procedure.size())), procedure);
}

// A refusal with 80 in a folder without a listing leaves none there.
TEST_F(PublicationRun, ARefusalCreatesNoListing) {
  control = "K 7=2";
  ini["NAME ERGEBNIS NEU"] = "neu.pkt";
  files["neu.pkt"] = "FRUEHERER STAND\n";
  write_inputs();
  RunResult r;
  {
    OtherRun other(dir.file("neu.pkt"));
    ASSERT_TRUE(other.locked());
    r = call(dir.file("run.ini"));
  }
  EXPECT_EQ(r.ierr, 80);
  EXPECT_FALSE(fs::exists(dir.file("list.ber")));
  EXPECT_EQ(read_file(dir.file("neu.pkt")), "FRUEHERER STAND\n");
  EXPECT_TRUE(temporaries(dir.path()).empty());
  // Nor through a link to a listing not there yet.
  ASSERT_EQ(::symlink("weg.ber", dir.file("l.ber").c_str()), 0);
  ini["NAME ERGEBNIS BER"] = "l.ber";
  write_inputs();
  {
    OtherRun other(dir.file("neu.pkt"));
    ASSERT_TRUE(other.locked());
    r = call(dir.file("run.ini"));
  }
  EXPECT_EQ(r.ierr, 80);
  EXPECT_FALSE(fs::exists(dir.file("weg.ber")));
  EXPECT_TRUE(fs::is_symlink(dir.file("l.ber")));
  // Nor does it empty a result file it opened before the one it found locked.
  write_file(dir.file("netz.zei"), "FRUEHERER NETZRISS\n");
  {
    OtherRun other(dir.file("netz.zei"));
    ASSERT_TRUE(other.locked());
    r = call(dir.file("run.ini"));
  }
  EXPECT_EQ(r.ierr, 80);
  EXPECT_EQ(read_file(dir.file("neu.pkt")), "FRUEHERER STAND\n");
  EXPECT_EQ(read_file(dir.file("netz.zei")), "FRUEHERER NETZRISS\n");
  EXPECT_TRUE(temporaries(dir.path()).empty());
}

}  // namespace
}  // namespace tarvo8

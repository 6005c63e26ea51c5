// Whole runs on hostile file names and failing files: outputs named like inputs or like each
// other or held by another run, names with control bytes, inputs that are no regular files,
// lines beyond the bound, read and write errors.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "run/run_fixture.h"
#include "test_support.h"

namespace tarvo8 {
namespace {

using testing_support::line132;
using testing_support::pad;
using testing_support::OtherRun;
using testing_support::read_file;
using testing_support::right;
using testing_support::RunFixture;
using testing_support::RunResult;

const std::string kOutIsIn = " *** AUSGABEDATEI IST ZUGLEICH EINGABEDATEI: ES WIRD NICHTS GESCHRIEBEN **STOP";
const std::string kOutTwice = " *** ZWEI AUSGABEDATEIEN SIND DIESELBE DATEI: ES WIRD NICHTS GESCHRIEBEN **STOP";
// The text names the bound, 65536 bytes; kTooLong below is one byte longer, the shortest line that
// must bring this message.
const std::string kLongLine = " *** ZEILE LAENGER ALS 65536 BYTES IN EINGABEDATEI **STOP";
const std::string kReadErr = " *** LESEFEHLER IN EINGABEDATEI **STOP";
const std::string kWriteErr = " *** SCHREIBFEHLER IN AUSGABEDATEI, DATEI UNVOLLSTAENDIG **STOP";
// The umlaut is the single byte E4 of Latin-1, not UTF-8. The R after it is no hex digit, so the
// escape ends there and the literal needs no split.
const std::string kPrimKey = "NAME PRIM\xE4RE PUNKTDATEI";
const std::string kSekKey = "NAME SEKUND\xE4RE PUNKTDATEI";

// Expected message line for an output: the INI key in parentheses, then the name in a 60-column
// field. The tests still pass it through line132 to get the full width of a message line.
std::string out_line(const std::string& key, const std::string& name) {
  return " *** AUSGABE (" + key + ")= " + pad(name, 60);
}
std::string in_line(const std::string& key, const std::string& name) {
  return " *** EINGABE (" + key + ")= " + pad(name, 60);
}
std::string dateiname(const std::string& name) { return " *** DATEINAME= " + pad(name, 60); }

// Tells a run that came to its regular end from one that broke off, by a long row of asterisks.
// The error lines expected here have at most three asterisks in a row, so they cannot be taken for
// it.
bool has_closing_block(const std::vector<std::string>& lst) {
  for (const auto& l : lst) {
    if (l.find("*****************") != std::string::npos) return true;
  }
  return false;
}

// One clash of names. The code picks the first message line: 93 for an output that is also an
// input, 94 for two outputs that are one file.
struct IdentityCase {
  const char* name;
  // Runs before the test writes the inputs, so changes to ini, files and control still reach the
  // disk.
  std::function<void(RunFixture&)> setup;
  int32_t code;
  std::string line2, line3;
  std::vector<std::string> untouched;  // files whose bytes the run must leave as they were
  std::vector<std::string> absent;     // files the run must not create
};

// The entries are built from the string constants above during static initialisation, which
// follows the order of definition within a file: a constant moved below the table would still be
// empty when it is used here.
const std::vector<IdentityCase> kIdentity = {
    {"ListingNamedLikeSectionsFile", [](RunFixture& f) { f.ini["NAME ERGEBNIS BER"] = "strd.txt"; }, 93,
     out_line("NAME ERGEBNIS BER", "strd.txt"), in_line("NAME STRECKENDATEI", "strd.txt"), {"strd.txt"}, {}},
    {"ListingNamedLikeIniFile", [](RunFixture& f) { f.ini["NAME ERGEBNIS BER"] = "run.ini"; }, 93,
     out_line("NAME ERGEBNIS BER", "run.ini"), "", {"run.ini"}, {}},
    {"ListingIsPrimaryPointFileSpeltOtherwise", [](RunFixture& f) { f.ini["NAME ERGEBNIS BER"] = "./pkt.txt"; },
     93, out_line("NAME ERGEBNIS BER", "./pkt.txt"), in_line(kPrimKey, "pkt.txt"), {"pkt.txt"}, {}},
    {"ListingIsHardLinkOfKeyFile",
     [](RunFixture& f) {
       // link() needs an existing target, so the inputs are written here already; the test writes
       // them a second time after the setup.
       f.write_inputs();
       // The two names share no text, only the inode, so comparing paths, even resolved ones,
       // would not find this clash. ASSERT_EQ leaves only this lambda when it fails, not the test
       // that called it.
       ASSERT_EQ(::link(f.dir.file("key.txt").c_str(), f.dir.file("link.txt").c_str()), 0);
       f.ini["NAME ERGEBNIS BER"] = "link.txt";
     },
     93, out_line("NAME ERGEBNIS BER", "link.txt"), in_line("NAME SCHLUESSELDATEI", "key.txt"), {"key.txt"}, {}},
    {"ProcedureFileNamedLikeSectionsFile",
     [](RunFixture& f) {
       // Switch 7 chooses the procedure file: 1 brings the ALT name into play, 2 the NEU name, 3
       // the UPR name. The clash is in the second output, and list.ber must still not appear: all
       // names are compared before the first one is opened.
       f.control = "K 7=1";
       f.ini["NAME ERGEBNIS ALT"] = "strd.txt";
     },
     93, out_line("NAME ERGEBNIS ALT", "strd.txt"), in_line("NAME STRECKENDATEI", "strd.txt"), {"strd.txt"},
     {"list.ber"}},
    {"NetMapNamedLikeSecondaryPointFile",
     [](RunFixture& f) {
       // With 20=1 the secondary point file is an input of the run, so its name counts in the
       // comparison.
       f.control = "K 20=1";
       f.ini[kSekKey] = "sek.txt";
       f.files["sek.txt"] = testing_support::point_file_header();
       f.ini["NAME ERGEBNIS ZEI"] = "sek.txt";
     },
     93, out_line("NAME ERGEBNIS ZEI", "sek.txt"), in_line(kSekKey, "sek.txt"), {"sek.txt"}, {"list.ber"}},
    {"ListingNamedLikeExistingUpdateFile",
     [](RunFixture& f) {
       f.control = "K 7=3";
       f.ini["NAME ERGEBNIS UPR"] = "upr.dat";
       // An existing register update file alone ends a run with 48, see RegisterUpdateFileExists
       // below. Expecting 94 here fixes the order: the names are compared first.
       f.files["upr.dat"] = "FRUEHERE UEBERNAHME\n";
       f.ini["NAME ERGEBNIS BER"] = "upr.dat";
     },
     94, out_line("NAME ERGEBNIS BER", "upr.dat"), out_line("NAME ERGEBNIS UPR", "upr.dat"), {"upr.dat"}, {}},
    {"ListingAndNetMapOneNewFile", [](RunFixture& f) { f.ini["NAME ERGEBNIS ZEI"] = "sub/../list.ber"; }, 94,
     out_line("NAME ERGEBNIS BER", "list.ber"), out_line("NAME ERGEBNIS ZEI", "sub/../list.ber"), {},
     {"list.ber"}},
};

class OutputIdentity : public RunFixture, public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(OutputIdentity, RefusedBeforeAnyOutputIsOpened) {
  const IdentityCase& c = GetParam();
  ::mkdir(dir.file("sub").c_str(), 0755);
  // Order matters: the setup changes the names, write_inputs puts them on disk, and only then are
  // the bytes taken for comparison. The folder sub must exist by now, or sub/../list.ber would not
  // resolve to list.ber.
  c.setup(*this);
  write_inputs();
  std::vector<std::string> before;
  // Same order as c.untouched, so before[i] belongs to c.untouched[i] in the loop after the run.
  for (const auto& n : c.untouched) before.push_back(read_file(dir.file(n)));
  const RunResult r = call(dir.file("run.ini"));
  EXPECT_EQ(r.ierr, c.code);
  EXPECT_EQ(r.meld[0], line132(c.code == 93 ? kOutIsIn : kOutTwice));
  EXPECT_EQ(r.meld[1], line132(c.line2));
  if (!c.line3.empty()) {
    EXPECT_EQ(r.meld[2], line132(c.line3));
  } else {  // the INI file's own name is the scratch folder's absolute path
    // 26 is the length of this beginning, up to and including the blank after the equals sign.
    EXPECT_EQ(r.meld[2].substr(0, 26), " *** EINGABE (INI-DATEI)= ");
  }
  EXPECT_EQ(r.meld[3], line132(""));
  for (std::size_t i = 0; i < c.untouched.size(); ++i) {
    EXPECT_EQ(read_file(dir.file(c.untouched[i])), before[i]) << c.untouched[i];
  }
  for (const auto& n : c.absent) EXPECT_FALSE(std::filesystem::exists(dir.file(n))) << n;
}

INSTANTIATE_TEST_SUITE_P(All, OutputIdentity, ::testing::ValuesIn(kIdentity),
                         [](const auto& info) { return std::string(info.param.name); });

const std::string kOpenBlock = " *** SCHWERWIEGENDER EROEFFNUNGSFEHLER IN STEUER **STOP";
const std::string kLocked = " *** AUSGABEDATEI IST VON EINEM ANDEREN LAUF GESPERRT: ES WIRD NICHTS GESCHRIEBEN **STOP";
// The literal is split after \xDC because b and e are hex digits: in one piece the escape would
// run on to \xDCbe, which does not fit a char.
const std::string kUpr1 = " Die \xDC" "bernahmedatei existiert bereits!";
const std::string kUpr2 = " Sie wird aus Sicherheitsgr\xFC" "nden von";
const std::string kUpr3 = " TARVO nicht \xFC" "berschrieben! (Modul STEUER)";
// Built by count, since a string made from the literal "\0" would be empty. "neu.pkt" + kNul + "x"
// thus has 9 bytes, and a C function would see only the first 7.
const std::string kNul(1, '\0');
// Names the INI key because the file name itself is shown with its control bytes replaced:
// neu.pkt, NUL, x is expected as neu.pkt?x.
std::string control_key(const std::string& key) { return " *** STEUERZEICHEN IM DATEINAMEN (" + key + ")"; }

// A refusal of a second run in the folder of a first one: the first run's files stay as they
// were, byte for byte, and nothing is added.
struct RefusalCase {
  const char* name;
  std::string control;                                  // of both runs
  std::map<std::string, std::string> first;             // INI names of the first run beyond the fixture's
  std::function<void(RunFixture&)> second;              // what the second run changes
  // Empty when no lock is wanted; then the refusal comes from what `second` changed or from a file
  // the first run left.
  std::string lock;                                     // a file another run holds during the second run
  int32_t code;
  std::vector<std::string> meld;                        // lines 1 to 4
};

const std::vector<RefusalCase> kRefusals = {
    {"RegisterUpdateFileExists", "K 7=3", {{"NAME ERGEBNIS UPR", "neu.upr"}}, [](RunFixture&) {}, "", 48,
     {kUpr1, kUpr2, kUpr3, ""}},
    {"ListingHeldByAnotherRun", "K", {}, [](RunFixture&) {}, "list.ber", 80,
     {kLocked, out_line("NAME ERGEBNIS BER", "list.ber"), "", ""}},
    {"ProcedurePointFileHeldByAnotherRun", "K 7=2", {{"NAME ERGEBNIS NEU", "neu.pkt"}}, [](RunFixture&) {},
     "neu.pkt", 80, {kLocked, out_line("NAME ERGEBNIS NEU", "neu.pkt"), "", ""}},
    {"NetMapFileHeldByAnotherRun", "K", {}, [](RunFixture&) {}, "netz.zei", 80,
     {kLocked, out_line("NAME ERGEBNIS ZEI", "netz.zei"), "", ""}},
    {"NulInsideTheProcedurePointFileName", "K 7=2", {{"NAME ERGEBNIS NEU", "neu.pkt"}},
     [](RunFixture& f) { f.ini["NAME ERGEBNIS NEU"] = "neu.pkt" + kNul + "x"; }, "", 49,
     {kOpenBlock, " *** IOSTAT=    22", dateiname("neu.pkt?x"), control_key("NAME ERGEBNIS NEU")}},
    {"NulInsideTheListingName", "K", {},
     [](RunFixture& f) { f.ini["NAME ERGEBNIS BER"] = "list.ber" + kNul + "x"; }, "", 45,
     {kOpenBlock, " *** IOSTAT=    22", dateiname("list.ber?x"), control_key("NAME ERGEBNIS BER")}},
    {"TabInsideTheRegisterUpdateFileName", "K 7=3", {},
     [](RunFixture& f) { f.ini["NAME ERGEBNIS UPR"] = "neu\t.upr"; }, "", 48,
     {kUpr1, kUpr2, kUpr3, control_key("NAME ERGEBNIS UPR")}},
    {"ControlByteInsideThePrimaryPointFileName", "K", {},
     [](RunFixture& f) { f.ini[kPrimKey] = "pkt.txt\x01"; }, "", 46,
     {kOpenBlock, " *** IOSTAT=    22", dateiname("pkt.txt?"), control_key(kPrimKey)}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Refusals : public RunFixture, public ::testing::WithParamInterface<RefusalCase> {
 protected:
  // Maps each file name in the folder to its bytes, leaving out the four inputs, which the test
  // rewrites between the runs. Everything else counts as output, so a forgotten temporary file
  // shows up as an extra entry.
  std::map<std::string, std::string> outputs() const {
    std::map<std::string, std::string> m;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      const std::string n = e.path().filename().string();
      if (n != "run.ini" && n != "strd.txt" && n != "pkt.txt" && n != "key.txt") m[n] = read_file(e.path().string());
    }
    return m;
  }
};

TEST_P(Refusals, LeaveTheEarlierResultsAsTheyWere) {
  const RefusalCase& c = GetParam();
  control = c.control;
  for (const auto& [k, v] : c.first) ini[k] = v;
  // The first run must succeed, or there would be no earlier results to protect.
  ASSERT_EQ(run().ierr, 0);
  const auto before = outputs();
  ASSERT_EQ(before.count("list.ber"), 1u);
  // Guards against an empty comparison: a listing that was blank from the start would also be
  // "unchanged" afterwards.
  ASSERT_GT(before.at("list.ber").size(), 1000u);
  c.second(*this);
  write_inputs();
  RunResult r;
  if (!c.lock.empty()) {
    // The object lives to the end of this block, so the file is held during the whole call.
    // Without the check of locked() a failed lock would look like a run that ignores locks.
    OtherRun other(dir.file(c.lock));
    ASSERT_TRUE(other.locked());
    r = call(dir.file("run.ini"));
  } else {
    r = call(dir.file("run.ini"));
  }
  EXPECT_EQ(r.ierr, c.code);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r.meld[i], line132(c.meld[static_cast<std::size_t>(i)])) << "line " << i + 1;
  const auto after = outputs();
  // Equal counts together with the search for each earlier name below mean the same set of files.
  EXPECT_EQ(after.size(), before.size());  // no file added, no temporary file left
  for (const auto& [n, text] : before) {
    ASSERT_EQ(after.count(n), 1u) << n;
    // Compared with == inside EXPECT_TRUE so that a failure does not print two whole listings.
    EXPECT_TRUE(after.at(n) == text) << n << " changed";
  }
}

INSTANTIATE_TEST_SUITE_P(All, Refusals, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

class FileSafety : public RunFixture {};

TEST_F(FileSafety, DanglingLinkMakesTwoOutputsOneFile) {
  // out/l points to out/a.ber, which does not exist yet: the listing and the procedure point
  // file would be one file, whichever of the two names the link.
  ::mkdir(dir.file("out").c_str(), 0755);
  // A relative link target is resolved from the link's own folder: "a.ber" in out/l means
  // out/a.ber.
  ASSERT_EQ(::symlink("a.ber", dir.file("out/l").c_str()), 0);
  control = "K 7=2";
  // The first pair is written with its type because the element type of the list is deduced from
  // it; the second is then converted.
  for (const auto& [ber, neu] : {std::pair<std::string, std::string>{"out/a.ber", "out/l"}, {"out/l", "out/a.ber"}}) {
    SCOPED_TRACE(ber);
    ini["NAME ERGEBNIS BER"] = ber;
    ini["NAME ERGEBNIS NEU"] = neu;
    const RunResult r = run();
    EXPECT_EQ(r.ierr, 94);
    EXPECT_EQ(r.meld[0], line132(kOutTwice));
    // The listing comes first in both rounds, whichever of the two names is the link.
    EXPECT_EQ(r.meld[1], line132(out_line("NAME ERGEBNIS BER", ber)));
    EXPECT_EQ(r.meld[2], line132(out_line("NAME ERGEBNIS NEU", neu)));
    EXPECT_FALSE(std::filesystem::exists(dir.file("out/a.ber")));
  }
}

TEST_F(FileSafety, DevicesAsOutputsAreNoClash) {
  // Nobody wants the listing or the net map: both go to /dev/null, which is no file of the run.
  ini["NAME ERGEBNIS BER"] = "/dev/null";
  // For ordinary files one path for both outputs would end the run with 94.
  ini["NAME ERGEBNIS ZEI"] = "/dev/null";
  const RunResult r = run();
  EXPECT_EQ(r.ierr, 0);
  EXPECT_EQ(r.meld[0], line132("TARVO-Berechnungsablauf beendet"));
}

TEST_F(FileSafety, InputsThatAreNoRegularFilesFailAtTheirOpenWithoutWaiting) {
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
  struct Case {
    std::string key, name;
    int32_t code;
    std::string iostat;
  };
  const std::vector<Case> cases = {
      {"NAME STRECKENDATEI", ".", 39, "   21"},   // a folder: EISDIR
      {"NAME STRECKENDATEI", "fifo", 39, "   22"},  // no writer: the open would wait for ever
      {kPrimKey, "/dev/zero", 46, "   22"},       // endless zero bytes
      {"NAME SCHLUESSELDATEI", "fifo", 47, "   22"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + " = " + c.name);
    // Clears the names the previous case left, so that each case has exactly one bad input among
    // otherwise good names.
    RunFixture::ini = {};
    ini["NAME STRECKENDATEI"] = "strd.txt";
    ini["NAME SCHLUESSELDATEI"] = "key.txt";
    ini[kPrimKey] = "pkt.txt";
    ini["NAME ERGEBNIS BER"] = "list.ber";
    ini[c.key] = c.name;
    const auto t0 = std::chrono::steady_clock::now();
    const RunResult r = run();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
    EXPECT_EQ(r.ierr, c.code);
    EXPECT_EQ(r.meld[0], line132(" *** SCHWERWIEGENDER EROEFFNUNGSFEHLER IN STEUER **STOP"));
    // The number is right-justified in five columns after a blank, hence three blanks before 21 or
    // 22.
    EXPECT_EQ(r.meld[1], line132(" *** IOSTAT= " + c.iostat));
    EXPECT_EQ(r.meld[2], line132(dateiname(c.name)));
  }
  // The INI file itself: its one line.
  write_inputs();
  const RunResult r = call("/dev/zero");
  EXPECT_EQ(r.ierr, 55);
  EXPECT_EQ(r.meld[0], line132(" Fehler beim OPEN der *.INI-Datei!"));
}

struct LongLineCase {
  const char* name;
  std::function<void(RunFixture&, const std::string&)> setup;
  std::string file;
  // Counted from 1, as the message gives it.
  long long line;
  bool listed;  // the listing is open by then and takes the lines too
};

// One byte beyond the bound of 65536, so a reader that is off by one would let it pass.
const std::string kTooLong(65537, 'x');

const std::vector<LongLineCase> kLongLines = {
    {"SectionsFileTitleLine", [](RunFixture& f, const std::string& l) { f.title = l; }, "strd.txt", 1, false},
    {"SectionsFileRecord",
     [](RunFixture& f, const std::string& l) { f.section_records.insert(f.section_records.begin() + 1, l); },
     "strd.txt", 4, true},
    {"KeyFile", [](RunFixture& f, const std::string& l) { f.files["key.txt"] = "   1 EINS\n" + l + "\n -99\n"; },
     "key.txt", 2, true},
    {"PrimaryPointFile",
     [](RunFixture& f, const std::string& l) {
       f.write_points = false;
       std::string pkt = testing_support::point_file_header();
       for (const auto& p : f.points) pkt += p.str() + "\n";
       f.files["pkt.txt"] = pkt + l + "\n";
     },
     "pkt.txt", 8, true},
    {"SecondaryPointFileHeader",
     [](RunFixture& f, const std::string& l) {
       f.control = "K 20=1";
       f.ini[kSekKey] = "sek.txt";
       f.files["sek.txt"] = l + "\n";
     },
     "sek.txt", 1, true},
};

class LongLines : public RunFixture, public ::testing::WithParamInterface<LongLineCase> {};

TEST_P(LongLines, EndTheRunNamingFileAndLine) {
  const LongLineCase& c = GetParam();
  c.setup(*this, kTooLong);
  const RunResult r = run();
  EXPECT_EQ(r.ierr, 90);
  EXPECT_EQ(r.meld[0], line132(kLongLine));
  EXPECT_EQ(r.meld[1], line132(dateiname(c.file)));
  EXPECT_EQ(r.meld[2], line132(" *** ZEILE= " + right(c.line, 12)));
  EXPECT_EQ(r.meld[3], line132(""));
  const auto lst = listing();
  EXPECT_FALSE(has_closing_block(lst));
  // The title line is read before the listing is opened, so this failure must not leave a listing
  // behind.
  if (!c.listed) {
    EXPECT_FALSE(std::filesystem::exists(dir.file("list.ber")));
    return;
  }
  ASSERT_GE(lst.size(), 3u);
  // The message takes the last three lines of the listing: text, file name, line number. Nothing
  // may follow them.
  EXPECT_EQ(lst[lst.size() - 3], testing_support::rtrim(kLongLine));
  EXPECT_EQ(lst[lst.size() - 1], " *** ZEILE= " + right(c.line, 12));
}

INSTANTIATE_TEST_SUITE_P(All, LongLines, ::testing::ValuesIn(kLongLines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileSafety, LongLineInTheIniFileReachesTheMessageLines) {
  files["run.ini"] = "[Tarvo]\n" + kTooLong + "\nNAME STRECKENDATEI=strd.txt\n";
  const RunResult r = run();
  EXPECT_EQ(r.ierr, 90);
  EXPECT_EQ(r.meld[0], line132(kLongLine));
  // Only the file name is looked for, because the scratch folder's path before it differs from run
  // to run.
  EXPECT_NE(r.meld[1].find("run.ini"), std::string::npos);
  EXPECT_EQ(r.meld[2], line132(" *** ZEILE= " + right(2, 12)));
  EXPECT_FALSE(std::filesystem::exists(dir.file("list.ber")));
}

TEST_F(FileSafety, ReadErrorIsNoShortFile) {
  // A regular file whose first bytes cannot be read (EIO): before, the points simply ended.
  struct stat st {};
  // Reading this file at offset 0 means reading the process's own address 0, which is not mapped,
  // so the read fails although the open succeeds. Systems without such a file skip the test.
  if (::stat("/proc/self/mem", &st) != 0 || !S_ISREG(st.st_mode)) GTEST_SKIP() << "no /proc/self/mem";
  ini[kPrimKey] = "/proc/self/mem";
  const RunResult r = run();
  EXPECT_EQ(r.ierr, 91);
  EXPECT_EQ(r.meld[0], line132(kReadErr));
  EXPECT_EQ(r.meld[1], line132(dateiname("/proc/self/mem")));
  EXPECT_EQ(r.meld[2], line132(" *** ZEILE= " + right(1, 12) + "   IOSTAT=     5"));
  const auto lst = listing();
  EXPECT_FALSE(has_closing_block(lst));
  ASSERT_GE(lst.size(), 3u);
  EXPECT_EQ(lst[lst.size() - 3], testing_support::rtrim(kReadErr));
}

TEST_F(FileSafety, ListingOnAFullDeviceIsNoSuccess) {
  // /dev/full opens normally and fails on writing, so the error can only be noticed when buffered
  // output is really written out.
  ini["NAME ERGEBNIS BER"] = "/dev/full";
  const RunResult r = run();
  EXPECT_EQ(r.ierr, 92);
  EXPECT_EQ(r.meld[0], line132(kWriteErr));
  EXPECT_EQ(r.meld[1], line132(dateiname("/dev/full")));
  EXPECT_EQ(r.meld[2], line132(" *** IOSTAT=    28"));  // ENOSPC
  EXPECT_EQ(r.meld[3], line132(""));
  // The next run in the same process writes its listing again.
  ini["NAME ERGEBNIS BER"] = "list.ber";
  // Shows that the failed run leaves no error state behind in the process.
  const RunResult ok = run();
  EXPECT_EQ(ok.ierr, 0);
  EXPECT_TRUE(has_closing_block(listing()));
}

TEST_F(FileSafety, ResultFileOnAFullDeviceReachesTheListing) {
  // The procedure point file with the old heights goes to a full device: the run must not
  // report success, and its listing says which file is incomplete.
  control = "K 7=1";
  ini["NAME ERGEBNIS ALT"] = "/dev/full";
  const RunResult r = run();
  EXPECT_EQ(r.ierr, 92);
  EXPECT_EQ(r.meld[0], line132(kWriteErr));
  EXPECT_EQ(r.meld[1], line132(dateiname("/dev/full")));
  EXPECT_EQ(r.meld[2], line132(" *** IOSTAT=    28"));
  const auto lst = listing();
  EXPECT_FALSE(has_closing_block(lst));
  ASSERT_GE(lst.size(), 4u);
  // Here the listing itself can be written, so it ends with a blank line and the same three lines
  // as the message: text, file, IOSTAT.
  EXPECT_EQ(lst[lst.size() - 4], "");
  EXPECT_EQ(lst[lst.size() - 3], testing_support::rtrim(kWriteErr));
  EXPECT_EQ(lst[lst.size() - 2], testing_support::rtrim(dateiname("/dev/full")));
  EXPECT_EQ(lst[lst.size() - 1], " *** IOSTAT=    28");
}

}  // namespace
}  // namespace tarvo8

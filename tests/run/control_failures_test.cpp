// Every way the control step and the entry routine end a run early.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "run/run_fixture.h"
#include "test_support.h"

namespace tarvo8 {
namespace {

using testing_support::line132;
using testing_support::read_file;
using testing_support::RunFixture;
using testing_support::RunResult;

// The open failures in the table share this first line; the return code and the remaining lines
// tell them apart.
const std::string kOpenBlock1 = " *** SCHWERWIEGENDER EROEFFNUNGSFEHLER IN STEUER **STOP";
// The 2 is right-justified in five columns. A path into a folder that does not exist, such as
// nodir/list.ber, gives the same number as a missing file, so both kinds of case expect this line.
const std::string kNoSuchFile = " *** IOSTAT= " "    2";  // I5 of ENOENT, the file layer's number

struct FailureCase {
  const char* name;
  std::function<void(RunFixture&)> setup;
  int32_t code;
  std::vector<std::string> meld;  // lines 1 to 3
  bool listed;                    // the message lines stand in the listing too
};

// The prefix takes 16 characters and the name field 60: resize pads a short name with blanks and
// cuts a longer one.
std::string dateiname(const std::string& name) {
  std::string s = " *** DATEINAME= " + name;
  s.resize(16 + 60, ' ');
  return s;
}

// GoogleTest finds this overload through the argument's type and prints the row's name in failure
// messages instead of a dump of its bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// The rows copy the strings defined above while the program starts, so those constants have to
// stay in front of the table. Split literals such as "\xDC" "bernahmedatei" are needed because b
// is a hex digit and would otherwise join the escape. In the control line " 0 2 1 X" each field
// takes two columns, which puts the X of the fourth field in columns 7-8, as the message says.
const std::vector<FailureCase> kCases = {
    {"SectionsFileMissing", [](RunFixture& f) { f.ini["NAME STRECKENDATEI"] = "nix.txt"; }, 39,
     {kOpenBlock1, kNoSuchFile, dateiname("nix.txt")}, false},
    {"DiagnosisWithUpdateFile", [](RunFixture& f) { f.control = "K 2=1 7=3"; }, 56,
     {" Datei zur Fortfuehrung des Nachweises nicht", " bei Diagnoseausgleichung erlaubt!",
      "(Schalter 2 auf 1 und Schalter 7 auf 3 ist nicht erlaubt)"},
     false},
    {"DiagnosisWithNegativeResultSwitch", [](RunFixture& f) { f.control = "K 2=1 7=-1"; }, 56,
     {" Datei zur Fortfuehrung des Nachweises nicht", " bei Diagnoseausgleichung erlaubt!",
      "(Schalter 2 auf 1 und Schalter 7 auf 3 ist nicht erlaubt)"},
     false},
    {"ListingCannotBeOpened", [](RunFixture& f) { f.ini["NAME ERGEBNIS BER"] = "nodir/list.ber"; }, 45,
     {kOpenBlock1, kNoSuchFile, dateiname("nodir/list.ber")}, false},
    {"PrimaryPointFileMissing", [](RunFixture& f) { f.write_points = false; }, 46,
     {kOpenBlock1, kNoSuchFile, dateiname("pkt.txt")}, true},
    {"KeyFileMissing", [](RunFixture& f) { f.files.erase("key.txt"); }, 47,
     {kOpenBlock1, kNoSuchFile, dateiname("key.txt")}, true},
    {"UpdateFileExists",
     [](RunFixture& f) {
       // Switch 7=3 asks for the update file. The file has to exist before the run, or the run
       // would create it and succeed.
       f.control = "K 7=3";
       f.ini["NAME ERGEBNIS UPR"] = "alt.upr";
       f.files["alt.upr"] = "KEEP ME\n";
     },
     48,
     {" Die \xDC" "bernahmedatei existiert bereits!", " Sie wird aus Sicherheitsgr\xFC" "nden von",
      " TARVO nicht \xFC" "berschrieben! (Modul STEUER)"},
     false},
    {"ProcedurePointFileCannotBeOpened",
     [](RunFixture& f) {
       f.control = "K 7=1";
       f.ini["NAME ERGEBNIS ALT"] = "nodir/alt.pkt";
     },
     49, {kOpenBlock1, kNoSuchFile, dateiname("nodir/alt.pkt")}, true},
    {"NetMapFileCannotBeOpened", [](RunFixture& f) { f.ini["NAME ERGEBNIS ZEI"] = "nodir/netz.zei"; }, 50,
     {kOpenBlock1, kNoSuchFile, dateiname("nodir/netz.zei")}, true},
    {"GravityFileCannotBeOpened",
     [](RunFixture& f) {
       f.control = "K 40=2";  // height status 160: normal heights
       f.ini["NAME ERGEBNIS SWE"] = "nodir/swe.pkt";
     },
     41, {kOpenBlock1, kNoSuchFile, dateiname("nodir/swe.pkt")}, true},
    {"SecondaryPointFileMissing", [](RunFixture& f) { f.control = "K 20=3"; }, 51,
     {kOpenBlock1, dateiname("NACHWEISDATEI"), ""}, true},
    {"SectionsFileEmpty",
     [](RunFixture& f) {
       f.sections_override = true;
       f.files["strd.txt"] = "";
     },
     70, {" **** STRECKENDATEI ENDET VOR DER TITELZEILE ****", "", ""}, false},
    {"SectionsFileEndsBeforeControlLine",
     [](RunFixture& f) {
       // The comment line must not be taken for the control line: the expected code is 71 for a
       // missing line, not 72 for a faulty one.
       f.sections_override = true;
       f.files["strd.txt"] = "19/07 NUR TITEL\nC KOMMENTAR\n";
     },
     71, {" **** STRECKENDATEI ENDET VOR DER STEUERZEILE ****", "", ""}, false},
    {"FixedControlFieldNotANumber", [](RunFixture& f) { f.control = " 0 2 1 X"; }, 72,
     {" **** STEUERZEILE FEHLERHAFT: SPALTEN  7- 8 (STEUERPARAMETER  4) SIND KEINE GANZE ZAHL ****", "", ""},
     false},
    {"SupplementaryDataOnly", [](RunFixture& f) { f.control = "K 10=2"; }, 13,
     {"VORWEG ** ZUSATZDATEN NUNMEHR UEBER WOLMA **", "", ""}, false},
};

class ControlFailures : public RunFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ControlFailures, CodeAndMessageLines) {
  const FailureCase& c = GetParam();
  // The setup has to come before run(), which writes the input files from the fixture's members.
  c.setup(*this);
  const RunResult r = run();
  EXPECT_EQ(r.ierr, c.code);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(r.meld[i], line132(c.meld[static_cast<std::size_t>(i)])) << "line " << i + 1;
  EXPECT_EQ(r.meld[3], line132(""));
  const auto lst = listing();
  // No closing block after a failure.
  for (const auto& l : lst) EXPECT_EQ(l.find("*****************"), std::string::npos) << l;
  if (c.listed) {
    ASSERT_GE(lst.size(), 3u);
    // An empty third line in the row means that the listing ends with two message lines instead of
    // three.
    int n = c.meld[2].empty() ? 2 : 3;
    for (int i = 0; i < n; ++i) {
      // Lines in the listing carry no trailing blanks, so the padding that dateiname adds is taken
      // off before the comparison.
      std::string want = c.meld[static_cast<std::size_t>(i)];
      while (!want.empty() && want.back() == ' ') want.pop_back();
      // The message lines must be the very last ones: with n = 3 the loop compares positions
      // size-3, size-2 and size-1.
      EXPECT_EQ(lst[lst.size() - static_cast<std::size_t>(n - i)], want);
    }
  } else if (c.code != 13) {
    // The search text leaves out the leading blank and takes 20 characters, for example "***
    // SCHWERWIEGENDER ". Code 13 is exempt from this check.
    for (const auto& l : lst) EXPECT_EQ(l.find(c.meld[0].substr(1, 20)), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(All, ControlFailures, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class EntryFailures : public RunFixture {};

TEST_F(EntryFailures, MissingIniFileClosesEverythingAndReportsOneLine) {
  write_inputs();
  // The inputs are complete and just the path passed in is wrong, so the later call with run.ini
  // can succeed on the same folder.
  const RunResult r = call(dir.file("missing.ini"));
  EXPECT_EQ(r.ierr, 55);
  EXPECT_EQ(r.meld[0], line132(" Fehler beim OPEN der *.INI-Datei!"));
  EXPECT_EQ(r.meld[1], line132(""));
  EXPECT_FALSE(std::filesystem::exists(dir.file("list.ber")));
  // The next run in the same process is not disturbed by the failed one.
  const RunResult ok = call(dir.file("run.ini"));
  EXPECT_EQ(ok.ierr, 0);
}

TEST_F(EntryFailures, ExistingUpdateFileIsNeverOverwritten) {
  control = "K 7=3";
  ini["NAME ERGEBNIS UPR"] = "alt.upr";
  files["alt.upr"] = "KEEP ME\n";
  EXPECT_EQ(run().ierr, 48);
  // The return code alone would not show whether the file had been emptied on opening, so its
  // bytes are compared as well.
  EXPECT_EQ(read_file(dir.file("alt.upr")), "KEEP ME\n");
}

TEST_F(EntryFailures, UpdateFileIsCreatedWhenAbsent) {
  control = "K 7=3";
  ini["NAME ERGEBNIS UPR"] = "neu.upr";
  EXPECT_EQ(run().ierr, 0);
  EXPECT_TRUE(std::filesystem::exists(dir.file("neu.upr")));
}

TEST_F(EntryFailures, ListingAndResultFilesAreOverwritten) {
  control = "K 7=2";
  ini["NAME ERGEBNIS NEU"] = "neu.pkt";
  files["neu.pkt"] = "OLD CONTENT\n";
  files["list.ber"] = "OLD LISTING\n";
  EXPECT_EQ(run().ierr, 0);
  // The new file replaces the old one.
  const std::string neu = read_file(dir.file("neu.pkt"));
  // rfind with start position 0 can match at the beginning alone, so this is a test for the
  // prefix.
  EXPECT_EQ(neu.rfind("TARVO-Punktdateiformat 20080901\n", 0), 0u);
  EXPECT_EQ(neu.find("OLD CONTENT"), std::string::npos);
  EXPECT_EQ(listing()[0], "\f");
}

TEST_F(EntryFailures, DiagnosisRunDoesNotOpenNewHeightsFile) {
  control = "K 2=1 7=2";
  ini["NAME ERGEBNIS NEU"] = "nodir/neu.pkt";  // would fail if it were opened
  EXPECT_EQ(run().ierr, 0);
}

TEST_F(EntryFailures, MissingNetMapKeyLeavesNetMapUnopened) {
  ini.erase("NAME ERGEBNIS ZEI");
  EXPECT_EQ(run().ierr, 0);
  EXPECT_FALSE(std::filesystem::exists(dir.file("netz.zei")));
}

}  // namespace
}  // namespace tarvo8

// INI values that go on beyond column 256, where the INI reader cuts its lines: a file name
// the run opens ends it with 81 before any output is touched; every other value is read cut.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "run/run_fixture.h"
#include "test_support.h"

namespace tarvo8 {
namespace {

using testing_support::line132;
using testing_support::pad;
using testing_support::read_file;
using testing_support::RunFixture;
using testing_support::RunResult;

const std::string kPktKey = "NAME PRIM\xE4RE PUNKTDATEI";
const std::string kSekKey = "NAME SEKUND\xE4RE PUNKTDATEI";

// The value of `key` whose INI line holds `name`, then blanks up to column 256, then `tail`
// from column 257 on.
std::string beyond_256(const std::string& key, const std::string& name, const std::string& tail) {
  const std::size_t lead = key.size() + 1 + name.size();  // "KEY=name"
  return name + std::string(256 - lead, ' ') + tail;
}

class IniCutNames : public RunFixture {
 public:
  std::set<std::string> folder_names() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.insert(e.path().filename().string());
    return names;
  }
};

struct CutCase {
  const char* name;
  const char* control;
  std::string key;
  std::string value;  // the whole value, blanks and text beyond column 256 included
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

// Names the run opens with these switches. Cut at column 256 each would name a file whose open
// fails (a missing input, an output in a missing folder), which would end the run with that
// file's code if it were opened before the check; the last case would be cut to blanks.
const CutCase kOpened[] = {
    {"SectionsFile", "K", "NAME STRECKENDATEI", beyond_256("NAME STRECKENDATEI", "fehlt.txt", "/strd.txt")},
    {"KeyFile", "K", "NAME SCHLUESSELDATEI", beyond_256("NAME SCHLUESSELDATEI", "fehlt.txt", "/key.txt")},
    {"PrimaryPointFile", "K", kPktKey, beyond_256(kPktKey, "fehlt.txt", "/pkt.txt")},
    {"Listing", "K", "NAME ERGEBNIS BER", beyond_256("NAME ERGEBNIS BER", "nodir/list.ber", "/anders")},
    {"OldHeights", "K 7=1", "NAME ERGEBNIS ALT", beyond_256("NAME ERGEBNIS ALT", "nodir/alt.pkt", ".neu")},
    {"NewHeights", "K 7=2", "NAME ERGEBNIS NEU", beyond_256("NAME ERGEBNIS NEU", "nodir/neu.pkt", ".neu")},
    {"RegisterUpdate", "K 7=3", "NAME ERGEBNIS UPR", beyond_256("NAME ERGEBNIS UPR", "nodir/neu.upr", ".neu")},
    {"NetMap", "K", "NAME ERGEBNIS ZEI", beyond_256("NAME ERGEBNIS ZEI", "nodir/netz.zei", "  ; x")},
    {"GravityFile", "K 40=2", "NAME ERGEBNIS SWE", beyond_256("NAME ERGEBNIS SWE", "nodir/swe.pkt", ".neu")},
    {"SecondaryPointFile", "K 20=1", kSekKey, beyond_256(kSekKey, "fehlt.txt", "/pkt.txt")},
    // Cut to blanks, the register update file would be left out without a word.
    {"RegisterUpdateCutToBlanks", "K 7=3", "NAME ERGEBNIS UPR", beyond_256("NAME ERGEBNIS UPR", "", "neu.upr")},
};

class OpenedNameBeyond256 : public IniCutNames, public ::testing::WithParamInterface<CutCase> {};

TEST_P(OpenedNameBeyond256, EndsTheRunWith81AndLeavesTheEarlierResults) {
  const CutCase& c = GetParam();
  ASSERT_EQ(run().ierr, 0);  // the default run leaves its listing and net map, nothing else
  const std::string listing_before = read_file(dir.file("list.ber"));
  const std::string net_map_before = read_file(dir.file("netz.zei"));
  ASSERT_GT(listing_before.size(), 1000u);
  const std::set<std::string> names_before = folder_names();
  control = c.control;
  ini["NAME ERGEBNIS ALT"] = "alt.pkt";
  ini["NAME ERGEBNIS NEU"] = "neu.pkt";
  ini["NAME ERGEBNIS UPR"] = "neu.upr";
  ini["NAME ERGEBNIS SWE"] = "swe.pkt";
  ini[kSekKey] = "pkt.txt";
  ini[c.key] = c.value;
  const RunResult r = run();
  EXPECT_EQ(r.ierr, 81);
  EXPECT_EQ(r.meld[0], line132(" *** WERT IN DER INI-DATEI LAENGER ALS 256 SPALTEN **STOP"));
  EXPECT_EQ(r.meld[1], line132(" *** SCHLUESSEL= " + c.key));
  EXPECT_EQ(r.meld[2].substr(0, 16), " *** DATEINAME= ");
  EXPECT_NE(r.meld[2].find("run.ini"), std::string::npos);
  EXPECT_EQ(r.meld[3], line132(""));
  EXPECT_TRUE(read_file(dir.file("list.ber")) == listing_before) << "listing changed";
  EXPECT_TRUE(read_file(dir.file("netz.zei")) == net_map_before) << "net map changed";
  EXPECT_EQ(folder_names(), names_before);  // no file added, no temporary file left
}

INSTANTIATE_TEST_SUITE_P(All, OpenedNameBeyond256, ::testing::ValuesIn(kOpened),
                         [](const auto& info) { return std::string(info.param.name); });

// Values the run reads cut to their field: texts, names of files these switches do not open,
// and lines with only blanks beyond column 256. Each run ends without a code; `check` looks
// at what the run made of the value.
struct ReadCutCase {
  const char* name;
  const char* control;
  std::string key;
  std::string value;
  std::function<void(IniCutNames&)> check;
};

void PrintTo(const ReadCutCase& c, std::ostream* os) { *os << c.name; }

void no_file(IniCutNames& f, const std::string& name) {
  EXPECT_FALSE(std::filesystem::exists(f.dir.file(name))) << name;
}

const ReadCutCase kReadCut[] = {
    {"KeyDataDateWithACommentBeyond", "K", "DATUM SCHLUESSELDATEITITEL",
     beyond_256("DATUM SCHLUESSELDATEITITEL", "30.06.2019", "; Stand des Nachweises"),
     [](IniCutNames& f) {
       const auto lst = f.listing();
       ASSERT_GT(lst.size(), 10u);
       EXPECT_EQ(lst[10], std::string(78, ' ') + "(vom: " + pad("30.06.2019", 19) + ")");
     }},
    {"KeyDataTitleBeyond", "K", "NAME SCHLUESSELDATEITITEL",
     beyond_256("NAME SCHLUESSELDATEITITEL", "NACHWEIS NORD", "2019"),
     [](IniCutNames& f) {
       const auto lst = f.listing();
       ASSERT_GT(lst.size(), 9u);
       EXPECT_EQ(lst[9], "PROTOKOLLDATEI  : " + pad("list.ber", 40) + "  SCHLUESSELDB.   : NACHWEIS NORD");
     }},
    {"RegisterUpdateFileWithNewHeights", "K 7=2", "NAME ERGEBNIS UPR",
     beyond_256("NAME ERGEBNIS UPR", "neu.upr", ".zwei"),
     [](IniCutNames& f) {
       no_file(f, "neu.upr");
       EXPECT_TRUE(std::filesystem::exists(f.dir.file("neu.pkt")));
     }},
    {"NewHeightsOfADiagnosisComputation", "K 2=1 7=2", "NAME ERGEBNIS NEU",
     beyond_256("NAME ERGEBNIS NEU", "neu.pkt", ".zwei"), [](IniCutNames& f) { no_file(f, "neu.pkt"); }},
    {"OldHeightsWithNewHeights", "K 7=2", "NAME ERGEBNIS ALT", beyond_256("NAME ERGEBNIS ALT", "alt.pkt", ".zwei"),
     [](IniCutNames& f) { no_file(f, "alt.pkt"); }},
    {"GravityFileWithoutNormalHeights", "K 40=0", "NAME ERGEBNIS SWE",
     beyond_256("NAME ERGEBNIS SWE", "swe.pkt", ".zwei"), [](IniCutNames& f) { no_file(f, "swe.pkt"); }},
    {"SecondaryPointFileNotAskedFor", "K", kSekKey, beyond_256(kSekKey, "fehlt.txt", ".zwei"),
     [](IniCutNames&) {}},
    {"OnlyBlanksBeyond", "K", "NAME ERGEBNIS BER", beyond_256("NAME ERGEBNIS BER", "list.ber", "      "),
     [](IniCutNames& f) { EXPECT_GT(f.listing().size(), 50u); }},
    {"NameEndingInColumn256", "K", "NAME ERGEBNIS BER",
     std::string(256 - 18 - 8, ' ') + "list.ber", [](IniCutNames& f) { EXPECT_GT(f.listing().size(), 50u); }},
};

class ValueReadCut : public IniCutNames, public ::testing::WithParamInterface<ReadCutCase> {};

TEST_P(ValueReadCut, RunsAsTheInputReaderReadsIt) {
  const ReadCutCase& c = GetParam();
  control = c.control;
  ini["NAME SCHLUESSELDATEITITEL"] = "SCHLUESSEL 2019";  // unlike the key file's name: title and date shown
  ini["NAME ERGEBNIS NEU"] = "neu.pkt";
  ini[c.key] = c.value;
  const RunResult r = run();
  EXPECT_EQ(r.ierr, 0);
  EXPECT_EQ(r.meld[0], line132("TARVO-Berechnungsablauf beendet"));
  c.check(*this);
}

INSTANTIATE_TEST_SUITE_P(All, ValueReadCut, ::testing::ValuesIn(kReadCut),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo8

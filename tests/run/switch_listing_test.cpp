// Variants of the title page and the switch listing, and the title line repair.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "run/run_fixture.h"

namespace tarvo8 {
namespace {

using testing_support::line132;
using testing_support::pad;
using testing_support::rtrim;
using testing_support::mask_run_clock;
using testing_support::read_file;
using testing_support::RunFixture;
using testing_support::RunResult;


// Test class that reads the listing of a run back as lines and looks records up in it. Inputs are
// changed through the fixture's members, such as control, title and ini, and take effect only when
// write_inputs() puts them on disk, which run() does before it calls the entry routine.
class SwitchListing : public RunFixture {
 protected:
  // Runs with the present inputs and returns the listing. The check on the error code does not end
  // the test, so a caller also gets whatever list.ber holds after a failed run; some tests
  // therefore assert the size before they index.
  std::vector<std::string> run_ok() {
    const RunResult r = run();
    EXPECT_EQ(r.ierr, 0) << r.meld[0];
    return listing();
  }
  // Lines are given as records: their first character is the carriage control.
  static int findrec(const std::vector<std::string>& lst, const std::string& rec) {
    // Drops the carriage control and the trailing blanks, then asks for an exact match:
    // "0PUNKTUEBERSICHT" would be looked up as "PUNKTUEBERSICHT". The record must have at least
    // one character, since substr(1) throws on an empty string.
    return find(lst, rtrim(rec.substr(1)));
  }
  // Like findrec, but the listing line may go on after the record. This suits lines whose right
  // half belongs to another block. Blanks at the end of the record are cut too, so they take no
  // part in the match.
  static int prefrec(const std::vector<std::string>& lst, const std::string& rec) {
    return index_of_prefix(lst, rtrim(rec.substr(1)));
  }
  // The first listing line that starts with `start`.
  static int index_of_prefix(const std::vector<std::string>& lst, const std::string& start) {
    for (int i = 0; i < static_cast<int>(lst.size()); ++i) {
      // With a start position of 0, rfind can match only at the beginning of the line, so a text
      // further right does not count. An empty start would match the first line.
      if (lst[i].rfind(start, 0) == 0) return i;
    }
    return -1;
  }
};

// Asks for key 19=55, which is not found: the listing shows 55 as requested and 0 as set, and the
// run still ends without error.
TEST_F(SwitchListing, KeyNotFoundGivesEightKeyLinesWithRequestedAndSetKey) {
  control = "K 19=55";
  const auto lst = run_ok();
  const int i = prefrec(lst, "         (KEINE LINIENVERZEICHNISSE)");
  ASSERT_GE(i, 0);
  const std::string k53(53, ' ');
  // Each record is a left column of 56 characters, carriage control included, and a right column
  // of 57. Where the left side has no text, k53 and three blanks make up the 56. The first record
  // is searched for and the other seven are checked by their distance from it, so order and
  // adjacency are tested as well.
  const std::vector<std::string> want = {
      "         (KEINE LINIENVERZEICHNISSE)                    " + pad(" LAENDER-/INSTITUTSKENNUNG FUER ZULAESSIGE WIDERSPRUECHE", 57),
      "      3. NUR ZUSATZDATENUEBERNAHME               10=2   " + pad("     **** GEWUENSCHTE KENNUNG NICHT GEFUNDEN ****", 57),
      "         (NUR NOCH UEBER NACHWEIS)                      " + pad("     GEWAELT IST: ==> 19= 55  GESETZT IST: ==> 19=  0", 57),
      "      4. NUR NETZRISS OHNE AUSGLEICHUNG          10=3   " + pad("        ALLGEMEINE FEHLERGRENZEN", 57),
      "                     GEWAEHLT IST:    =======> 10=  0   " + pad("     ZULAESSIGER SCHLEIFENWIDERSPRUCH:", 57),
      k53 + "   " + pad("        ZU(1) = 2.5 MM * WURZEL(L)", 57),
      k53 + "   " + pad("     ZULAESSIGE ABWEICHUNG GEM. - BER. HOEHENUNTERSCHIED:", 57),
      k53 + "   " + pad("        ZH(1) = 3.0 MM * WURZEL(L)", 57),
  };
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_EQ(lst[static_cast<std::size_t>(i) + k], rtrim(want[k].substr(1))) << k;
  // The next block follows directly.
  EXPECT_EQ(lst[static_cast<std::size_t>(i) + want.size()], "");
}

TEST_F(SwitchListing, StateKeyNameIsPrintedInCapitals) {
  control = "K 19=8";
  const auto lst = run_ok();
  // \xDC is the capital U umlaut in Latin-1. The escape ends by itself at the R, which is no
  // hexadecimal digit.
  EXPECT_GE(findrec(lst, "         (NUR NOCH UEBER NACHWEIS)                              BADEN-W\xDCRTTEMBERG"), 0);
  EXPECT_GE(prefrec(lst, "      3. NUR ZUSATZDATENUEBERNAHME               10=2   " "                     GEWAEHLT IST:    =======> 19=  8"), 0);
}

TEST_F(SwitchListing, OrderSevenIsListedWithItsOwnTextsThenDropped) {
  control = "K 8=7";
  const auto lst = run_ok();
  // Each switch takes two columns, so "030" is switch 5 = 0 followed by switch 6 = 30, and " 7" is
  // switch 8. Only switch 8 is given on the control line; the other values are defaults or set by
  // the run.
  EXPECT_GE(prefrec(lst, " STEUERPARAMETER: 0 2 1 0 030 0 7 1"), 0);
  EXPECT_GE(prefrec(lst, " ORDNUNG FUER ZUL. WIDERSPRUECHE ZS UND ZH      8=  7"), 0);
  EXPECT_GE(prefrec(lst, "                     GEWAEHLT IST:    =======> 10=  0           ZU(7) = **** KEINE FEHLERGRENZE ****"), 0);
  EXPECT_GE(findrec(lst, std::string(53, ' ') + "           ZH(7) = **** KEINE FEHLERGRENZE ****"), 0);
}

TEST_F(SwitchListing, OrderOutOfRangeBecomesOneBeforeTheFormulas) {
  control = "K 8=12";
  const auto lst = run_ok();
  // The two-column fields run together here: " 012" is switch 7 = 0 and switch 8 = 12. The later
  // line for switch 8 already shows 1.
  EXPECT_GE(prefrec(lst, " STEUERPARAMETER: 0 2 1 0 030 012"), 0);  // listed before normalising
  EXPECT_GE(prefrec(lst, " ORDNUNG FUER ZUL. WIDERSPRUECHE ZS UND ZH      8=  1"), 0);
}

TEST_F(SwitchListing, OwnHeightStatusWithNormalHeights) {
  control = "K 40=3 3=2";
  const auto lst = run_ok();
  // Padding to 100 columns restores the trailing blanks, so that substr(81, 18), columns 82 to 99,
  // compares with a blank-filled status and cannot start behind the end of a short line.
  const std::string carb = pad(lst[2], 100);
  EXPECT_EQ(carb.substr(81, 18), "EIGENER STATUS    ");
  EXPECT_GE(prefrec(lst, " SCHWEREREDUKTION ANBRINGEN                  JA 3=1,2"), 0);
  const int i = prefrec(lst, "                     GEWAEHLT IST:    =======> 40=  3");
  ASSERT_GE(i, 0);
  const std::vector<std::string> own = {"", "", "", "FUER DAS EIGENE SYSTEM WURDEN FOLGENDE PARAMETER VORGEWAEHLT :",
                                        std::string(61, '-'), "", "ART DER SCHWEREREDUKTION: NORMALHOEHENREDUKTION"};
  // The block for the own system must follow the line of switch 40 directly, its three empty lines
  // included, hence the comparison by offset.
  for (std::size_t k = 0; k < own.size(); ++k) EXPECT_EQ(lst[static_cast<std::size_t>(i) + 1 + k], own[k]) << k;
}

// With the own status, 3=5 is listed as the normal orthometric reduction, whereas 3=2 in the test
// before gives normal heights.
TEST_F(SwitchListing, OwnStatusKeepsOnlyValidReductionSwitch) {
  control = "K 40=3 3=5";
  const auto lst = run_ok();
  EXPECT_GE(findrec(lst, " ART DER SCHWEREREDUKTION: NORMALORTHOMETRISCHE REDUKTION"), 0);
}

TEST_F(SwitchListing, HeightStatusSetsTheReduction) {
  struct Case {
    const char* control;
    const char* status;
    const char* reduction_line;
  };
  // The first case asks for 3=0 but status 40=1 still switches the reduction on. Only the last
  // case, the own status 40=3, keeps the requested 0 and prints NEIN.
  for (const Case& c : {Case{"K 40=1 3=0", "HOEHENSTATUS 140  ", " SCHWEREREDUKTION ANBRINGEN                  JA 3=1,2"},
                        Case{"K 40=7", "HOEHENSTATUS 160  ", " SCHWEREREDUKTION ANBRINGEN                  JA 3=1,2"},
                        Case{"K 40=4", "HOEHENSTATUS 170  ", " SCHWEREREDUKTION ANBRINGEN                  JA 3=1,2"},
                        Case{"K 40=3 3=0", "EIGENER STATUS    ", " SCHWEREREDUKTION ANBRINGEN                  NEIN 3=0"}}) {
    control = c.control;
    const auto lst = run_ok();
    ASSERT_GT(lst.size(), 3u);
    EXPECT_EQ(pad(lst[2], 100).substr(81, 18), c.status) << c.control;
    EXPECT_GE(prefrec(lst, c.reduction_line), 0) << c.control;
  }
}

TEST_F(SwitchListing, RepairedTitleLineAndItsWarning) {
  title = "2019 TESTNETZ MIT LANGEM TITEL 1234567890 ABCDEFGHIJ KLMNOP";
  const auto lst = run_ok();
  // The moved text fills columns 7 to 36 and column 37 is blank. The title's digits 1 to 6 are
  // thereby overwritten, and the line goes on with "7890 ABCDEFGHIJ KLM".
  const std::string carb = pad(lst[2], 100);
  // The first 30 columns move 6 to the right; columns 38 to 56 keep the line's own.
  EXPECT_EQ(carb.substr(0, 37), "00/00 2019 TESTNETZ MIT LANGEM TITEL ");
  EXPECT_EQ(carb.substr(37, 19), std::string(title).substr(37, 19));
  // The warning is found by its place: the first line of 122 dashes, one empty line, then the
  // text.
  const int rule = find(lst, std::string(122, '-'));
  ASSERT_GE(rule, 0);
  EXPECT_EQ(lst[static_cast<std::size_t>(rule) + 1], "");
  EXPECT_EQ(lst[static_cast<std::size_t>(rule) + 2],
            "**** JAHR UND ARCHIVNUMMER NICHT IN DER FORM JJ/NN, 00/00 WIRD GESETZT. ****");
}

TEST_F(SwitchListing, TitleLineForms) {
  struct Case {
    const char* title;
    bool repaired;
  };
  // The accepted forms have two digits and a slash in columns 1 to 3; "99/ab" shows that letters
  // after the slash pass. A sign, a letter among the first two columns, a missing slash and an
  // empty line each lead to the repair.
  for (const Case& c : {Case{"19/07 TITEL", false}, Case{"99/ab TITEL", false}, Case{"-1/07 TITEL", true},
                        Case{"1A/07 TITEL", true}, Case{"19-07 TITEL", true}, Case{"", true}}) {
    title = c.title;
    const auto lst = run_ok();
    ASSERT_GT(lst.size(), 3u);
    const std::string carb = pad(lst[2], 100);
    if (c.repaired) {
      EXPECT_EQ(carb.substr(0, 6), "00/00 ") << c.title;
      EXPECT_EQ(rtrim(carb.substr(6, 30)), c.title);
    } else {
      EXPECT_EQ(rtrim(carb.substr(0, 56)), c.title);
    }
    // The warning must appear exactly when the title was repaired, so both directions are checked
    // in one comparison.
    EXPECT_EQ(findrec(lst, " **** JAHR UND ARCHIVNUMMER NICHT IN DER FORM JJ/NN, 00/00 WIRD GESETZT. ****") >= 0, c.repaired)
        << c.title;
  }
}

TEST_F(SwitchListing, KeyDataTitleAndDate) {
  ini["NAME SCHLUESSELDATEITITEL"] = "SCHLUESSEL 2019";
  const auto lst = run_ok();
  EXPECT_EQ(lst[9], "PROTOKOLLDATEI  : " + pad("list.ber", 40) + "  SCHLUESSELDB.   : SCHLUESSEL 2019");
  EXPECT_EQ(lst[10], "");

  // The title set above stays in ini for this second run. The 78 blanks put the date under the key
  // title: 18 columns of label, 40 of file name and 20 of the second label.
  ini["DATUM SCHLUESSELDATEITITEL"] = "01.02.2019 12:00:00 CUT-OFF";  // cut to 19 characters
  const auto dated = run_ok();
  EXPECT_EQ(dated[10], std::string(78, ' ') + "(vom: 01.02.2019 12:00:00)");
}

TEST_F(SwitchListing, NoKeyFileNameNorTitleGivesFirstVariant) {
  ini.erase("NAME SCHLUESSELDATEI");
  ini.erase("NAME SCHLUESSELDATEITITEL");
  // The blank key-file name is passed to the open, which fails.
  const RunResult r = run();
  // Uses run() and not run_ok(), because an error code is the expected outcome.
  EXPECT_EQ(r.ierr, 47);
}

TEST_F(SwitchListing, LongFileNamesAreShortenedToForty) {
  const std::string longname = "a_rather_long_folder_name_for_testing/and_the_sections_file.txt";
  std::filesystem::create_directories(dir.file("a_rather_long_folder_name_for_testing"));
  ini["NAME STRECKENDATEI"] = longname;
  // write_inputs() writes the sections to strd.txt whatever the INI file names, so the file is
  // moved to the long name afterwards. call() then starts the run without writing the inputs
  // again.
  write_inputs();
  std::filesystem::rename(dir.file("strd.txt"), dir.file(longname));
  const RunResult r = call(dir.file("run.ini"));
  ASSERT_EQ(r.ierr, 0) << r.meld[0];
  const auto lst = listing();
  // 40 columns: the first 3, "...", the last 34.
  EXPECT_EQ(lst[7].substr(0, 58), "STRECKENDATEI   : " + longname.substr(0, 3) + "..." + longname.substr(longname.size() - 34));
}

TEST_F(SwitchListing, FixedFormAndCommentLines) {
  comments = {"C ERSTER KOMMENTAR", "c zweiter"};
  // Without a leading K the line is read in fixed form, two columns for each switch: 1=1, 2=2,
  // 3=0. The comment lines stand between title and control line and must not be taken for it.
  control = " 1 2 0";
  const auto lst = run_ok();
  // Switches 1 to 40 from the line; 3 from height status 100, 9 always 1.
  std::string want = " STEUERPARAMETER: 1 2 1";
  for (int i = 4; i <= 40; ++i) want += i == 9 ? " 1" : " 0";
  EXPECT_GE(findrec(lst, want), 0);
  EXPECT_GE(prefrec(lst, "                     GEWAEHLT IST:     =======> 1=  1"), 0);
}

TEST_F(SwitchListing, BlankFixedFormZeroesTheDefaults) {
  // A K line leaves unnamed switches at their defaults, such as 2=2 and 6=30; a blank line sets
  // these to 0 instead. Switches 3 and 9 still come out as 1.
  control = "";  // a fixed-form line of blanks
  const auto lst = run_ok();
  std::string want = " STEUERPARAMETER: 0 0 1";
  for (int i = 4; i <= 40; ++i) want += i == 9 ? " 1" : " 0";
  EXPECT_GE(findrec(lst, want), 0);
  // Switch 6 = 0 gives the reference value 0.001; switch 38 = 0 is listed.
  EXPECT_GE(prefrec(lst, "     VERBESSERUNGEN:      0.0010 M/KM           6=  0"), 0);
  EXPECT_GE(findrec(lst, "                     GEWAEHLT IST:    =======> 38=  0"), 0);
}

TEST_F(SwitchListing, SwitchVariantsOfTheLaterBlocks) {
  // The K form takes the switches in any order, here 21 before 20. Setting many at once covers
  // their listing variants in a single run.
  control = "K 4=1 5=1 23=0 25=1 26=1 30=1 31=5 32=1 35=1 37=1 39=1 21=3 20=1 22=2";
  ini["NAME SEKUND\xE4RE PUNKTDATEI"] = "sek.txt";
  // With 20=1 the secondary point file is named in the listing as well. Its four header records
  // without any point are enough for the run to succeed.
  files["sek.txt"] = testing_support::point_file_header();
  const auto lst = run_ok();
  for (const char* line : {
           " VERGLEICH MESSWEG-LUFTLINIE ?            NEIN  4=1-9",
           "0STICHSTRECKEN IM NETZAUSGLEICH?             JA 5=1-9",
           "0SCHLEIFENUEBERSICHT ?                    NEIN 30=1-9",
           "0SCHLEIFENBERECHN.U.LINIENMITT. NICHT DRUCKEN  31=2-9",
           "0PROTOKOLL DER MERIDIANSTREIFENTRANSF. ?    JA 32=1-9",
           "0KEINE PUNKTLISTE MIT ENDGUELTIGEN HOEHEN      35=1-9",
           "      EINZIGE NIV-STRECKE ENTHALTEN:      NEIN 37=1-9",
           "0ZERSTOERUNGSVERMERK IM LINIENVERZEICHNIS?  NEIN 39=1",
           "0PUNKTUEBERSICHT  ?                       NEIN 26=1-9",
           " ODER     PUNKTDATEN AUS PRIMAERPUNKTDATEI               ODER     HOEHENUNTERSCHIED IN  10**-3 M         21=1-9",
           "          UND SEKUNDAERPUNKTDATEI (NACHWEIS)   20=1-9   " "                     GEWAEHLT IST:    =======> 21=  3",
           "                     GEWAEHLT IST:    =======> 20=  1",
           " ODER     MESSWEG IN  10 HOCH   2 KM           22=1-9",
       }) {
    EXPECT_GE(findrec(lst, line), 0) << line;
  }
  EXPECT_GE(prefrec(lst, "           MIT LISTE DER NIV-STRECKEN       NEIN 23=0"), 0);
  EXPECT_GE(prefrec(lst, " PROTOKOLL DER SK-BERECHNUNG:                 JA 25=1"), 0);
  EXPECT_EQ(findrec(lst, "     (ENTFAELLT BEI DIAGNOSE)"), -1);
  // The line for 31=1 must be absent because 31=5 has its own text; the next test checks the
  // opposite case.
  EXPECT_EQ(findrec(lst, "0PROTOKOLL DER SCHLEIFENBERECHNUNG ?        NEIN 31=1"), -1);
}

TEST_F(SwitchListing, LoopProtocolSwitchOneHasItsOwnLine) {
  control = "K 31=1";
  const auto lst = run_ok();
  EXPECT_GE(findrec(lst, "0PROTOKOLL DER SCHLEIFENBERECHNUNG ?        NEIN 31=1"), 0);
}

// Everything but the run's date and time, which may move on between two runs.
std::vector<std::string> without_time(std::vector<std::string> lst) {
  for (auto& l : lst) l = mask_run_clock(l);
  return lst;
}

TEST_F(SwitchListing, TwoRunsInOneProcessGiveTheSameResults) {
  control = "K 19=55 8=7 40=3 3=2";
  const RunResult a = run();
  // The listing must be read before the next run, since the runs share the name list.ber.
  const auto first = without_time(listing());
  // A different run in between must leave no trace.
  control = "K 2=0 20=0 38=0";
  ASSERT_EQ(run().ierr, 0);
  control = "K 19=55 8=7 40=3 3=2";
  const RunResult b = run();
  EXPECT_EQ(a.ierr, b.ierr);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a.meld[i], b.meld[i]);
  EXPECT_EQ(first, without_time(listing()));
}

TEST_F(SwitchListing, HostLoadsTheSharedLibraryAndCallsTheEntryByName) {
  write_inputs();
  // RTLD_NOW resolves the library's undefined functions at load time, so a missing one shows here
  // and not in the middle of a run. RTLD_LOCAL keeps its symbols out of the global scope.
  void* h = dlopen(TARVO8_SHARED_LIB, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h, nullptr) << dlerror();
  using Entry = void (*)(int32_t*, char*, const int32_t*, const char*, const int32_t*);
  // The lookup works only if the entry is exported under this plain, unmangled name. The function
  // type is not checked by dlsym, so Entry must agree with the real signature.
  auto entry = reinterpret_cast<Entry>(dlsym(h, "T8GROS"));
  ASSERT_NE(entry, nullptr);
  char cini[256];
  // The path is passed with blanks up to the length in l2, not with a terminating zero.
  std::memset(cini, ' ', sizeof cini);
  const std::string path = dir.file("run.ini");
  std::memcpy(cini, path.data(), path.size());
  char meld[4 * 132];
  int32_t ierr = -1;
  const int32_t l1 = 132;
  const int32_t l2 = 256;
  entry(&ierr, meld, &l1, cini, &l2);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(std::string(meld, 132), line132("TARVO-Berechnungsablauf beendet"));
  // A second call through the same handle must report its own result: ierr still holds 0 from the
  // first call, so 13 can come only from this one.
  control = "K 10=2";
  write_inputs();
  entry(&ierr, meld, &l1, cini, &l2);
  EXPECT_EQ(ierr, 13);
  dlclose(h);
}

// Runs the host program and returns its exit status; its standard output goes to `out`.
int run_host(const std::string& args, std::string& out) {
  // The shell splits args into words, so an empty string starts the program without arguments.
  // Error output is merged into out. The child inherits the scratch folder as its working folder,
  // which the relative names in the INI file rely on.
  const std::string cmd = std::string(TARVO8_HOST_EXE) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return -1;
  char buf[512];
  out.clear();
  while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
  // Called after reading to the end, so the program is not cut off while writing. pclose returns a
  // wait status, not the exit code: on Linux exit code 48 arrives as 12288. An end by a signal
  // gives -1.
  const int st = pclose(p);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST_F(SwitchListing, HostProgramExitsWithTheErrorCodeAndPrintsUtf8) {
  write_inputs();
  std::string out;
  EXPECT_EQ(run_host(dir.file("run.ini"), out), 0);
  EXPECT_EQ(out, "TARVO-Berechnungsablauf beendet\nProgrammablauf ohne Fehler\n");

  control = "K 7=3";
  ini["NAME ERGEBNIS UPR"] = "alt.upr";
  // The file is put in place before the run, so that with 7=3 the output named in the INI file
  // already exists and the run ends with code 48.
  files["alt.upr"] = "x\n";
  write_inputs();
  EXPECT_EQ(run_host(dir.file("run.ini"), out), 48);
  // C3 9C is the capital U umlaut in UTF-8. The literal is split because b and e are hexadecimal
  // digits and would otherwise be read as part of the escape.
  EXPECT_NE(out.find(" Die \xC3\x9C" "bernahmedatei existiert bereits!"), std::string::npos) << out;

  EXPECT_EQ(run_host("--help", out), 0);
  EXPECT_NE(out.find("usage: tarvo8 INI"), std::string::npos);
  // A call without arguments ends with 2, unlike --help, which prints the usage and ends with 0.
  EXPECT_EQ(run_host("", out), 2);
}

}  // namespace
}  // namespace tarvo8

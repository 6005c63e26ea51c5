/*
 * Runs the entry points NIPLIS and NIPLIV on small point files written to a scratch directory and
 * compares status codes, host messages, model fields and the printed listing with expected values.
 * The Driver fixture opens the units and makes the call; the listing can be read only afterwards,
 * because listing() closes unit 7. Two tables feed parameterised tests, one for header failures
 * and one for reference systems, while the other tests build their own files. Switches in
 * m->schalt must be set before the call. Expected listings are assembled from start(), echo() and
 * list_line(), so one change of print layout shows up in many tests.
 */
#include "data/point_files.h"

#include <gtest/gtest.h>

#include <random>
#include <ostream>
#include <string>
#include <vector>

#include "data/point_file_fixture.h"
#include "outside/coordinates.h"

namespace tarvo8 {
namespace {

using testing_support::append;
using testing_support::column_header;
using testing_support::header;
using testing_support::kRule123;
using testing_support::Lines;
using testing_support::list_line;
using testing_support::marked;
using testing_support::PRec;
using testing_support::rtrimmed;

// Umlauts are single bytes such as \xC4. A hex escape swallows every hex digit behind it, so a
// literal must be split where one follows: unsplit, the \xDC before BERLESEN would read on through
// B and E.
const std::string kTitleA = "2. ABSCHNITT: A) LESEN DER VORLAUFDATENS\xC4TZE";
const std::string kPrimLabel = "     PRIM\xC4RPUNKTDATEI:";
const std::string kSekLabel = "     SEKUND\xC4RPUNKTDATEI:";
// The failure texts keep their leading carriage-control blank, because the host messages carry it.
// The listing shows them one character shorter, which printed() allows for.
const std::string kPrimEmpty = " **** DIE PRIM\xC4RPUNKTDATEI IST LEER BZW. UNVOLLST\xC4NDIG. ****";
const std::string kSekEmpty = " **** DIE SEKUND\xC4RPUNKTDATEI IST LEER BZW. UNVOLLST\xC4NDIG. ****";
const std::string kPrimVersion = " **** DIE PRIM\xC4RPUNKTDATEI ENTSPRICHT NICHTDER TARVO-VERSION. ****";
const std::string kSekVersion = " **** DIE SEKUND\xC4RPUNKTDATEI ENTSPRICHT NICHTDER TARVO-VERSION. ****";
const std::string kConverter = "      GEGEBENENFALLS UMSETZER STARTEN";
const std::string kPrimKeywords = " **** FORMELLER FEHLER IN DEN SCHL\xDC" "SSELWORTEN DER PRIM\xC4RPUNKTDATEI. ****";
const std::string kSekKeywords = " **** FORMELLER FEHLER IN DEN SCHL\xDC" "SSELWORTEN DER SEKUND\xC4RPUNKTDATEI. ****";
// Filler put into the message slots before a call; a slot that still holds it afterwards was not
// written.
const std::string kKeep = "UNVERAENDERT";

// A message line as the host gets it: 132 bytes.
std::string line132(const std::string& s) {
  // The cut comes first, then the blank fill, so any length gives exactly 132 bytes. An empty text
  // gives 132 blanks, which is how a slot without a message is checked.
  std::string out = s.substr(0, 132);
  out.resize(132, ' ');
  return out;
}

// The listing form of a text whose first character is its carriage-control blank.
std::string printed(const std::string& s) { return s.substr(1); }

// "      k. SATZ:  " and the record, as printed.
std::string echo(int k, const std::string& rec) {
  // Cut at column 114 like a point record. Trimming runs over the whole line, so a blank record
  // leaves just the number and "SATZ:". The five blanks in front suit one-digit record numbers,
  // which is enough for header records 1 to 4.
  std::string r = rec.substr(0, 114);
  return rtrimmed("     " + std::to_string(k) + ". SATZ:  " + r);
}

// Adds the host messages and one call helper per entry point to the shared fixture. Each test gets
// a fresh object, so no model content or open unit is carried from test to test.
class Driver : public testing_support::PointFileTest {
 protected:
  Driver() {
    // Blank slots at the start let a test tell a successful call from one that left a message.
    for (int i = 1; i <= 4; ++i) cmeld(i).blank();
  }

  // A null secondary leaves unit 14 closed, while a pointer to an empty string opens an empty
  // file. The two are different inputs, although the driver is expected to answer both with the
  // same code.
  int32_t niplis(const std::string* primary, const std::string* secondary = nullptr) {
    open_files(primary, secondary);
    // Starts at a value no test expects, so a call that never sets its status is noticed.
    int32_t ierr = -1;
    NIPLIS(ierr, cmeld, 14, m->pts, m->ap, m->zaehl, m->schalt, m->bezsys, m->label, m->fehlw, m->pkopf, m->hform,
           m->kapaz, m->pbaum, lst);
    return ierr;
  }

  // Checks the headers alone and needs no points. Its status has its own scale: wrong keywords in
  // the secondary header give 6 here and 65 from niplis.
  int32_t nipliv(const std::string& primary, const std::string* secondary = nullptr) {
    open_files(&primary, secondary);
    int32_t st = -1;
    NIPLIV(16, 14, st, cmeld, m->schalt, m->bezsys, m->label, m->pkopf, lst);
    return st;
  }

  // Page head, section block and the primary label.
  Lines start() const {
    // Four lines of page head and five more make nine, so the echo of the first header record is
    // at index 9 of the listing when no message precedes it. Several tests rely on that index.
    Lines l = head(1);
    append(l, {"", kTitleA, kRule123, "", kPrimLabel});
    return l;
  }

  Cmeld cmeld;
};

// ---- codes 60 to 65 ----

struct FailureCase {
  // Becomes the test name, and also selects the one row whose text holds zero bytes.
  const char* name;
  const char* primary;    // nullptr: the unit is not open
  const char* secondary;  // nullptr: the unit is not open
  // Goes to LOP(20): with 1 the secondary header is read as well, with 0 unit 14 is not needed.
  int32_t lop20;
  int32_t ierr;
  std::string meld1, meld2;  // kKeep: left as it was
  Lines tail;                // the listing after the primary label
};

// Failures name the case, not its bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// Both must be defined above the table: its rows store c_str() pointers into kSound, and objects
// in one source file are initialised from top to bottom.
const std::string kSound = header();
const std::string kSoundUtm = header("LAGE ETRS89", "H\xD6HE DHHN2016", "SCHWERE DHSN96");

// Even codes belong to the primary file, odd ones to the secondary: 60/61 for fewer than four
// header records, 62/63 for a wrong first record, 64/65 for wrong keywords in records 2 to 4. If
// both files fail, the secondary decides the code and message 1, but message 2 stays from the
// primary. BothFailSecondaryWins therefore expects 61 and the empty-file text together with the
// converter hint, which only the primary's wrong first record can have left.
const FailureCase kFailures[] = {
    {"PrimaryEmpty", "", nullptr, 0, 60, kPrimEmpty, kKeep, {printed(kPrimEmpty)}},
    {"PrimaryEndsInsideHeader", "TARVO-Punktdateiformat 20080901\nLAGE DHDN90\nH\xD6HE DHHN12", nullptr, 0, 60,
     kPrimEmpty, kKeep, {printed(kPrimEmpty)}},
    {"PrimaryDateDiffers", "TARVO-Punktdateiformat 20080902\nLAGE\nH\xD6HE\nSCHWERE\n", nullptr, 0, 62,
     kPrimVersion, kConverter,
     {printed(kPrimVersion), printed(kConverter), echo(1, "TARVO-Punktdateiformat 20080902")}},
    {"PrimaryKeywordInColumnTwo", " TARVO-Punktdateiformat 20080901\nLAGE\nH\xD6HE\nSCHWERE\n", nullptr, 0, 62,
     kPrimVersion, kConverter,
     {printed(kPrimVersion), printed(kConverter), echo(1, " TARVO-Punktdateiformat 20080901")}},
    {"PrimaryHeightKeywordInUtf8", "TARVO-Punktdateiformat 20080901\nLAGE\nH\xC3\x96HE\nSCHWERE\n", nullptr, 0, 64,
     kPrimKeywords, kKeep,
     {echo(1, "TARVO-Punktdateiformat 20080901"), printed(kPrimKeywords), echo(2, "LAGE"),
      echo(3, "H\xC3\x96HE"), echo(4, "SCHWERE")}},
    {"PrimaryLowerCaseLage", "TARVO-Punktdateiformat 20080901\nLage DHDN90\nH\xD6HE\nSCHWERE\n", nullptr, 0, 64,
     kPrimKeywords, kKeep,
     {echo(1, "TARVO-Punktdateiformat 20080901"), printed(kPrimKeywords), echo(2, "Lage DHDN90"),
      echo(3, "H\xD6HE"), echo(4, "SCHWERE")}},
    {"PrimaryGravityKeywordShort", "TARVO-Punktdateiformat 20080901\nLAGE\nH\xD6HE\nSCHWER DHSN82\n", nullptr, 0,
     64, kPrimKeywords, kKeep,
     {echo(1, "TARVO-Punktdateiformat 20080901"), printed(kPrimKeywords), echo(2, "LAGE"), echo(3, "H\xD6HE"),
      echo(4, "SCHWER DHSN82")}},
    {"SecondaryEmpty", kSound.c_str(), "", 1, 61, kSekEmpty, kKeep, {}},
    {"SecondaryNotOpen", kSound.c_str(), nullptr, 1, 61, kSekEmpty, kKeep, {}},
    {"SecondaryKeyword", kSound.c_str(), "TARVO-PUNKTDATEIFORMAT 2008090\nLAGE\nH\xD6HE\nSCHWERE\n", 1, 63,
     kSekVersion, kConverter, {}},
    {"SecondaryHeader", kSound.c_str(), "TARVO-PUNKTDATEIFORMAT 20080901\nLAGE\nHOEHE\nSCHWERE\n", 1, 65,
     kSekKeywords, kKeep, {}},
    {"BothFailSecondaryWins", "TARVO 2008\nLAGE\nH\xD6HE\nSCHWERE\n", "", 1, 61, kSekEmpty, kConverter, {}},
    {"PrimaryFailsSecondarySound", "TARVO-Punktdateiformat 20080901\nLAGE\nHOHE\nSCHWERE\n", kSound.c_str(), 1, 64,
     kPrimKeywords, kKeep, {}},
    {"BinaryZeros", "\0\0\0\n\0\0\0\n\0\0\0\n\0\0\0\n", nullptr, 0, 62, kPrimVersion, kConverter, {}},
};

// Joins the fixture with a table row; GetParam() returns the row of the current run.
class Failures : public Driver, public ::testing::WithParamInterface<FailureCase> {};

// Checks a row's code, its messages and the absence of any record reading, and compares the
// listing where the row gives one.
TEST_P(Failures, CodeMessagesAndListing) {
  const FailureCase& c = GetParam();
  // All four slots are filled so that untouched ones can be recognised. Slot 1 is then blanked
  // again, as every row expects a message there.
  for (int i = 1; i <= 4; ++i) cmeld(i).assign(kKeep);
  cmeld(1).blank();
  m->schalt.LOP(20) = c.lop20;
  // One point must exist, or there would be nothing to show that no record reached the model.
  const int32_t K = add_point(100001);
  // The case's texts may hold zero bytes: the binary case spells out its length.
  const std::string prim = std::string(c.name) == "BinaryZeros" ? std::string(c.primary, 16)
                                                                  : std::string(c.primary);
  // Null and empty both become an empty string here, so the next statement looks at the pointer
  // again to decide whether a file is written at all.
  const std::string sek = c.secondary != nullptr ? std::string(c.secondary) : std::string();
  const int32_t ierr = niplis(&prim, c.secondary != nullptr ? &sek : nullptr);
  EXPECT_EQ(ierr, c.ierr);
  EXPECT_EQ(cmeld(1).view(), line132(c.meld1));
  EXPECT_EQ(cmeld(2).view(), line132(c.meld2));
  EXPECT_EQ(cmeld(3).view(), line132(kKeep));
  EXPECT_EQ(cmeld(4).view(), line132(kKeep));
  // No point record is read after a failed header check.
  EXPECT_EQ(m->schalt.NPSATZ(3), 0);
  // The five asterisks are the driver's preset, so the presets ran and no record replaced the
  // name.
  EXPECT_EQ(m->pts.CNAM(K), "*****");
  // Rows with an empty tail leave the listing unchecked; an empty tail does not mean that nothing
  // is printed.
  if (!c.tail.empty()) {
    Lines want = start();
    append(want, c.tail);
    EXPECT_EQ(listing(), want);
  }
}

// GoogleTest appends the row name to the test name, so names must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, Failures, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Driver, SecondaryFailureListing) {
  m->schalt.LOP(20) = 1;
  const std::string sek = "TARVO-Punktdateiformat 20080901\nLAGE\nHOHE\nSCHWERE X\n";
  const std::string prim = kSound;
  // The primary is sound, so all four of its records are echoed before the secondary block begins.
  // In that block the keyword message stands after record 1 and before the echoes of records 2 to
  // 4.
  EXPECT_EQ(nipliv(prim, &sek), 6);
  Lines want = start();
  append(want, {echo(1, "TARVO-Punktdateiformat 20080901"), echo(2, "LAGE DHDN90"), echo(3, "H\xD6HE DHHN12"),
                echo(4, "SCHWERE DHSN82"), "", kSekLabel, echo(1, "TARVO-Punktdateiformat 20080901"),
                printed(kSekKeywords), echo(2, "LAGE"), echo(3, "HOHE"), echo(4, "SCHWERE X")});
  EXPECT_EQ(listing(), want);
}

TEST_F(Driver, KeywordInAnyLetterCaseWithTrailingText) {
  const std::string prim = "tArVo-pUnKtDaTeIfOrMaT 20080901 ERSTELLT 2024\nLAGE\nH\xD6HE\nSCHWERE\n";
  EXPECT_EQ(nipliv(prim), 0);
  const Lines out = listing();
  // Fatal on purpose of the index below: a shorter listing must stop the test before out[9] is
  // read.
  ASSERT_GT(out.size(), 9u);
  EXPECT_EQ(out[9], echo(1, "tArVo-pUnKtDaTeIfOrMaT 20080901 ERSTELLT 2024"));  // as written
  // The keyword is compared without regard to case, yet the stored record keeps its spelling and
  // the text behind the date.
  EXPECT_EQ(m->pkopf.ZI11, "tArVo-pUnKtDaTeIfOrMaT 20080901 ERSTELLT 2024");
  EXPECT_EQ(m->pkopf.ZI13, "H\xD6HE");
}

TEST_F(Driver, HeaderLinesAreCutAtColumn114) {
  // The keyword and date take 31 columns, so 83 of the 65000 x remain in the 114 stored. The rest
  // of the line has to be skipped: if it were taken as further records, ZI14 would not hold the
  // gravity line.
  const std::string longline = "TARVO-Punktdateiformat 20080901" + std::string(65000, 'x');
  const std::string prim = longline + "\nLAGE DHDN90\nH\xD6HE DHHN12\nSCHWERE DHSN82\n";
  EXPECT_EQ(niplis(&prim), 0);
  EXPECT_EQ(m->pkopf.ZI11.view(), longline.substr(0, 114));
  EXPECT_EQ(m->pkopf.ZI14, "SCHWERE DHSN82");
}

TEST_F(Driver, RandomBytesHeader) {
  // The fixed seed keeps the input the same from run to run with a given standard library.
  std::mt19937 gen(1757);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string prim;
  // A line feed at every 97th byte guarantees well over four records, so the file counts as
  // complete and the expected code is 62 and not 60. Random line feeds can only add records.
  for (int i = 0; i < 4000; ++i) prim += i % 97 == 96 ? '\n' : static_cast<char>(byte(gen));
  const int32_t ierr = niplis(&prim);
  EXPECT_EQ(ierr, 62);
}

// ---- reference systems ----

struct SystemCase {
  const char* name;
  std::string lage, hoehe, schwere;
  // Values for LOP(40) and LOP(3). The warnings in the table tie LOP(40) to a height system: 0 to
  // DHHN12, 1 to DHHN85, 2 to DHHN92 and 4 to DHHN2016. With 3 the warnings refer to LOP(3) or the
  // wanted reduction instead.
  int32_t s40, s3;
  // Position is 1 for DHDN90, 2 for ETRS89, otherwise 0; gravity is 1 for DHSN82, 2 for DHSN96,
  // otherwise 0. The height code follows LOP(40) and not the name: DHHN12 with LOP(40) = 2 gives
  // 3. It is 0 for a blank or unrecognised name and for LOP(40) = 3.
  int32_t ilsys, ihsys, issys;
  // The column labels follow the position code: RECHTS and HOCH for 1, EAST and NORTH for 2 and
  // also for 0. The height label is NHN in the rows with LOP(3) = 2 and NN in those with 0 or 1.
  const char* rw;
  const char* hw;
  const char* ho;
  Lines warn_pos, warn_height, warn_grav;  // printed lines before each echo
};

// Failures name the case, not its bytes.
void PrintTo(const SystemCase& c, std::ostream* os) { *os << c.name; }

// This text and the next stop before the system name; each row appends the name, padded to eight
// columns, and the closing asterisks.
const std::string L40 = "**** WARNUNG. LAGEBEZUGSSYSTEM KORRESPONDIERT NICHT MIT STEUERPARAMETER 40: ";
const std::string H40 = "**** WARNUNG. HOEHENBEZUGSSYSTEM KORRESPONDIERT NICHT MIT STEUERPARAMETER 40: ";
const std::string H3 = "**** WARNUNG. HOEHENBEZUGSSYSTEM KORRESPONDIERT NICHT MIT STEUERPARAMETER 3 ****";
const std::string HUnknown = "**** WARNUNG. HOEHENBEZUGSSYSTEM NICHT BEKANNT ****";
const std::string SUnknown = "**** WARNUNG. SCHWEREBEZUGSSYSTEM NICHT BEKANNT ****";
const std::string NormalTried = "     NORMALHOEHENREDUKTION WIRD VERSUCHT";
const std::string OrthoTried = "     NORMALORTHOMETRISCHE REDUKTION WIRD VERSUCHT";

// Names count only in their exact columns and in capitals: a second blank before DHDN90, or
// dhdn90, gives code 0. The separator in front of the name and text behind it do not matter. None
// of these cases is a failure; each ends with status 0 and at most warnings.
const SystemCase kSystems[] = {
    {"GaussKruegerNnStatus100", "LAGE DHDN90", "H\xD6HE DHHN12", "SCHWERE DHSN82", 0, 1, 1, 1, 1, "RECHTS", "  HOCH",
     "    NN", {}, {}, {}},
    {"GaussKruegerNnStatus160", "LAGE DHDN90", "H\xD6HE DHHN12", "SCHWERE DHSN82", 2, 2, 1, 3, 1, "RECHTS", "  HOCH",
     "   NHN", {L40 + "DHHN92   ****"}, {H40 + "DHHN92   WIRD VERSUCHT ****"}, {}},
    {"Etrs2016BlankGravity170", "LAGE ETRS89", "H\xD6HE DHHN2016", "SCHWERE", 4, 2, 2, 4, 0, "  EAST", " NORTH",
     "   NHN", {}, {}, {"**** WARNUNG. SCHWEREBEZUGSSYSTEM KORRESPONDIERT NICHT MIT STEUERPARAMETER 40 ****",
                       NormalTried}},
    {"UnknownGravityStatus160", "LAGE ETRS89", "H\xD6HE DHHN92", "SCHWERE XYZ", 2, 2, 2, 3, 0, "  EAST", " NORTH",
     "   NHN", {}, {}, {SUnknown, NormalTried}},
    {"UnknownGravityStatus100", "LAGE DHDN90", "H\xD6HE DHHN12", "SCHWERE XYZ", 0, 1, 1, 1, 0, "RECHTS", "  HOCH",
     "    NN", {}, {}, {SUnknown}},
    {"HeightNameDhhn20Other", "LAGE DHDN90", "H\xD6HE DHHN20XY", "SCHWERE DHSN82", 0, 1, 1, 0, 1, "RECHTS",
     "  HOCH", "    NN", {}, {HUnknown, "   DHHN12   WIRD VERSUCHT ****"}, {}},
    {"PositionNameOneColumnRight", "LAGE  DHDN90", "H\xD6HE DHHN12", "SCHWERE DHSN82", 0, 1, 0, 1, 1, "  EAST",
     " NORTH", "    NN", {"**** WARNUNG. LAGEBEZUGSSYSTEM NICHT BEKANNT ****"}, {}, {}},
    {"PositionNameLowerCase", "LAGE dhdn90", "H\xD6HE DHHN12", "SCHWERE DHSN82", 0, 1, 0, 1, 1, "  EAST", " NORTH",
     "    NN", {"**** WARNUNG. LAGEBEZUGSSYSTEM NICHT BEKANNT ****"}, {}, {}},
    {"OwnStatusNormalHeights", "LAGE DHDN90", "H\xD6HE DHHN12", "SCHWERE DHSN82", 3, 2, 1, 0, 1, "RECHTS", "  HOCH",
     "   NHN", {"**** WARNUNG. LAGEBEZUGSSYSTEM KORRESPONDIERT NICHT MIT GEWUENSCHTER NORMALHOEHENREDUKTION ****"},
     {H3, NormalTried}, {}},
    {"OwnStatusNormalOrthometric", "LAGE ETRS89", "H\xD6HE DHHN92", "SCHWERE", 3, 1, 2, 0, 0, "  EAST", " NORTH",
     "    NN",
     {"**** WARNUNG. LAGEBEZUGSSYSTEM KORRESPONDIERT NICHT MIT GEWUENSCHTER NORMALORTHOMETRISCHER REDUKTION ****"},
     {H3, OrthoTried}, {}},
    {"OwnStatusWithoutReduction", "LAGE ETRS89", "H\xD6HE DHHN2016", "SCHWERE", 3, 0, 2, 0, 0, "  EAST", " NORTH",
     "    NN", {}, {H3, OrthoTried}, {}},
    {"BlankHeightStatus140", "LAGE DHDN90", "H\xD6HE", "SCHWERE DHSN82", 1, 1, 1, 0, 1, "RECHTS", "  HOCH",
     "    NN", {}, {H40 + "DHHN85   WIRD VERSUCHT ****"}, {}},
    {"UnknownHeightOwnStatus", "LAGE DHDN90", "H\xD6HE XX", "SCHWERE DHSN96", 3, 0, 1, 0, 2, "RECHTS", "  HOCH",
     "    NN", {}, {HUnknown, OrthoTried}, {}},
    {"UnknownHeightOwnNormalHeights", "LAGE ETRS89", "H\xD6HE XX", "SCHWERE", 3, 2, 2, 0, 0, "  EAST", " NORTH",
     "   NHN", {}, {HUnknown, NormalTried},
     {"**** WARNUNG. SCHWEREBEZUGSSYSTEM KORRESPONDIERT NICHT MIT STEUERPARAMETER 3 ****", NormalTried}},
    {"BlankPositionStatus170", "LAGE", "H\xD6HE DHHN2016", "SCHWERE DHSN96", 4, 2, 0, 4, 2, "  EAST", " NORTH",
     "   NHN", {L40 + "DHHN2016 ****"}, {}, {}},
    {"Dhhn85WithStatus170", "LAGE ETRS89", "H\xD6HE DHHN85", "SCHWERE DHSN82", 4, 2, 2, 4, 1, "  EAST", " NORTH",
     "   NHN", {}, {H40 + "DHHN2016 WIRD VERSUCHT ****"}, {}},
    {"Dhhn92WithStatus100", "LAGE ETRS89", "H\xD6HE DHHN92", "SCHWERE DHSN82", 0, 1, 2, 1, 1, "  EAST", " NORTH",
     "    NN", {L40 + "DHHN12   ****"}, {H40 + "DHHN12   ****"}, {}},
    {"UnknownHeightStatus140", "LAGE DHDN90", "H\xD6HE NN", "SCHWERE DHSN82", 1, 1, 1, 0, 1, "RECHTS", "  HOCH",
     "    NN", {}, {HUnknown, "   DHHN85   WIRD VERSUCHT ****"}, {}},
    {"TextBehindNamesIgnored", "LAGE DHDN90 GK", "H\xD6HE DHHN12/NN", "SCHWERE DHSN82 ALT", 0, 1, 1, 1, 1, "RECHTS",
     "  HOCH", "    NN", {}, {}, {}},
    {"ColumnFiveNotExamined", "LAGE;DHDN90", "H\xD6HE;DHHN12", "SCHWERE;DHSN82", 0, 1, 1, 1, 1, "RECHTS", "  HOCH",
     "    NN", {}, {}, {}},
};

class Systems : public Driver, public ::testing::WithParamInterface<SystemCase> {};

TEST_P(Systems, CodesLabelsAndWarnings) {
  const SystemCase& c = GetParam();
  m->schalt.LOP(40) = c.s40;
  m->schalt.LOP(3) = c.s3;
  EXPECT_EQ(nipliv(header(c.lage, c.hoehe, c.schwere)), 0);
  EXPECT_EQ(m->bezsys.ILSYS, c.ilsys);
  EXPECT_EQ(m->bezsys.IHSYS, c.ihsys);
  EXPECT_EQ(m->bezsys.ISSYS, c.issys);
  EXPECT_EQ(m->label.Z6RW, c.rw);
  EXPECT_EQ(m->label.Z6HW, c.hw);
  // Compared through view() so that the leading blanks, which right-align the label in six
  // characters, are checked too.
  EXPECT_EQ(m->label.Z6HO.view(), std::string(c.ho));
  // Each warning group goes in front of the record it concerns, so the order of these steps is the
  // order on paper.
  Lines want = start();
  want.push_back(echo(1, "TARVO-Punktdateiformat 20080901"));
  append(want, c.warn_pos);
  want.push_back(echo(2, c.lage));
  append(want, c.warn_height);
  want.push_back(echo(3, c.hoehe));
  append(want, c.warn_grav);
  want.push_back(echo(4, c.schwere));
  EXPECT_EQ(listing(), want);
  // Warnings appear in the listing only; the host message stays blank.
  EXPECT_EQ(cmeld(1).view(), line132(""));
}

INSTANTIATE_TEST_SUITE_P(Table, Systems, ::testing::ValuesIn(kSystems),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Driver, WarningsKeepTheirRoomOnThePage) {
  // Eight lines of room are left after the primary label: the two-line warnings and the
  // three-line gravity warning with their echoes take 1 + 2 + 2 + 3 = 8: no page break.
  m->seikon.LPAGEV = 4 + 4 + 3 + 1 + 8;
  m->schalt.LOP(40) = 2;
  EXPECT_EQ(nipliv(header("LAGE DHDN90", "H\xD6HE DHHN12", "SCHWERE XYZ")), 0);
  // Page 1 with no line left means the block fits exactly. One more line, or a warning counted too
  // long, would start page 2.
  EXPECT_EQ(m->seikon.NSEITE, 1);
  EXPECT_EQ(m->seikon.LREST, 0);
}

// The header check also sets state that GKOGEG uses later, so the same easting is accepted (0) or
// refused (1) depending on the last position record read.
TEST_F(Driver, CoordinateSystemFollowsThePositionRecord) {
  double B = 0, L = 0;
  int32_t ist = -1;
  const int32_t one = 1;
  const double gk = 3500000.0, utm = 32500000.0, x = 5800000.0;
  // The strip of a Gauss-Krueger easting is no UTM zone, and the zone number no strip.
  EXPECT_EQ(nipliv(header("LAGE DHDN90")), 0);
  GKOGEG(one, gk, x, B, L, ist);
  EXPECT_EQ(ist, 0);
  GKOGEG(one, utm, x, B, L, ist);
  EXPECT_EQ(ist, 1);
  // Unit 16 is released so that the next call can open the rewritten file from its first record.
  units.close(16);
  EXPECT_EQ(nipliv(header("LAGE ETRS89")), 0);
  GKOGEG(one, utm, x, B, L, ist);
  EXPECT_EQ(ist, 0);
  GKOGEG(one, gk, x, B, L, ist);
  EXPECT_EQ(ist, 1);
  units.close(16);
  // Puts the state back to the strips first. Without this call the last check could pass merely on
  // what ETRS89 left behind.
  EXPECT_EQ(nipliv(header("LAGE DHDN90")), 0);
  units.close(16);
  EXPECT_EQ(nipliv(header("LAGE GAUSS")), 0);  // unrecognised: the UTM zones
  GKOGEG(one, utm, x, B, L, ist);
  EXPECT_EQ(ist, 0);
}

// ---- the secondary header ----

TEST_F(Driver, SecondaryWithTheSameSystems) {
  m->schalt.LOP(20) = 1;
  // Differs from the primary in keyword case, in the separator at column 5 and in text behind the
  // height name; none of these may raise the warning.
  const std::string sek = "TARVO-PUNKTDATEIFORMAT 20080901\nLAGE;DHDN90\nH\xD6HE DHHN12 (NN)\nSCHWERE DHSN82\n";
  EXPECT_EQ(nipliv(kSound, &sek), 0);
  Lines want = start();
  append(want, {echo(1, "TARVO-Punktdateiformat 20080901"), echo(2, "LAGE DHDN90"), echo(3, "H\xD6HE DHHN12"),
                echo(4, "SCHWERE DHSN82"), "", kSekLabel, echo(1, "TARVO-PUNKTDATEIFORMAT 20080901"),
                echo(2, "LAGE;DHDN90"), echo(3, "H\xD6HE DHHN12 (NN)"), echo(4, "SCHWERE DHSN82")});
  EXPECT_EQ(listing(), want);
}

TEST_F(Driver, SecondaryWithOtherSystemsWarnsAndThePrimaryHolds) {
  m->schalt.LOP(20) = 1;
  m->schalt.LOP(40) = 4;
  const std::string sek = header("LAGE DHDN90", "H\xD6HE DHHN92", "SCHWERE DHSN82");
  EXPECT_EQ(nipliv(kSoundUtm, &sek), 0);
  // The codes, labels and stored header all come from the primary: 2, 4, 2, where the secondary's
  // own names would give position 1 and gravity 1.
  EXPECT_EQ(m->bezsys.ILSYS, 2);
  EXPECT_EQ(m->bezsys.IHSYS, 4);
  EXPECT_EQ(m->bezsys.ISSYS, 2);
  EXPECT_EQ(m->label.Z6RW, "  EAST");
  EXPECT_EQ(m->pkopf.ZI12, "LAGE ETRS89");
  // All three systems differ, but one warning is printed, between the echoes of records 1 and 2.
  Lines want = start();
  append(want, {echo(1, "TARVO-Punktdateiformat 20080901"), echo(2, "LAGE ETRS89"), echo(3, "H\xD6HE DHHN2016"),
                echo(4, "SCHWERE DHSN96"), "", kSekLabel, echo(1, "TARVO-Punktdateiformat 20080901"),
                "**** WARNUNG. BEZUGSSYSTEMANGABEN IN PRIM\xC4R- UND SEKUND\xC4RPUNKTDATEI NICHT \xDC"
                "BEREINSTIMMEND ****      PRIM\xC4RPUNKTDATEI WIRD VERWENDET",
                echo(2, "LAGE DHDN90"), echo(3, "H\xD6HE DHHN92"), echo(4, "SCHWERE DHSN82")});
  EXPECT_EQ(listing(), want);
}

TEST_F(Driver, SecondaryComparesHeightColumnsSixToElevenOnly) {
  // "DHHN2016" against "DHHN20XY": the columns compared agree, so no warning.
  m->schalt.LOP(20) = 1;
  m->schalt.LOP(40) = 4;
  // The comparison is narrower than recognition: as a primary height name, DHHN20XY is reported as
  // unknown.
  const std::string sek = header("LAGE ETRS89", "H\xD6HE DHHN20XY", "SCHWERE DHSN96");
  EXPECT_EQ(nipliv(kSoundUtm, &sek), 0);
  const Lines out = listing();
  // Nine lines of start, four primary echoes, a blank line with the label, four secondary echoes.
  // A warning would make it 20 lines and push the second echo from index 16 to 17.
  ASSERT_EQ(out.size(), 9u + 4u + 2u + 4u);
  EXPECT_EQ(out[16], echo(2, "LAGE ETRS89"));
}

TEST_F(Driver, SwitchTwentyZeroIgnoresTheSecondary) {
  m->schalt.LOP(20) = 0;
  EXPECT_EQ(nipliv(kSound), 0);  // unit 14 is not even open
  Lines want = start();
  append(want, {echo(1, "TARVO-Punktdateiformat 20080901"), echo(2, "LAGE DHDN90"), echo(3, "H\xD6HE DHHN12"),
                echo(4, "SCHWERE DHSN82")});
  EXPECT_EQ(listing(), want);
}

// ---- the driver ----

TEST_F(Driver, PresetsEveryPointBeforeReading) {
  add_point(100001);
  const int32_t K = add_point(100002);
  auto& p = m->pts;
  // 77 differs from every preset, so a field the driver forgets is found, and so is a loop that
  // runs one point too far.
  for (int32_t k = 1; k <= 3; ++k) {  // point 3 does not exist and keeps its values
    p.IPST(k) = p.IHST(k) = p.JANN(k) = p.LPAP(k) = p.IPGA(k) = p.IPGS(k) = 77;
    p.HPOE(k) = p.HPON(k) = p.YPKO(k) = p.XPKO(k) = p.SW(k) = p.SPII(k) = 77.0;
    p.CMARK(k).assign("XY");
    p.CNAM(k).assign("ALT");
    p.ZPLS(k).assign("ALT");
    p.ZPHS(k).assign("ALT");
    p.ZPSS(k).assign("ALT");
  }
  m->fehlw.HMISS = m->fehlw.KMISS = m->fehlw.SMISS = 0.0;
  m->zaehl.NAP = 9;
  m->schalt.NPSATZ(1) = 2;
  // Only entry 1, the number of points, may survive the call; the other three are counters that
  // must restart at zero.
  m->schalt.NPSATZ(2) = m->schalt.NPSATZ(3) = m->schalt.NPSATZ(4) = 5;
  // An empty primary ends the run with 60 right after the presets, so no record can overwrite them
  // before the checks.
  const std::string empty;
  EXPECT_EQ(niplis(&empty), 60);
  // Exact comparison of doubles works here because the marks are stored constants, not calculated
  // values.
  EXPECT_EQ(m->fehlw.HMISS, -999999.999);
  EXPECT_EQ(m->fehlw.KMISS, -999999999.999);
  EXPECT_EQ(m->fehlw.SMISS, -9999999.999);
  EXPECT_EQ(m->zaehl.NAP, 0);
  EXPECT_EQ(m->schalt.NPSATZ(1), 2);
  EXPECT_EQ(m->schalt.NPSATZ(2) + m->schalt.NPSATZ(3) + m->schalt.NPSATZ(4), 0);
  for (int32_t k : {1, K}) {
    EXPECT_EQ(p.IPST(k), -9);
    EXPECT_EQ(p.IHST(k), -9);
    EXPECT_EQ(p.HPOE(k), -999999.999);
    EXPECT_EQ(p.HPON(k), -999999.999);
    EXPECT_EQ(p.JANN(k), -99999);
    EXPECT_EQ(p.LPAP(k), -99);
    EXPECT_EQ(p.CMARK(k), "**");
    // view() shows the blank fill as well: five asterisks and 25 blanks make the 30 characters of
    // the name field.
    EXPECT_EQ(p.CNAM(k).view(), std::string("*****") + std::string(25, ' '));
    EXPECT_EQ(p.YPKO(k), -999999999.999);
    EXPECT_EQ(p.XPKO(k), -999999999.999);
    EXPECT_EQ(p.SW(k), -9999999.999);
    EXPECT_EQ(p.ZPLS(k), "");
    EXPECT_EQ(p.ZPHS(k), "");
    EXPECT_EQ(p.ZPSS(k), "");
    EXPECT_EQ(p.SPII(k), -99.0);
    EXPECT_EQ(p.IPGA(k), -99);
    EXPECT_EQ(p.IPGS(k), -9999);
  }
  EXPECT_EQ(p.IPST(3), 77);
  EXPECT_EQ(p.CNAM(3), "ALT");
}

TEST_F(Driver, SmallNetworkListingLineByLine) {
  // Points are created out of order, so storage index and ascending order differ: 200005 is stored
  // first but listed third.
  const int32_t k200005 = add_point(200005, 1);
  const int32_t k100001 = add_point(100001, 2);
  const int32_t k100002 = add_point(100002, 3);
  PRec r1;
  r1.AP = " 3";
  PRec r2;
  r2.id = "    1    2";
  r2.P = "3";
  PRec r3;
  r3.id = "    9    9";
  PRec behind;
  behind.id = "    2    5";
  // Records count from the header on, so the comment is 5, r1 is 6 and r2 is 7, the number in its
  // error line. The line with -99 ends the reading; the record behind it is ignored, which leaves
  // 200005 without data.
  const std::string prim = header() + "* KOMMENTAR\n" + r1.str() + "\n" + r2.str() + "\n" + r3.str() +
                           "\n       -99\n" + behind.str() + "\n";
  EXPECT_EQ(niplis(&prim), 0);

  PRec blank2;
  // The completeness list prints the number as one value, 100002, where the input had 1 and 2 in
  // two halves. The emptied fields leave only the separators.
  blank2.id = "    100002";
  blank2.P = blank2.A = blank2.H = blank2.HST = blank2.year = blank2.VM = blank2.name = "";
  blank2.E = blank2.N = blank2.LST = blank2.G = blank2.SST = "";
  PRec blank5 = blank2;
  blank5.id = "    200005";
  const std::string noinfo = "**** ZUM PUNKT WURDEN KEINE INFORMATIONEN VORGEGEBEN: HOEHENNEUPUNKT. ****";

  // Of the records, only r1 is evaluated. r2 is refused for its P, marked in column 11 just before
  // the field, and r3 names a point that the network does not have. Hence the count of 1, and
  // points 100002 and 200005 are reported without information.
  Lines want = head(1);
  append(want, {"", kTitleA, kRule123, "", kPrimLabel, "     1. SATZ:  TARVO-Punktdateiformat 20080901",
                "     2. SATZ:  LAGE DHDN90", "     3. SATZ:  H\xD6HE DHHN12", "     4. SATZ:  SCHWERE DHSN82",
                // section 2 B
                "", "2. ABSCHNITT: B) LESEN PRIM\xC4RPUNKTDATEI", "",
                "  SATZ          PKZ P AP A   NN-H\xD6HE HST JAHR VM NAME                             RECHTS      "
                "  HOCH     LST    SCHWERE SST",
                kRule123, "", "**** INHALTLICHER FEHLER IN DATENSATZ. ****", list_line(7, marked(r2.str(), {11})),
                "**** PUNKT      900009 TRITT IN STRECKENDATEI NICHT AUF, \xDC" "BERLESEN ****", "",
                "++++     1 PUNKTDATENS\xC4TZE AUSGEWERTET ++++"});
  // section 2 D on a new page
  append(want, head(2));
  append(want, {"", "2. ABSCHNITT: D) VOLLST\xC4NDIGKEITSPR\xDC" "FUNG", "", column_header("  LFNR", true),
                kRule123, "", noinfo, list_line(2, blank2.str()), noinfo, list_line(3, blank5.str())});
  const Lines out = listing();
  EXPECT_EQ(out, want);

  // Each label of the column header stands over its field of the echo.
  ASSERT_GT(out.size(), 20u);
  // Index 16 is the column header and 20 the marked echo of r2. Both lines have nine characters
  // before column 1 of the record, so P in column 12 is at index 20.
  const std::string& cols = out[16];
  const std::string& rec = out[20];
  EXPECT_EQ(rec[cols.find("PKZ P") + 4], '3');       // P, column 12
  EXPECT_EQ(rec.substr(cols.find("HST"), 2), "AB");  // HST, columns 29-31
  EXPECT_EQ(rec.substr(cols.find("JAHR"), 4), "1998");
  EXPECT_EQ(rec.substr(cols.find("LST"), 2), "LS");
  EXPECT_EQ(rec.substr(cols.find("SST"), 2), "SS");

  // r1 carries the AP entry " 3", which yields the single list entry with 1000.0 and turns the
  // point's KLJP from 2 to -2.
  EXPECT_EQ(m->zaehl.NAP, 1);
  EXPECT_EQ(m->ap.LAP(1), k100001);
  EXPECT_DOUBLE_EQ(m->ap.GAP(1), 1000.0);
  EXPECT_EQ(m->pts.KLJP(k100001), -2);
  // Points left without information end with 8 here, no longer with the preset -9.
  EXPECT_EQ(m->pts.IPST(k100002), 8);
  EXPECT_EQ(m->pts.IHST(k200005), 8);
  EXPECT_EQ(m->schalt.NPSATZ(2), 1);
  EXPECT_EQ(m->schalt.NPSATZ(3), 1);
  EXPECT_EQ(m->pkopf.ZI13, "H\xD6HE DHHN12");
}

TEST_F(Driver, SortedListAndSecondaryWithTheirSwitches) {
  add_point(100001);
  const int32_t K = add_point(100002);
  m->schalt.LOP(20) = 1;
  // With this switch the sorted list is printed at the end of the run.
  m->schalt.LOP(24) = 2;
  PRec r1;
  PRec s2;
  s2.id = "    1    2";
  s2.H = "   10.000";
  const std::string prim = header() + r1.str() + "\n";
  const std::string sek = header() + s2.str() + "\n";
  EXPECT_EQ(niplis(&prim, &sek), 0);
  // Point 100002 is only in the secondary file, so its height of 10.0 proves that this file was
  // read; NPSATZ(4) counts that record.
  EXPECT_DOUBLE_EQ(m->pts.HPOE(K), 10.0);
  EXPECT_EQ(m->schalt.NPSATZ(4), 1);
  const Lines out = listing();
  ASSERT_GE(out.size(), 2u);
  // The sorted list comes last: both points in ascending order, heights in F8.3 and a blank.
  PRec a;
  // The list prints values anew and does not copy the input: 3500000.00 comes back with three
  // decimals, and the number is joined as in the completeness list.
  a.id = "    100001";
  a.H = " 123.456 ";
  a.E = " 3500000.000";
  PRec b = a;
  b.id = "    100002";
  b.H = "  10.000 ";
  EXPECT_EQ(out[out.size() - 2], list_line(1, a.str()));
  EXPECT_EQ(out[out.size() - 1], list_line(2, b.str()));
  // Only the presence of the section title is checked, not its place in the listing.
  bool sek_title = false;
  for (const auto& l : out) sek_title = sek_title || l == "2. ABSCHNITT: C) LESEN SEKUND\xC4RPUNKTDATEI (AUS NACHWEIS)";
  EXPECT_TRUE(sek_title);
}

}  // namespace
}  // namespace tarvo8

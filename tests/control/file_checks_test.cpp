/*
 * Checks two guards around a run's files: end_on_file_failure turns a failure remembered by the
 * UnitTable into a stop code and message lines, and check_outputs_apart refuses an output that is
 * also an input or another output. The write failures are real ones, provoked with /dev/full,
 * which opens normally but rejects written data.
 */
#include "control/file_checks.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace tarvo8 {
namespace {

using testing_support::read_file;
using testing_support::ScratchDir;

// view() yields a plain string_view, whose comparison does not pad the shorter side as that of
// Text does, so the expected text needs all 132 columns.
std::string blank132(const std::string& s) {
  std::string out = s;
  out.resize(132, ' ');
  return out;
}

class FileChecks : public ::testing::Test {
 protected:
  FileChecks() { EXPECT_EQ(units.open(kanal.IOUT, dir.file("list.txt"), OpenStatus::Either, true), 0); }
  std::string listing() {
    // Short output stays in the unit's buffer until the close writes it out. The listing is closed
    // afterwards, so a test calls this last.
    units.close(kanal.IOUT);
    return read_file(dir.file("list.txt"));
  }

  // Members are destroyed in reverse order, so units closes its files before dir goes. lst is
  // built from the four members above it and has to follow them.
  ScratchDir dir;
  UnitTable units;
  KANAL kanal;
  SEIKON seikon;
  TITEL titel;
  Listing lst{units, kanal, seikon, titel};
  Cmeld meld;
  int32_t ierr = 0;
};

TEST_F(FileChecks, NothingFailedNothingChanges) {
  EXPECT_FALSE(end_on_file_failure(ierr, meld, units, &lst));
  EXPECT_EQ(ierr, 0);
  EXPECT_TRUE(meld(1).is_blank());
  EXPECT_EQ(listing(), "");
}

TEST_F(FileChecks, ResultFileFailureGoesToTheListingAndOverridesTheStepsCode) {
  ASSERT_EQ(units.open(kanal.IDATZ, "/dev/full", OpenStatus::Either), 0);
  units.write(kanal.IDATZ, "NETZKARTE");
  // The record was only buffered, so the device's error 28 (no space left) arises here. Closing
  // resets the unit's own error and name, but the table's failure record keeps both for the check
  // below.
  units.close(kanal.IDATZ);
  ierr = 43;  // the step's own stop: the lost file weighs more
  meld(1).assign("**** STOP WEGEN FEHLENDER ODER FEHLERHAFTER PUNKTDATEN ****");
  meld(4).assign("ALT");
  EXPECT_TRUE(end_on_file_failure(ierr, meld, units, &lst));
  EXPECT_EQ(ierr, 92);
  EXPECT_EQ(meld(1).view(), blank132(" *** SCHREIBFEHLER IN AUSGABEDATEI, DATEI UNVOLLSTAENDIG **STOP"));
  EXPECT_EQ(meld(2).view(), blank132(" *** DATEINAME= /dev/full"));
  EXPECT_EQ(meld(3).view(), blank132(" *** IOSTAT=    28"));
  EXPECT_TRUE(meld(4).is_blank());
  // Reported once: a later check leaves code and lines alone.
  EXPECT_FALSE(end_on_file_failure(ierr, meld, units, &lst));
  EXPECT_EQ(listing(),
            "\n"
            " *** SCHREIBFEHLER IN AUSGABEDATEI, DATEI UNVOLLSTAENDIG **STOP\n"
            " *** DATEINAME= /dev/full\n"
            " *** IOSTAT=    28\n");
}

TEST_F(FileChecks, ListingFailureReachesTheMessageLinesOnly) {
  units.close(kanal.IOUT);
  ASSERT_EQ(units.open(kanal.IOUT, "/dev/full", OpenStatus::Either, true), 0);
  lst.write(" ZEILE");
  // Forces the buffered line out to the device. The unit stays open, but its recorded error makes
  // later writes fail too.
  units.flush(kanal.IOUT);
  EXPECT_TRUE(end_on_file_failure(ierr, meld, units, &lst));
  EXPECT_EQ(ierr, 92);
  EXPECT_EQ(meld(2).view(), blank132(" *** DATEINAME= /dev/full"));
}

TEST_F(FileChecks, OutputsApartFromInputs) {
  testing_support::write_file(dir.file("in.txt"), "x\n");
  const Text<256> in(dir.file("in.txt"));
  const Text<256> out(dir.file("out.txt"));
  const Text<256> same(dir.file("in.txt"));
  const Text<256> blank;
  const NamedFile inputs[] = {{&in, "NAME STRECKENDATEI"}, {&blank, "NAME SEKUNDAER"}};
  {
    // A blank output next to a blank input has equal text, yet must not count as a clash.
    const NamedFile outputs[] = {{&out, "NAME ERGEBNIS BER"}, {&blank, "NAME ERGEBNIS ZEI"}};
    EXPECT_TRUE(check_outputs_apart(ierr, meld, inputs, 2, outputs, 2));
    EXPECT_EQ(ierr, 0);  // blank names are no files: the opens report them
  }
  {
    const NamedFile outputs[] = {{&out, "NAME ERGEBNIS BER"}, {&same, "NAME ERGEBNIS ZEI"}};
    EXPECT_FALSE(check_outputs_apart(ierr, meld, inputs, 2, outputs, 2));
    EXPECT_EQ(ierr, 93);
    // Only the fixed head is compared, as the path behind it depends on the scratch folder.
    EXPECT_EQ(meld(2).view().substr(0, 34), " *** AUSGABE (NAME ERGEBNIS ZEI)= ");
    EXPECT_EQ(meld(3).view().substr(0, 35), " *** EINGABE (NAME STRECKENDATEI)= ");
  }
  {
    ierr = 0;
    // out.txt is never created, so this clash has to be found from the names alone, whereas in.txt
    // above exists. Two outputs give 94, an output and an input 93.
    const NamedFile outputs[] = {{&out, "NAME ERGEBNIS BER"}, {&out, "NAME ERGEBNIS SWE"}};
    EXPECT_FALSE(check_outputs_apart(ierr, meld, inputs, 2, outputs, 2));
    EXPECT_EQ(ierr, 94);
    EXPECT_EQ(meld(3).view().substr(0, 34), " *** AUSGABE (NAME ERGEBNIS SWE)= ");
  }
}

}  // namespace
}  // namespace tarvo8

// The unit table's outputs: opened in place without losing a byte until the first record,
// compared by the file they reach, locked against another run, and result files that get
// their name only when kept.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "test_support.h"
#include "util/units.h"

namespace tarvo8 {
namespace {

namespace fs = std::filesystem;
using testing_support::OtherRun;
using testing_support::read_file;
using testing_support::ScratchDir;
using testing_support::write_file;

// The names in the folder.
std::set<std::string> entries(const ScratchDir& d) { return testing_support::folder_entries(d.path()); }

// A result file finished and given its name alone.
bool publish(UnitTable& u, int32_t unit) {
  u.finish(unit);
  return u.publish(&unit, 1);
}

TEST(UnitsOutputs, InPlaceKeepsTheOldBytesUntilTheFirstRecord) {
  ScratchDir d;
  write_file(d.file("l.ber"), "FRUEHERE LISTE\n");
  UnitTable u;
  ASSERT_EQ(u.open(7, d.file("l.ber"), OpenStatus::InPlace, true), 0);
  u.close(7);  // nothing written: the earlier listing stands
  EXPECT_EQ(read_file(d.file("l.ber")), "FRUEHERE LISTE\n");
  ASSERT_EQ(u.open(7, d.file("l.ber"), OpenStatus::InPlace, true), 0);
  EXPECT_EQ(u.write(7, " NEU"), 0);
  u.close(7);
  EXPECT_EQ(read_file(d.file("l.ber")), "NEU\n");  // no byte of the old text behind it
  // Either empties at its open.
  ASSERT_EQ(u.open(7, d.file("l.ber"), OpenStatus::Either, true), 0);
  EXPECT_EQ(read_file(d.file("l.ber")), "");
  u.close(7);
}

TEST(UnitsOutputs, AnOutputAnotherRunHoldsIsLeftAsItIs) {
  ScratchDir d;
  write_file(d.file("l.ber"), "LISTE DES ANDEREN LAUFS\n");
  write_file(d.file("n.pkt"), "PUNKTE DES ANDEREN LAUFS\n");
  UnitTable u;
  {
    OtherRun other(d.file("l.ber"));
    ASSERT_TRUE(other.locked());
    EXPECT_EQ(u.open(7, d.file("l.ber"), OpenStatus::Either, true), kOpenLocked);
    EXPECT_EQ(u.open(7, d.file("l.ber"), OpenStatus::InPlace, true), kOpenLocked);
    EXPECT_FALSE(u.is_open(7));
    EXPECT_EQ(read_file(d.file("l.ber")), "LISTE DES ANDEREN LAUFS\n");
  }
  {
    OtherRun other(d.file("n.pkt"));
    ASSERT_TRUE(other.locked());
    EXPECT_EQ(u.open(20, d.file("n.pkt"), OpenStatus::Result), kOpenLocked);
    EXPECT_EQ(entries(d), (std::set<std::string>{"l.ber", "n.pkt"}));  // no temporary file either
  }
  // Once the other run is gone, the run holds them itself: a second open of the file by
  // another table is refused.
  ASSERT_EQ(u.open(7, d.file("l.ber"), OpenStatus::InPlace, true), 0);
  ASSERT_EQ(u.open(20, d.file("n.pkt"), OpenStatus::Result), 0);
  UnitTable second;
  EXPECT_EQ(second.open(7, d.file("l.ber"), OpenStatus::InPlace, true), kOpenLocked);
  EXPECT_EQ(second.open(20, d.file("n.pkt"), OpenStatus::Result), kOpenLocked);
  // Devices are nobody's: two tables write /dev/null at once.
  EXPECT_EQ(u.open(18, "/dev/null", OpenStatus::Either), 0);
  EXPECT_EQ(second.open(18, "/dev/null", OpenStatus::Either), 0);
}

TEST(UnitsOutputs, OutputsAreComparedByTheFileTheirNameReaches) {
  ScratchDir d;
  write_file(d.file("in.txt"), "EINGABE\n");
  ASSERT_EQ(::link(d.file("in.txt").c_str(), d.file("hard.txt").c_str()), 0);
  ASSERT_EQ(::symlink("a.ber", d.file("dangling").c_str()), 0);   // a.ber does not exist yet
  ASSERT_EQ(::symlink("new.pkt", d.file("to_new").c_str()), 0);   // nor new.pkt
  const FileIdentity inputs[] = {file_identity(d.file("in.txt"))};
  UnitTable u;
  {
    OutputGuard g{inputs, 1};
    EXPECT_EQ(u.open(7, d.file("hard.txt"), OpenStatus::InPlace, true, &g), kOpenClash);
    EXPECT_EQ(g.clash_input, 0);
    OutputGuard r{inputs, 1};
    EXPECT_EQ(u.open(20, d.file("hard.txt"), OpenStatus::Result, false, &r), kOpenClash);
    EXPECT_EQ(r.clash_input, 0);
    EXPECT_EQ(read_file(d.file("in.txt")), "EINGABE\n");
  }
  // The listing through the dangling link creates a.ber; a result file named a.ber is it.
  OutputGuard g{inputs, 1};
  ASSERT_EQ(u.open(7, d.file("dangling"), OpenStatus::InPlace, true, &g), 0);
  ASSERT_TRUE(fs::exists(d.file("a.ber")));
  EXPECT_EQ(u.open(20, d.file("a.ber"), OpenStatus::Result, false, &g), kOpenClash);
  EXPECT_EQ(g.clash_unit, 7);
  EXPECT_EQ(g.clash_input, -1);
  // Two result files bound for one name that does not exist yet, one through a link.
  OutputGuard h{inputs, 1};
  ASSERT_EQ(u.open(20, d.file("new.pkt"), OpenStatus::Result, false, &h), 0);
  EXPECT_EQ(u.open(18, d.file("to_new"), OpenStatus::Result, false, &h), kOpenClash);
  EXPECT_EQ(h.clash_unit, 20);
  EXPECT_EQ(u.open(18, d.file("sub/../new.pkt"), OpenStatus::Result, false, &h), ENOENT);  // no folder sub
  ::mkdir(d.file("sub").c_str(), 0755);
  EXPECT_EQ(u.open(18, d.file("sub/../new.pkt"), OpenStatus::Result, false, &h), kOpenClash);
  EXPECT_EQ(u.open(18, d.file("other.pkt"), OpenStatus::Result, false, &h), 0);
}

TEST(UnitsOutputs, ResultFileGetsItsNameOnlyWhenPublished) {
  ScratchDir d;
  UnitTable u;
  ASSERT_EQ(u.open(20, d.file("neu.pkt"), OpenStatus::Result), 0);
  EXPECT_EQ(u.write(20, "SATZ 1"), 0);
  ASSERT_EQ(u.flush(20), 0);
  // Under its temporary name in the same folder while it is written, never under its own.
  const std::string temp(u.temporary_name(20));
  EXPECT_EQ(fs::path(temp).parent_path(), d.path());
  EXPECT_NE(temp.find("neu.pkt.tarvo8-" + std::to_string(::getpid()) + "-"), std::string::npos) << temp;
  EXPECT_EQ(read_file(temp), "SATZ 1\n");
  EXPECT_FALSE(fs::exists(d.file("neu.pkt")));
  u.close(20);  // not published: removed
  EXPECT_TRUE(entries(d).empty());

  ASSERT_EQ(u.open(20, d.file("neu.pkt"), OpenStatus::Result), 0);
  EXPECT_EQ(u.write(20, "SATZ 2  "), 0);
  EXPECT_TRUE(publish(u, 20));
  EXPECT_FALSE(u.is_open(20));
  EXPECT_EQ(entries(d), std::set<std::string>{"neu.pkt"});
  EXPECT_EQ(read_file(d.file("neu.pkt")), "SATZ 2  \n");
  EXPECT_EQ(u.failure().kind, UnitFailure::None);
}

TEST(UnitsOutputs, PublishedResultReplacesTheFileALinkPointsToAndKeepsItsPermissions) {
  ScratchDir d;
  ::mkdir(d.file("ablage").c_str(), 0755);
  write_file(d.file("ablage/alt.pkt"), "ALTER STAND\n");
  ASSERT_EQ(::chmod(d.file("ablage/alt.pkt").c_str(), 0640), 0);
  ASSERT_EQ(::symlink("ablage/alt.pkt", d.file("ergebnis.pkt").c_str()), 0);
  UnitTable u;
  ASSERT_EQ(u.open(20, d.file("ergebnis.pkt"), OpenStatus::Result), 0);
  EXPECT_EQ(fs::path(std::string(u.temporary_name(20))).parent_path(), d.path() / "ablage");
  EXPECT_EQ(u.write(20, "NEUER STAND"), 0);
  EXPECT_EQ(read_file(d.file("ablage/alt.pkt")), "ALTER STAND\n");  // until it is whole
  EXPECT_TRUE(publish(u, 20));
  EXPECT_TRUE(fs::is_symlink(d.file("ergebnis.pkt")));  // the office's link stays
  EXPECT_EQ(read_file(d.file("ablage/alt.pkt")), "NEUER STAND\n");
  struct stat st {};
  ASSERT_EQ(::stat(d.file("ablage/alt.pkt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(entries(d), (std::set<std::string>{"ablage", "ergebnis.pkt"}));
  // A write-protected file is not replaced, as it was not overwritten before.
  if (::geteuid() != 0) {
    ASSERT_EQ(::chmod(d.file("ablage/alt.pkt").c_str(), 0444), 0);
    EXPECT_EQ(u.open(20, d.file("ergebnis.pkt"), OpenStatus::Result), EACCES);
  }
}

TEST(UnitsOutputs, NewResultNeverReplacesAFileThatAppearsUnderItsName) {
  ScratchDir d;
  UnitTable u;
  write_file(d.file("alt.upr"), "ALT\n");
  EXPECT_EQ(u.open(19, d.file("alt.upr"), OpenStatus::NewResult), EEXIST);
  ASSERT_EQ(::symlink("nirgends", d.file("link.upr").c_str()), 0);
  EXPECT_EQ(u.open(19, d.file("link.upr"), OpenStatus::NewResult), EEXIST);  // a dangling link too

  ASSERT_EQ(u.open(19, d.file("neu.upr"), OpenStatus::NewResult), 0);
  EXPECT_EQ(u.write(19, "UEBERNAHME"), 0);
  write_file(d.file("neu.upr"), "EIN ANDERER LAUF\n");  // appears while the run writes
  const std::string temp(u.temporary_name(19));
  EXPECT_FALSE(publish(u, 19));
  EXPECT_EQ(read_file(d.file("neu.upr")), "EIN ANDERER LAUF\n");
  EXPECT_EQ(read_file(temp), "UEBERNAHME\n");  // the run's file stays under its temporary name
  EXPECT_EQ(u.failure().kind, UnitFailure::NameTaken);
  EXPECT_EQ(u.failure().unit, 19);
  EXPECT_EQ(u.failure().name, d.file("neu.upr"));
  EXPECT_EQ(u.failure().kept_in, temp);

  u.clear_failure();
  ASSERT_EQ(u.open(19, d.file("frei.upr"), OpenStatus::NewResult), 0);
  EXPECT_EQ(u.write(19, "UEBERNAHME 2"), 0);
  EXPECT_TRUE(publish(u, 19));
  EXPECT_EQ(read_file(d.file("frei.upr")), "UEBERNAHME 2\n");
  EXPECT_EQ(u.failure().kind, UnitFailure::None);
}

TEST(UnitsOutputs, CloseAllAndTheEndOfTheTableRemoveWhatWasNotPublished) {
  ScratchDir d;
  write_file(d.file("alt.pkt"), "ALT\n");
  {
    UnitTable u;
    ASSERT_EQ(u.open(19, d.file("a.upr"), OpenStatus::NewResult), 0);
    ASSERT_EQ(u.open(20, d.file("alt.pkt"), OpenStatus::Result), 0);
    ASSERT_EQ(u.open(18, d.file("z.zei"), OpenStatus::Result), 0);
    for (int unit : {18, 19, 20}) {
      EXPECT_EQ(u.write(unit, std::string(UnitTable::kBufferSize + 7, 'x')), 0);  // partly out
    }
    EXPECT_TRUE(publish(u, 18));
    u.close_all();  // the rest are removed, their names left as they were
    EXPECT_EQ(entries(d), (std::set<std::string>{"alt.pkt", "z.zei"}));
    ASSERT_EQ(u.open(19, d.file("b.upr"), OpenStatus::NewResult), 0);
    EXPECT_EQ(u.write(19, "HALB"), 0);
  }  // and the table's end
  EXPECT_EQ(entries(d), (std::set<std::string>{"alt.pkt", "z.zei"}));
  EXPECT_EQ(read_file(d.file("alt.pkt")), "ALT\n");
}

TEST(UnitsOutputs, NamesWithControlBytesOpenNothing) {
  ScratchDir d;
  UnitTable u;
  for (const std::string& bad : {d.file("a") + std::string(1, '\0') + "x", d.file("a\tb"), d.file("a\x1f")}) {
    EXPECT_TRUE(has_control_byte(bad));
    for (OpenStatus st : {OpenStatus::Either, OpenStatus::InPlace, OpenStatus::Result, OpenStatus::NewResult}) {
      EXPECT_EQ(u.open(20, bad, st), EINVAL);
    }
  }
  EXPECT_TRUE(entries(d).empty());  // in particular no file "a"
  EXPECT_FALSE(has_control_byte("PR\xDC" "FUNG.PKT   "));  // Latin-1 bytes and the padding are no control bytes
  EXPECT_FALSE(has_control_byte(" "));
}

TEST(UnitsOutputs, NameTakenAndSameFileSeeDanglingLinks) {
  ScratchDir d;
  ASSERT_EQ(::symlink("a.ber", d.file("l").c_str()), 0);
  EXPECT_TRUE(name_taken(d.file("l")));
  EXPECT_FALSE(name_taken(d.file("a.ber")));
  EXPECT_TRUE(same_file(d.file("l"), d.file("a.ber")));  // neither file exists, one name leads to the other
  EXPECT_FALSE(same_file(d.file("l"), d.file("b.ber")));
}

}  // namespace
}  // namespace tarvo8

// Result files get their names only where the names still hold what the run found there, all
// together or none; a failed run leaves no earlier result under them; the replaced file's
// group carries over; a listing a refused run created goes again; an output is never the file
// the program's standard output writes to.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "test_support.h"
#include "util/units.h"

namespace tarvo8 {
namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::ScratchDir;
using testing_support::write_file;

std::set<std::string> entries(const ScratchDir& d) { return testing_support::folder_entries(d.path()); }

bool publish(UnitTable& u, std::initializer_list<int32_t> units) {
  for (const int32_t unit : units) u.finish(unit);
  return u.publish(units.begin(), static_cast<int>(units.size()));
}

ino_t inode(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(Publication, OfTwoRunsNamingOneNewFileOnlyTheFirstToFinishGivesTheName) {
  ScratchDir d;
  UnitTable a;
  UnitTable b;
  ASSERT_EQ(a.open(20, d.file("neu.pkt"), OpenStatus::Result), 0);
  ASSERT_EQ(b.open(20, d.file("neu.pkt"), OpenStatus::Result), 0);  // free for both
  EXPECT_EQ(a.write(20, "LAUF A"), 0);
  EXPECT_EQ(b.write(20, "LAUF B"), 0);
  const std::string temp_b(b.temporary_name(20));
  EXPECT_TRUE(publish(b, {20}));
  EXPECT_FALSE(publish(a, {20}));
  EXPECT_EQ(read_file(d.file("neu.pkt")), "LAUF B\n");
  EXPECT_EQ(a.failure().kind, UnitFailure::NameLost);
  EXPECT_EQ(a.failure().name, d.file("neu.pkt"));
  const std::string temp_a(a.failure().kept_in.trimmed());
  EXPECT_NE(temp_a, temp_b);
  EXPECT_EQ(read_file(temp_a), "LAUF A\n");  // kept where the message says
  EXPECT_EQ(entries(d), (std::set<std::string>{"neu.pkt", fs::path(temp_a).filename().string()}));
}

// What may take a name meanwhile: a new file (another run's register update file or listing),
// or another file put in place of the one found.
TEST(Publication, ANameThatNoLongerHoldsWhatTheRunFoundIsNotGiven) {
  struct Case {
    const char* what;
    bool earlier;                                        // a file under the name at the open
    void (*take)(const std::string& name, const ScratchDir& d);
  };
  const Case cases[] = {
      {"new file", false, [](const std::string& n, const ScratchDir&) { write_file(n, "ANDERER LAUF\n"); }},
      {"dangling link", false,
       [](const std::string& n, const ScratchDir&) { ASSERT_EQ(::symlink("nirgends", n.c_str()), 0); }},
      {"file put in place", true,
       [](const std::string& n, const ScratchDir& d) {
         write_file(d.file("anders"), "ANDERER LAUF\n");
         ASSERT_EQ(::rename(d.file("anders").c_str(), n.c_str()), 0);
       }},
      {"file removed", true, [](const std::string& n, const ScratchDir&) { ASSERT_EQ(::unlink(n.c_str()), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir d;
    const std::string name = d.file("x.pkt");
    if (c.earlier) write_file(name, "FRUEHER\n");
    UnitTable u;
    ASSERT_EQ(u.open(20, name, OpenStatus::Result), 0);
    EXPECT_EQ(u.write(20, "NEU"), 0);
    const std::string temp(u.temporary_name(20));
    c.take(name, d);
    const ino_t there = inode(name);
    u.finish(20);
    const int32_t unit = 20;
    EXPECT_FALSE(u.check_names(&unit, 1));
    EXPECT_EQ(u.failure().kind, UnitFailure::NameLost);
    EXPECT_EQ(u.failure().kept_in, temp);
    EXPECT_EQ(inode(name), there);  // nothing replaced
    EXPECT_EQ(read_file(temp), "NEU\n");
    // And where the check is passed by, the naming itself refuses.
    UnitTable v;
    const std::string other = d.file("y.pkt");
    if (c.earlier) write_file(other, "FRUEHER\n");
    ASSERT_EQ(v.open(20, other, OpenStatus::Result), 0);
    c.take(other, d);
    const ino_t there2 = inode(other);
    EXPECT_FALSE(publish(v, {20}));
    EXPECT_EQ(v.failure().kind, UnitFailure::NameLost);
    EXPECT_EQ(inode(other), there2);
  }
}

TEST(Publication, NamesAreGivenAllOrNone) {
  ScratchDir d;
  write_file(d.file("alt.pkt"), "ALT\n");
  write_file(d.file("alt.zei"), "ALT ZEI\n");
  UnitTable u;
  ASSERT_EQ(u.open(19, d.file("neu.upr"), OpenStatus::NewResult), 0);
  ASSERT_EQ(u.open(20, d.file("alt.pkt"), OpenStatus::Result), 0);
  ASSERT_EQ(u.open(18, d.file("alt.zei"), OpenStatus::Result), 0);
  ASSERT_EQ(u.open(21, d.file("neu.swe"), OpenStatus::Result), 0);
  for (const int32_t unit : {18, 19, 20, 21}) EXPECT_EQ(u.write(unit, "NEU " + std::to_string(unit)), 0);
  // The net-map file's name gets another file: nothing of the four is named.
  write_file(d.file("anders"), "ANDERER LAUF\n");
  ASSERT_EQ(::rename(d.file("anders").c_str(), d.file("alt.zei").c_str()), 0);
  EXPECT_FALSE(publish(u, {19, 20, 18, 21}));
  EXPECT_EQ(u.failure().unit, 18);
  EXPECT_FALSE(fs::exists(d.file("neu.upr")));  // given before, taken back
  EXPECT_FALSE(fs::exists(d.file("neu.swe")));
  EXPECT_EQ(read_file(d.file("alt.pkt")), "ALT\n");  // swapped in, swapped back
  EXPECT_EQ(read_file(d.file("alt.zei")), "ANDERER LAUF\n");
  // A failed run: an empty file where one stood, none where the name was free, the net-map
  // file kept under its temporary name, nothing else left.
  for (const int32_t unit : {18, 19, 20, 21}) u.close_failed_result(unit);
  EXPECT_EQ(read_file(d.file("alt.pkt")), "");
  const std::string kept(u.failure().kept_in.trimmed());
  EXPECT_EQ(read_file(kept), "NEU 18\n");
  EXPECT_EQ(entries(d), (std::set<std::string>{"alt.pkt", "alt.zei", fs::path(kept).filename().string()}));

  // Where every name holds what the run found, all four get their names.
  ScratchDir e;
  write_file(e.file("alt.pkt"), "ALT\n");
  const ino_t old_inode = inode(e.file("alt.pkt"));
  ASSERT_EQ(::link(e.file("alt.pkt").c_str(), e.file("ablage.pkt").c_str()), 0);
  UnitTable v;
  ASSERT_EQ(v.open(19, e.file("neu.upr"), OpenStatus::NewResult), 0);
  ASSERT_EQ(v.open(20, e.file("alt.pkt"), OpenStatus::Result), 0);
  for (const int32_t unit : {19, 20}) EXPECT_EQ(v.write(unit, "NEU " + std::to_string(unit)), 0);
  EXPECT_TRUE(publish(v, {19, 20}));
  EXPECT_EQ(read_file(e.file("neu.upr")), "NEU 19\n");
  EXPECT_EQ(read_file(e.file("alt.pkt")), "NEU 20\n");
  EXPECT_NE(inode(e.file("alt.pkt")), old_inode);
  EXPECT_EQ(read_file(e.file("ablage.pkt")), "ALT\n");  // a hard link keeps the old content
  EXPECT_EQ(entries(e), (std::set<std::string>{"ablage.pkt", "alt.pkt", "neu.upr"}));
}

TEST(Publication, AFailedRunLeavesNoEarlierResultUnderTheNames) {
  ScratchDir d;
  write_file(d.file("alt.pkt"), "FRUEHERER STAND\n");
  ASSERT_EQ(::chmod(d.file("alt.pkt").c_str(), 0640), 0);
  ASSERT_EQ(::symlink("alt.pkt", d.file("link.pkt").c_str()), 0);
  UnitTable u;
  ASSERT_EQ(u.open(20, d.file("link.pkt"), OpenStatus::Result), 0);
  ASSERT_EQ(u.open(18, d.file("frei.zei"), OpenStatus::Result), 0);
  ASSERT_EQ(u.open(19, d.file("frei.upr"), OpenStatus::NewResult), 0);
  for (const int32_t unit : {18, 19, 20}) EXPECT_EQ(u.write(unit, std::string(UnitTable::kBufferSize + 9, 'x')), 0);
  u.finish(18);  // finished or not, alike
  for (const int32_t unit : {18, 19, 20}) u.close_failed_result(unit);
  EXPECT_EQ(read_file(d.file("alt.pkt")), "");
  EXPECT_TRUE(fs::is_symlink(d.file("link.pkt")));
  struct stat st {};
  ASSERT_EQ(::stat(d.file("alt.pkt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(entries(d), (std::set<std::string>{"alt.pkt", "link.pkt"}));
}

TEST(Publication, AnOutputNamedLikeAnotherOutputsTemporaryFile) {
  ScratchDir d;
  UnitTable u;
  ASSERT_EQ(u.open(20, d.file("a.pkt"), OpenStatus::Result), 0);
  const std::string temp(u.temporary_name(20));
  // Named like a temporary file that exists: it is that output's.
  OutputGuard g;
  EXPECT_EQ(u.open(18, temp, OpenStatus::Result, false, &g), kOpenClash);
  EXPECT_EQ(g.clash_unit, 20);
  EXPECT_EQ(u.open(7, temp, OpenStatus::InPlace, true, &g), kOpenClash);
  // Named like the temporary file the next result file would get: that one takes another.
  const std::size_t dash = temp.rfind('-');
  const unsigned n = static_cast<unsigned>(std::stoul(temp.substr(dash + 1)));
  const std::string next = d.file("b.zei") + temp.substr(d.file("a.pkt").size(), dash + 1 - d.file("a.pkt").size()) +
                           std::to_string(n + 2) + ".tmp";  // n + 1 is its own
  ASSERT_EQ(u.open(21, next, OpenStatus::Result), 0);
  ASSERT_EQ(u.open(18, d.file("b.zei"), OpenStatus::Result), 0);
  EXPECT_NE(std::string(u.temporary_name(18)), next);
  EXPECT_EQ(u.write(20, "PUNKTE"), 0);
  EXPECT_EQ(u.write(21, "SCHWERE"), 0);
  EXPECT_EQ(u.write(18, "NETZRISS"), 0);
  EXPECT_TRUE(publish(u, {20, 21, 18}));
  EXPECT_EQ(read_file(d.file("a.pkt")), "PUNKTE\n");
  EXPECT_EQ(read_file(next), "SCHWERE\n");
  EXPECT_EQ(read_file(d.file("b.zei")), "NETZRISS\n");
  EXPECT_EQ(entries(d).size(), 3u);
  // Another table (another run) finds a temporary file locked.
  UnitTable w;
  ASSERT_EQ(u.open(20, d.file("c.pkt"), OpenStatus::Result), 0);
  EXPECT_EQ(w.open(20, std::string(u.temporary_name(20)), OpenStatus::Result), kOpenLocked);
}

TEST(Publication, AListingThisOpenCreatedGoesWhenNothingWasWritten) {
  ScratchDir d;
  write_file(d.file("alt.ber"), "FRUEHERE LISTE\n");
  ASSERT_EQ(::symlink("ziel.ber", d.file("link.ber").c_str()), 0);
  UnitTable u;
  for (const char* name : {"neu.ber", "link.ber", "alt.ber"}) {
    ASSERT_EQ(u.open(7, d.file(name), OpenStatus::InPlace, true), 0) << name;
    u.close(7);
  }
  EXPECT_EQ(entries(d), (std::set<std::string>{"alt.ber", "link.ber"}));  // ziel.ber made and taken away
  EXPECT_EQ(read_file(d.file("alt.ber")), "FRUEHERE LISTE\n");
  ASSERT_EQ(u.open(7, d.file("neu.ber"), OpenStatus::InPlace, true), 0);
  EXPECT_EQ(u.write(7, " TITEL"), 0);
  u.close(7);
  EXPECT_EQ(read_file(d.file("neu.ber")), "TITEL\n");
  // One refused after it was made (the name a result file is bound for) goes at once.
  ASSERT_EQ(u.open(20, d.file("r.pkt"), OpenStatus::Result), 0);
  OutputGuard g;
  EXPECT_EQ(u.open(7, d.file("r.pkt"), OpenStatus::InPlace, true, &g), kOpenClash);
  EXPECT_EQ(g.clash_unit, 20);
  EXPECT_FALSE(fs::exists(d.file("r.pkt")));
}

// The child's exit status: 0 when every expectation held, else the number of the first that
// did not.
template <class F>
int in_child(F f) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(f());
  int st = 0;
  ::waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : 200;
}

TEST(Publication, AnOutputIsNeverTheFileOfTheStandardOutputOrError) {
  ScratchDir d;
  write_file(d.file("l.ber"), "");
  for (const int stream : {1, 2}) {
    const int status = in_child([&] {
      const int fd = ::open(d.file("l.ber").c_str(), O_WRONLY);
      if (fd < 0 || ::dup2(fd, stream) < 0) return 10;
      UnitTable u;
      if (u.open(7, d.file("l.ber"), OpenStatus::InPlace, true) != kOpenStandard) return 1;
      if (u.open(20, d.file("l.ber"), OpenStatus::Result) != kOpenStandard) return 2;
      if (stream == 1 && u.open(7, "/dev/stdout", OpenStatus::InPlace, true) != kOpenStandard) return 3;
      return 0;
    });
    EXPECT_EQ(status, 0) << "descriptor " << stream;
  }
  EXPECT_EQ(entries(d), std::set<std::string>{"l.ber"});
  EXPECT_EQ(read_file(d.file("l.ber")), "");
  // With the standard output a pipe, a result file named /dev/stdout goes into it as the
  // listing does.
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  const int status = in_child([&] {
    if (::dup2(p[1], 1) < 0) return 10;
    UnitTable u;
    if (u.open(20, "/dev/stdout", OpenStatus::Result) != 0) return 1;
    if (u.write(20, "PUNKT 1") != 0) return 2;
    u.finish(20);
    const int32_t unit = 20;
    if (!u.publish(&unit, 1) || u.failure().kind != UnitFailure::None) return 3;
    return 0;
  });
  ::close(p[1]);
  char buf[64] = {};
  const ssize_t n = ::read(p[0], buf, sizeof buf);
  ::close(p[0]);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0), "PUNKT 1\n");
}

// A folder an office shares through a group: the replaced file's group stays, where the
// running user is a member of it; the owner becomes the running user.
TEST(Publication, TheReplacedFilesGroupCarriesOverForASecondUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "a second user needs root to be had (setuid); not root here";
  ScratchDir d;
  constexpr gid_t kOffice = 4711;
  constexpr uid_t kClerk = 4712;
  constexpr gid_t kClerksOwn = 4713;
  ASSERT_EQ(::chmod(d.path().c_str(), 0777), 0);
  write_file(d.file("alt.pkt"), "ALT\n");
  ASSERT_EQ(::chown(d.file("alt.pkt").c_str(), 0, kOffice), 0);
  ASSERT_EQ(::chmod(d.file("alt.pkt").c_str(), 0664), 0);
  write_file(d.file("fremd.pkt"), "ALT\n");
  constexpr gid_t kOther = 4714;  // a group the clerk is no member of
  ASSERT_EQ(::chown(d.file("fremd.pkt").c_str(), 0, kOther), 0);
  ASSERT_EQ(::chmod(d.file("fremd.pkt").c_str(), 0666), 0);
  const int status = in_child([&] {
    const gid_t groups[] = {kOffice};
    if (::setgroups(1, groups) != 0 || ::setgid(kClerksOwn) != 0 || ::setuid(kClerk) != 0) return 10;
    UnitTable u;
    if (u.open(20, d.file("alt.pkt"), OpenStatus::Result) != 0) return 1;
    if (u.open(18, d.file("fremd.pkt"), OpenStatus::Result) != 0) return 2;
    u.write(20, "NEU");
    u.write(18, "NEU");
    u.finish(20);
    u.finish(18);
    const int32_t units[] = {20, 18};
    return u.publish(units, 2) ? 0 : 3;
  });
  ASSERT_EQ(status, 0);
  struct stat st {};
  ASSERT_EQ(::stat(d.file("alt.pkt").c_str(), &st), 0);
  EXPECT_EQ(st.st_gid, kOffice);
  EXPECT_EQ(st.st_uid, kClerk);
  EXPECT_EQ(st.st_mode & 0777, 0664u);
  ASSERT_EQ(::stat(d.file("fremd.pkt").c_str(), &st), 0);
  EXPECT_EQ(st.st_gid, kClerksOwn);
  EXPECT_EQ(read_file(d.file("alt.pkt")), "NEU\n");
}

}  // namespace
}  // namespace tarvo8

// The unit table against hostile files: lines beyond the bound, inputs that are no regular
// files, read and write errors, and lines that straddle the read buffer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "test_support.h"
#include "util/units.h"

namespace tarvo8 {
namespace {

using testing_support::read_file;
using testing_support::ScratchDir;
using testing_support::write_file;

struct Got {
  int32_t st = 0;
  std::string text;
};

Got next(UnitTable& u, int unit, int cap) {
  std::vector<char> buf(static_cast<std::size_t>(cap > 0 ? cap : 1));
  int len = -1;
  Got g;
  g.st = u.read_line(unit, buf.data(), cap, len);
  g.text.assign(buf.data(), static_cast<std::size_t>(len));
  return g;
}

TEST(UnitsHardening, LineBoundIsInclusiveAndTheNextByteFailsWithFileAndLine) {
  ScratchDir d;
  const std::string at_bound(static_cast<std::size_t>(kMaxLine), 'a');
  write_file(d.file("ok.txt"), "first\n" + at_bound + "\nlast\n");
  write_file(d.file("long.txt"), "first\nsecond\n" + at_bound + "b\nnever\n");
  UnitTable u;
  ASSERT_EQ(u.open(15, d.file("ok.txt"), OpenStatus::Existing), 0);
  EXPECT_EQ(next(u, 15, 80).text, "first");
  const Got g = next(u, 15, 80);
  EXPECT_EQ(g.st, kReadOk);
  EXPECT_EQ(g.text, at_bound.substr(0, 80));
  EXPECT_EQ(next(u, 15, 80).text, "last");
  EXPECT_EQ(u.failure().kind, UnitFailure::None);

  ASSERT_EQ(u.open(16, d.file("long.txt"), OpenStatus::Existing), 0);
  next(u, 16, 80);
  next(u, 16, 80);
  EXPECT_EQ(next(u, 16, 80).st, EOVERFLOW);
  EXPECT_EQ(next(u, 16, 80).st, EOVERFLOW);  // the unit keeps failing: "never" is not read
  const UnitFailure& f = u.failure();
  EXPECT_EQ(f.kind, UnitFailure::LongLine);
  EXPECT_EQ(f.unit, 16);
  EXPECT_EQ(f.line, 3);
  EXPECT_EQ(f.name, d.file("long.txt"));
  u.clear_failure();
  EXPECT_EQ(u.failure().kind, UnitFailure::None);
}

TEST(UnitsHardening, LineOfMoreThanTwoGigabytesEndsAtTheBound) {
  ScratchDir d;
  // A sparse file of 3 GB of zero bytes without a newline: the count would wrap a 32-bit int.
  const std::string name = d.file("sparse.bin");
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, 3LL << 30), 0);
  ::close(fd);
  UnitTable u;
  ASSERT_EQ(u.open(15, name, OpenStatus::Existing), 0);
  const auto t0 = std::chrono::steady_clock::now();
  const Got g = next(u, 15, 256);
  EXPECT_EQ(g.st, EOVERFLOW);
  EXPECT_EQ(g.text, "");
  EXPECT_EQ(u.failure().line, 1);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));  // stops at the bound
}

TEST(UnitsHardening, CarriageReturnGoesOnlyAsTheLinesLastByte) {
  ScratchDir d;
  write_file(d.file("cr.txt"), "ab\r\nabc\r\nabcd\r\na\rb\n\r\nxy\r");
  UnitTable u;
  ASSERT_EQ(u.open(15, d.file("cr.txt"), OpenStatus::Existing), 0);
  EXPECT_EQ(next(u, 15, 2).text, "ab");     // the CR lies beyond the kept bytes
  EXPECT_EQ(next(u, 15, 3).text, "abc");
  EXPECT_EQ(next(u, 15, 3).text, "abc");    // a longer line keeps its third byte, no CR there
  EXPECT_EQ(next(u, 15, 8).text, "a\rb");   // a CR inside the line stays
  EXPECT_EQ(next(u, 15, 8).text, "");
  EXPECT_EQ(next(u, 15, 8).text, "xy");     // last line without newline, with CR
  EXPECT_EQ(next(u, 15, 8).st, kReadEof);
  // A line whose cap-th byte is a CR but which goes on keeps that CR.
  write_file(d.file("mid.txt"), "ab\rcd\n");
  ASSERT_EQ(u.open(15, d.file("mid.txt"), OpenStatus::Existing), 0);
  EXPECT_EQ(next(u, 15, 3).text, "ab\r");
}

TEST(UnitsHardening, LinesAcrossTheReadBufferReadLikeASplitOfTheBytes) {
  ScratchDir d;
  std::mt19937 rng(12);
  std::string all;
  std::vector<std::string> want;
  // Lines of 0 to 3000 bytes over several buffer fills, some with CRLF.
  while (all.size() < 3 * UnitTable::kBufferSize + 77) {
    std::string line(rng() % 3000, ' ');
    for (char& c : line) c = static_cast<char>('A' + rng() % 26);
    const bool crlf = rng() % 4 == 0;
    all += line + (crlf ? "\r\n" : "\n");
    want.push_back(line);
  }
  write_file(d.file("many.txt"), all);
  UnitTable u;
  ASSERT_EQ(u.open(15, d.file("many.txt"), OpenStatus::Existing), 0);
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < want.size(); ++i) {
      const Got g = next(u, 15, 4096);
      ASSERT_EQ(g.st, kReadOk) << "line " << i + 1;
      ASSERT_EQ(g.text, want[i]) << "line " << i + 1;
    }
    EXPECT_EQ(next(u, 15, 4096).st, kReadEof);
    u.rewind(15);  // the second pass reads from the start again
  }
}

TEST(UnitsHardening, InputsThatAreNoRegularFilesAreRefusedAtOnce) {
  ScratchDir d;
  ASSERT_EQ(::mkfifo(d.file("fifo").c_str(), 0644), 0);
  UnitTable u;
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(u.open(15, d.path().string(), OpenStatus::Existing), EISDIR);
  EXPECT_EQ(u.open(15, d.file("fifo"), OpenStatus::Existing), EINVAL);  // no writer: would block
  EXPECT_EQ(u.open(15, "/dev/zero", OpenStatus::Existing), EINVAL);
  EXPECT_FALSE(u.is_open(15));
  // An output FIFO that nobody reads fails too, instead of waiting for a reader.
  EXPECT_EQ(u.open(7, d.file("fifo"), OpenStatus::Either), ENXIO);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
  // A device stays a valid output: /dev/null swallows a listing nobody wants.
  EXPECT_EQ(u.open(7, "/dev/null", OpenStatus::Either, true), 0);
  EXPECT_EQ(u.write(7, " TEXT"), 0);
  u.close(7);
  EXPECT_EQ(u.failure().kind, UnitFailure::None);
}

TEST(UnitsHardening, ReadErrorIsNoEndOfFile) {
  // /proc/self/mem is a regular file whose first bytes cannot be read (EIO).
  struct stat st {};
  if (::stat("/proc/self/mem", &st) != 0 || !S_ISREG(st.st_mode)) GTEST_SKIP() << "no /proc/self/mem";
  UnitTable u;
  ASSERT_EQ(u.open(16, "/proc/self/mem", OpenStatus::Existing), 0);
  const Got g = next(u, 16, 80);
  EXPECT_GT(g.st, 0);
  EXPECT_NE(g.st, kReadEof);
  EXPECT_EQ(u.failure().kind, UnitFailure::ReadError);
  EXPECT_EQ(u.failure().err, g.st);
  EXPECT_EQ(u.failure().line, 1);
  EXPECT_EQ(u.failure().name, "/proc/self/mem");
}

TEST(UnitsHardening, WriteErrorsAreKeptAndNamed) {
  UnitTable u;
  // A full device: small writes stay in the buffer, the flush fails.
  ASSERT_EQ(u.open(7, "/dev/full", OpenStatus::Either, true), 0);
  EXPECT_EQ(u.write(7, " ERSTE ZEILE"), 0);
  EXPECT_EQ(u.failure().kind, UnitFailure::None);
  EXPECT_EQ(u.flush(7), ENOSPC);
  EXPECT_EQ(u.write(7, " ZWEITE ZEILE"), ENOSPC);  // and stays failed
  u.close(7);
  EXPECT_EQ(u.failure().kind, UnitFailure::WriteError);
  EXPECT_EQ(u.failure().err, ENOSPC);
  EXPECT_EQ(u.failure().unit, 7);
  EXPECT_EQ(u.failure().name, "/dev/full");
  // Without a flush the close finds it; a record longer than the buffer too.
  u.clear_failure();
  ASSERT_EQ(u.open(18, "/dev/full", OpenStatus::Either), 0);
  u.close(18);
  EXPECT_EQ(u.failure().kind, UnitFailure::None);  // nothing written, nothing lost
  ASSERT_EQ(u.open(18, "/dev/full", OpenStatus::Either), 0);
  EXPECT_EQ(u.write(18, std::string(UnitTable::kBufferSize + 10, 'x')), ENOSPC);
  u.close(18);
  EXPECT_EQ(u.failure().unit, 18);
}

TEST(UnitsHardening, RecordsLongerThanTheBufferAreWrittenWhole) {
  ScratchDir d;
  UnitTable u;
  const std::string big(2 * UnitTable::kBufferSize + 5, 'z');
  ASSERT_EQ(u.open(20, d.file("big.txt"), OpenStatus::Either), 0);
  EXPECT_EQ(u.write(20, "a"), 0);
  EXPECT_EQ(u.write(20, big), 0);
  EXPECT_EQ(u.write(20, "b"), 0);
  u.close(20);
  EXPECT_EQ(read_file(d.file("big.txt")), "a\n" + big + "\nb\n");
  EXPECT_EQ(u.failure().kind, UnitFailure::None);
}

TEST(UnitsHardening, SameFileByInodeOrByNameInOneFolder) {
  ScratchDir d;
  write_file(d.file("a.txt"), "x\n");
  ASSERT_EQ(::link(d.file("a.txt").c_str(), d.file("hard.txt").c_str()), 0);
  ASSERT_EQ(::symlink(d.file("a.txt").c_str(), d.file("soft.txt").c_str()), 0);
  ::mkdir(d.file("sub").c_str(), 0755);
  EXPECT_TRUE(same_file(d.file("a.txt"), d.file("hard.txt")));
  EXPECT_TRUE(same_file(d.file("a.txt") + "   ", d.file("soft.txt")));
  EXPECT_TRUE(same_file(d.file("a.txt"), d.file("sub/../a.txt")));
  EXPECT_FALSE(same_file(d.file("a.txt"), d.file("b.txt")));    // one exists, one does not
  EXPECT_TRUE(same_file(d.file("new.txt"), d.file("sub/../new.txt")));  // neither exists yet
  EXPECT_FALSE(same_file(d.file("new.txt"), d.file("sub/new.txt")));
  EXPECT_FALSE(same_file("/dev/null", "/dev/null"));  // a device is no file of the run
  EXPECT_FALSE(same_file("", ""));
}

}  // namespace
}  // namespace tarvo8

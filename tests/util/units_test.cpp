#include "util/units.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace tarvo8 {
namespace {

using testing_support::read_file;
using testing_support::ScratchDir;
using testing_support::write_file;

std::string next(UnitTable& u, int unit, int cap, int32_t& st) {
  char buf[64];
  int len = -1;
  st = u.read_line(unit, buf, cap, len);
  return std::string(buf, static_cast<std::size_t>(len));
}

TEST(Units, ReadsLinesCrlfLikeLfAndCutsLongLines) {
  ScratchDir d;
  write_file(d.file("a.txt"), "abc\r\n\nlong line here\nlast");
  UnitTable u;
  ASSERT_EQ(u.open(15, d.file("a.txt"), OpenStatus::Existing), 0);
  int32_t st = 0;
  EXPECT_EQ(next(u, 15, 64, st), "abc");
  EXPECT_EQ(next(u, 15, 64, st), "");
  EXPECT_EQ(next(u, 15, 4, st), "long");  // the rest of the line is skipped
  EXPECT_EQ(next(u, 15, 64, st), "last");  // no newline at the end
  EXPECT_EQ(st, kReadOk);
  next(u, 15, 64, st);
  EXPECT_EQ(st, kReadEof);
  u.rewind(15);
  EXPECT_EQ(next(u, 15, 64, st), "abc");
}

TEST(Units, OpenStatuses) {
  ScratchDir d;
  UnitTable u;
  EXPECT_GT(u.open(15, d.file("missing.txt"), OpenStatus::Existing), 0);
  EXPECT_GT(u.open(15, "   ", OpenStatus::Either), 0);  // a blank name opens nothing
  write_file(d.file("old.txt"), "old\n");
  EXPECT_GT(u.open(19, d.file("old.txt"), OpenStatus::New), 0);
  EXPECT_EQ(read_file(d.file("old.txt")), "old\n");
  EXPECT_EQ(u.open(19, d.file("new.txt") + "    ", OpenStatus::New), 0);  // trailing blanks ignored
  EXPECT_EQ(u.write(19, "REC  "), 0);
  EXPECT_EQ(u.open(20, d.file("old.txt"), OpenStatus::Either), 0);
  u.close(19);
  u.close(20);
  u.close(20);  // closing twice or never-opened units does nothing
  u.close(33);
  EXPECT_EQ(read_file(d.file("new.txt")), "REC  \n");  // data files keep their bytes
  EXPECT_EQ(read_file(d.file("old.txt")), "");
}

TEST(Units, ListingTurnsCarriageControlIntoFormFeedAndBlankLines) {
  ScratchDir d;
  UnitTable u;
  ASSERT_EQ(u.open(7, d.file("l.txt"), OpenStatus::Either, true), 0);
  for (const char* r : {"1", " TEXT   ", "0NACH LEERZEILE", "+ANDERES", "", "1NEUE SEITE"}) u.write(7, r);
  u.close(7);
  EXPECT_EQ(read_file(d.file("l.txt")), "\f\nTEXT\n\nNACH LEERZEILE\nANDERES\n\n\fNEUE SEITE\n");
}

// Many records of every length up to a few hundred bytes, so that the buffer fills and is
// written out many times at every offset, read back as the bytes put together here.
TEST(Units, ManyRecordsAcrossTheBufferReadBackByteForByte) {
  ScratchDir d;
  UnitTable u;
  ASSERT_EQ(u.open(7, d.file("l.txt"), OpenStatus::Either, true), 0);
  ASSERT_EQ(u.open(8, d.file("d.txt"), OpenStatus::Either, false), 0);
  std::string listing;
  std::string data;
  const char controls[] = {' ', '1', '0', '+'};
  for (int i = 0; i < 6000; ++i) {
    const int len = (i * 37) % 301;
    std::string text;
    for (int k = 0; k < len; ++k) text += static_cast<char>('A' + (i + k) % 26);
    const std::string blanks(static_cast<std::size_t>(i % 4), ' ');
    const char cc = controls[i % 4];
    ASSERT_EQ(u.write(7, std::string(1, cc) + text + blanks), 0);
    ASSERT_EQ(u.write(8, text + blanks), 0);
    listing += (cc == '1' ? "\f" : cc == '0' ? "\n" : "") + text + "\n";
    data += text + blanks + "\n";
  }
  u.close(7);
  u.close(8);
  ASSERT_GT(data.size(), 5 * UnitTable::kBufferSize);
  EXPECT_EQ(read_file(d.file("l.txt")), listing);
  EXPECT_EQ(read_file(d.file("d.txt")), data);
}

// Records that fill the buffer to its last byte, or miss it by the one byte of their form
// feed or by their newline.
TEST(Units, RecordsAtTheEndOfTheBuffer) {
  for (const std::size_t room : {std::size_t{9}, std::size_t{10}, std::size_t{11}, std::size_t{12}}) {
    SCOPED_TRACE(room);
    ScratchDir d;
    UnitTable u;
    ASSERT_EQ(u.open(7, d.file("l.txt"), OpenStatus::Either, true), 0);
    // The first record leaves `room` bytes of the buffer free.
    const std::string first(UnitTable::kBufferSize - room - 1, 'F');
    ASSERT_EQ(u.write(7, " " + first), 0);
    ASSERT_EQ(u.write(7, "1NINE CHAR"), 0);  // form feed, 9 bytes, newline: 11 bytes
    ASSERT_EQ(u.write(7, " X"), 0);
    u.close(7);
    EXPECT_EQ(read_file(d.file("l.txt")), first + "\n\fNINE CHAR\nX\n");
  }
}

TEST(Units, ReadingAWriteUnitOrUnopenedUnitIsAnError) {
  ScratchDir d;
  UnitTable u;
  char buf[8];
  int len = 0;
  EXPECT_GT(u.read_line(16, buf, 8, len), 0);
  ASSERT_EQ(u.open(16, d.file("w.txt"), OpenStatus::Either), 0);
  EXPECT_GT(u.read_line(16, buf, 8, len), 0);
  EXPECT_GT(u.write(17, "x"), 0);
  EXPECT_GT(u.open(0, d.file("w.txt"), OpenStatus::Either), 0);
}

}  // namespace
}  // namespace tarvo8

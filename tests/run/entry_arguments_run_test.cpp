// The entry routine reads and writes only the bytes its length arguments give: tested with
// the path and the message buffer at the very end of a readable page, the next page closed.
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "run/run_fixture.h"
#include "tarvo8/t8gros.h"

namespace tarvo8 {
namespace {

using testing_support::pad;
using testing_support::RunFixture;

// Two pages, the second one without any access: n bytes placed at the end of the first
// touch the second page with their next byte.
class PageEnd {
 public:
  PageEnd() {
    page_ = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    void* p = ::mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    base_ = p == MAP_FAILED ? nullptr : static_cast<char*>(p);
    if (base_ != nullptr) ::mprotect(base_ + page_, page_, PROT_NONE);
  }
  ~PageEnd() {
    if (base_ != nullptr) ::munmap(base_, 2 * page_);
  }
  PageEnd(const PageEnd&) = delete;
  PageEnd& operator=(const PageEnd&) = delete;
  bool ok() const { return base_ != nullptr; }
  char* last(std::size_t n) { return base_ + page_ - n; }

 private:
  std::size_t page_ = 0;
  char* base_ = nullptr;
};

class EntryArguments : public RunFixture {
 protected:
  void SetUp() override {
    if (!path_page.ok() || !meld_page.ok()) GTEST_SKIP() << "mmap failed";
    write_inputs();
  }
  // The INI path without padding at the end of its page; the message lines likewise.
  int32_t call_at_page_ends(const std::string& path, int32_t lcini, int32_t lcmeld, std::size_t meld_bytes) {
    char* cini = path_page.last(path.size());
    std::memcpy(cini, path.data(), path.size());
    meld_ = meld_page.last(meld_bytes);
    std::memset(meld_, 'x', meld_bytes);
    int32_t ierr = -1;
    T8GROS(&ierr, meld_, &lcmeld, cini, &lcini);
    return ierr;
  }
  std::string meld(std::size_t from, std::size_t n) const { return std::string(meld_ + from, n); }

  PageEnd path_page;
  PageEnd meld_page;
  char* meld_ = nullptr;
};

TEST_F(EntryArguments, ShortPathAndShortMessageLinesAtPageEnds) {
  // The fixture works in its scratch folder: "run.ini" is the whole path, 7 bytes.
  EXPECT_EQ(call_at_page_ends("run.ini", 7, 40, 4 * 40), 0);
  EXPECT_EQ(meld(0, 40), pad("TARVO-Berechnungsablauf beendet", 40));
  EXPECT_EQ(meld(40, 40), pad("Programmablauf ohne Fehler", 40));
  EXPECT_EQ(meld(80, 80), std::string(80, ' '));
}

TEST_F(EntryArguments, MessageLinesCutToTheirLength) {
  EXPECT_EQ(call_at_page_ends("nix.ini", 7, 10, 4 * 10), 55);
  EXPECT_EQ(meld(0, 10), " Fehler be");
  EXPECT_EQ(meld(10, 30), std::string(30, ' '));
  EXPECT_EQ(call_at_page_ends("run.ini", 7, 1, 4), 0);
  EXPECT_EQ(meld(0, 4), "TP  ");
  EXPECT_EQ(call_at_page_ends("run.ini", 7, 0, 1), 0);
  EXPECT_EQ(meld(0, 1), "x");  // length 0: nothing written
}

TEST_F(EntryArguments, FullBuffersSeeNoChange) {
  // 132 and more keep 4 x 132 bytes; a path length above 256 reads 256 bytes.
  const std::string path = pad("run.ini", 256);
  for (int32_t lcmeld : {132, 133, 500}) {
    SCOPED_TRACE(lcmeld);
    EXPECT_EQ(call_at_page_ends(path, 1000, lcmeld, 4 * 132), 0);
    EXPECT_EQ(meld(0, 132), pad("TARVO-Berechnungsablauf beendet", 132));
    EXPECT_EQ(meld(132, 132), pad("Programmablauf ohne Fehler", 132));
    EXPECT_EQ(meld(264, 264), std::string(264, ' '));
  }
}

TEST_F(EntryArguments, PathLengthCutsThePath) {
  // Only the first 7 bytes count: the rest of the text is not part of the path.
  EXPECT_EQ(call_at_page_ends("run.iniXYZ", 7, 132, 4 * 132), 0);
  EXPECT_EQ(call_at_page_ends("run.ini", 0, 132, 4 * 132), 55);  // an empty path opens nothing
  EXPECT_EQ(call_at_page_ends("run.ini", -5, 132, 4 * 132), 55);
}

}  // namespace
}  // namespace tarvo8

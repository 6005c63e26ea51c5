// Host program: tarvo8 INI runs one computation and exits with its error code.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tarvo8/t8gros.h"

namespace {

// Message lines are Latin-1; the terminal gets UTF-8. Written byte by byte, so that printing
// the message of a run that ran out of memory needs no memory.
void put_latin1_line(const char* s, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      std::putchar(c);
    } else {
      std::putchar(0xC0 | (c >> 6));
      std::putchar(0x80 | (c & 0x3F));
    }
  }
  std::putchar('\n');
}

void usage(std::FILE* f) {
  std::fputs(
      "usage: tarvo8 INI\n"
      "Computes the leveling network that the INI file names (section [Tarvo]) and writes\n"
      "the listing and result files named there. The exit status is the run's error code\n"
      "(0 on success).\n",
      f);
}

// Room for a run's first steps: the buffers of the ten files a run may open (128 KiB each)
// and the texts of its first listing pages. The C++ runtime takes its reserve for exceptions
// (under 100 KiB) as it is loaded, and the program has taken memory since, never given any
// back: where this much is still to be had, that reserve was made, so that a run that runs
// out of memory later gets its exception and ends with its code.
constexpr std::size_t kFirstSteps = std::size_t{2} << 20;

// Asked of malloc, as operator new asks: the runtime's nothrow new throws and catches inside,
// which without the reserve would end the program. Held in a volatile, so that no compiler
// drops the pair of calls.
bool room_for_first_steps() {
  void* volatile p = std::malloc(kFirstSteps);
  std::free(p);
  return p != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  // A closed pipe or a file-size limit is a write error of the run (code 92), which then
  // names no result file, not a signal that ends it half-way.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    usage(stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("tarvo8 %s\n", TARVO8_VERSION);
    return 0;
  }
  if (argc != 2) {
    usage(stderr);
    return 2;
  }
  if (!room_for_first_steps()) {
    const char text[] = "**** SPEICHER ERSCHOEPFT, LAUF ABGEBROCHEN ****";
    put_latin1_line(text, sizeof text - 1);
    return 82;
  }
  const std::size_t n = std::strlen(argv[1]);
  if (n > 256) {
    std::fprintf(stderr, "tarvo8: the INI path is longer than 256 bytes\n");
    return 2;
  }
  char ini[256];
  std::memset(ini, ' ', sizeof ini);
  std::memcpy(ini, argv[1], n);
  char meld[4 * 132];
  const int32_t lmeld = 132;
  const int32_t lini = 256;
  int32_t ierr = 0;
  T8GROS(&ierr, meld, &lmeld, ini, &lini);
  for (int i = 0; i < 4; ++i) {
    std::size_t len = 132;
    const char* line = meld + 132 * i;
    while (len > 0 && line[len - 1] == ' ') --len;
    if (len > 0) put_latin1_line(line, len);
  }
  return static_cast<int>(ierr);
}

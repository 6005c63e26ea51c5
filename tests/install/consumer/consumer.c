/* consumer INI: one run of the installed library; prints the error code and the first
 * message line, and exits with 0 when the run succeeded. */
#include <stdio.h>
#include <string.h>

#include <tarvo8/t8gros.h>

int main(int argc, char** argv) {
  char ini[256];
  char meld[4 * 132];
  const int32_t lmeld = 132;
  const int32_t lini = 256;
  int32_t ierr = -1;
  size_t n;
  if (argc != 2 || (n = strlen(argv[1])) > sizeof ini) return 2;
  memset(ini, ' ', sizeof ini);
  memcpy(ini, argv[1], n);
  T8GROS(&ierr, meld, &lmeld, ini, &lini);
  printf("IERR=%d\n%.132s\n", (int)ierr, meld);
  return ierr == 0 ? 0 : 1;
}

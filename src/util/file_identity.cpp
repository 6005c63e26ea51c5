/*
 * Turns blank-padded names into C strings and asks the kernel what they reach, so that files are
 * compared by device and inode rather than by spelling. Names given as string views pass through
 * c_name first, and a name it rejects, or a blank one, counts as not existing. The comparison in
 * same_file uses inodes once either file exists, and resolved paths only while neither does. The
 * helpers in files report 0 or an error code and keep no state between calls.
 */
#include "util/file_identity.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "util/text.h"

namespace tarvo8 {

namespace files {

int32_t c_name(std::string_view name, char (&out)[PATH_MAX]) {
  const std::string_view n = rtrim(name);
  // The terminator needs a byte too, so the longest name accepted has PATH_MAX - 1 bytes.
  if (n.size() >= sizeof out) return ENAMETOOLONG;
  if (has_control_byte(n)) return EINVAL;
  std::memcpy(out, n.data(), n.size());
  out[n.size()] = '\0';
  return 0;
}

int errno_or(int fallback) { return errno > 0 ? errno : fallback; }

namespace {
constexpr int kMaxLinks = 40;
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

int32_t follow_links(const std::string& path, std::string& out) {
  std::string cur = path;
  // The bound is inclusive: 40 links may be followed, and the 41st look-up must then find
  // something other than a link, else ELOOP. A cycle ends the same way.
  for (int i = 0; i <= kMaxLinks; ++i) {
    struct stat st {};
    if (::lstat(cur.c_str(), &st) != 0) {
      // A missing entry is a success, since a dangling link still names the place where a file
      // would be created.
      if (errno != ENOENT) return errno_or(EIO);
      out = cur;
      return 0;
    }
    if (!S_ISLNK(st.st_mode)) {
      out = cur;
      return 0;
    }
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(cur.c_str(), buf, sizeof buf - 1);
    if (n < 0) return errno_or(EIO);
    buf[n] = '\0';
    // A relative link text counts from the folder holding the link, not the working folder: /a/b
    // pointing to c gives /a/c.
    cur = buf[0] == '/' ? std::string(buf) : folder_of(cur) + buf;
  }
  return ELOOP;
}

int32_t absolute_name(const std::string& path, std::string& out) {
  const std::string folder = folder_of(path);
  const std::string base = path.substr(folder.size());
  // These name a folder, not an entry in one; 'x/' leaves an empty last part.
  if (base.empty() || base == "." || base == "..") return EISDIR;
  char real[PATH_MAX];
  if (::realpath(folder.empty() ? "." : folder.c_str(), real) == nullptr) return errno_or(ENOENT);
  const std::string r(real);
  // The root already ends in '/', so adding another would give '//name'.
  out = (r == "/" ? r : r + "/") + base;
  return 0;
}

int retry_open(const char* path, int flags) {
  int fd = -1;
  do {
    errno = 0;
    fd = ::open(path, flags, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int32_t lock_now(int fd) {
  int r = 0;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r == 0) return 0;
  return errno == EWOULDBLOCK ? kOpenLocked : errno_or(EIO);
}

int32_t clear_nonblock(int fd) {
  const int fl = ::fcntl(fd, F_GETFL);
  if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) return errno_or(EIO);
  return 0;
}

FileIdentity identity_of(const struct stat& st) {
  FileIdentity id;
  id.exists = true;
  id.regular = S_ISREG(st.st_mode);
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  return id;
}

FileIdentity identity_of_fd(int fd) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return FileIdentity{};
  return identity_of(st);
}

FileIdentity identity_of_entry(const char* path) {
  struct stat st {};
  if (::lstat(path, &st) != 0) return FileIdentity{};
  return identity_of(st);
}

bool same_regular(const FileIdentity& a, const FileIdentity& b) {
  return a.exists && b.exists && a.regular && b.regular && a.dev == b.dev && a.ino == b.ino;
}

}  // namespace files

using namespace files;

bool has_control_byte(std::string_view name) {
  for (const char c : rtrim(name)) {
    // Where char is signed, Latin-1 umlauts are negative and would pass for control bytes without
    // the cast.
    if (static_cast<unsigned char>(c) < 0x20) return true;
  }
  return false;
}

bool name_taken(std::string_view name) {
  char path[PATH_MAX];
  if (c_name(name, path) != 0 || path[0] == '\0') return false;
  struct stat st {};
  return ::lstat(path, &st) == 0;
}

FileIdentity file_identity(std::string_view name) {
  FileIdentity id;
  char path[PATH_MAX];
  if (c_name(name, path) != 0 || path[0] == '\0') return id;
  struct stat st {};
  if (::stat(path, &st) != 0) return id;
  return identity_of(st);
}

bool same_file(std::string_view a, std::string_view b) {
  a = rtrim(a);
  b = rtrim(b);
  if (a.empty() || b.empty()) return false;
  const FileIdentity ia = file_identity(a);
  const FileIdentity ib = file_identity(b);
  // With just one of the two present the answer is false, because same_regular needs both.
  if (ia.exists || ib.exists) return same_regular(ia, ib);
  // Neither is there yet: the same name in the same folder, however the folder is spelt and
  // whatever links of the name lead there.
  namespace fs = std::filesystem;
  std::string la;
  std::string lb;
  if (follow_links(std::string(a), la) != 0 || follow_links(std::string(b), lb) != 0) return a == b;
  std::error_code e1;
  std::error_code e2;
  std::error_code e3;
  std::error_code e4;
  // The part of the path that exists is resolved and the rest normalised, so 'out' and './out'
  // compare equal before either is created.
  const fs::path ca = fs::weakly_canonical(fs::absolute(fs::path(la), e1), e2);
  const fs::path cb = fs::weakly_canonical(fs::absolute(fs::path(lb), e3), e4);
  if (e1 || e2 || e3 || e4) return la == lb;
  return ca == cb;
}

}  // namespace tarvo8

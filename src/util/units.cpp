#include "util/units.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

namespace tarvo8 {
namespace {

// The name without trailing blanks as a C string: 0, ENAMETOOLONG when it does not fit, or
// EINVAL when it holds a control byte (a NUL would end the name early, and two names that
// differ behind it would be one file).
int32_t c_name(std::string_view name, char (&out)[PATH_MAX]) {
  const std::string_view n = rtrim(name);
  if (n.size() >= sizeof out) return ENAMETOOLONG;
  if (has_control_byte(n)) return EINVAL;
  std::memcpy(out, n.data(), n.size());
  out[n.size()] = '\0';
  return 0;
}

int errno_or(int fallback) { return errno > 0 ? errno : fallback; }

// Symbolic links followed at most, as the kernel does.
constexpr int kMaxLinks = 40;

// The folder part of a name, with its last '/', or "" for a name in the working folder.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Follows the symbolic links of the name's last part. `out` is the name of the file they end
// at, which need not exist. 0, ELOOP, or the error of a look-up other than a missing file.
int32_t follow_links(const std::string& path, std::string& out) {
  std::string cur = path;
  for (int i = 0; i <= kMaxLinks; ++i) {
    struct stat st {};
    if (::lstat(cur.c_str(), &st) != 0) {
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
    cur = buf[0] == '/' ? std::string(buf) : folder_of(cur) + buf;
  }
  return ELOOP;
}

// The absolute name of a file (existing or not) whose folder exists: the folder's real path
// and the last part. 0 or the error of the folder's look-up (ENOENT for a missing folder).
int32_t absolute_name(const std::string& path, std::string& out) {
  const std::string folder = folder_of(path);
  const std::string base = path.substr(folder.size());
  if (base.empty() || base == "." || base == "..") return EISDIR;
  char real[PATH_MAX];
  if (::realpath(folder.empty() ? "." : folder.c_str(), real) == nullptr) return errno_or(ENOENT);
  const std::string r(real);
  out = (r == "/" ? r : r + "/") + base;
  return 0;
}

// Temporary names are unique within the process by this counter, across processes by the pid.
std::atomic<unsigned> temp_counter{0};

// "<name>.tarvo8-<pid>-<n>.tmp" in the folder of `folder_and_base`; the name's own part is cut
// so that the whole last part stays within the 255 bytes a folder entry may have.
std::string temporary_for(const std::string& folder_and_base) {
  const std::string folder = folder_of(folder_and_base);
  std::string base = folder_and_base.substr(folder.size());
  char tail[64];
  std::snprintf(tail, sizeof tail, ".tarvo8-%ld-%u.tmp", static_cast<long>(::getpid()),
                temp_counter.fetch_add(1) + 1);
  const std::size_t room = 255 - std::strlen(tail);
  if (base.size() > room) base.resize(room);
  return folder + base + tail;
}

int retry_open(const char* path, int flags) {
  int fd = -1;
  do {
    errno = 0;
    fd = ::open(path, flags, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Takes the exclusive lock without waiting: 0, kOpenLocked, or the error of the call.
int32_t lock_now(int fd) {
  int r = 0;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r == 0) return 0;
  return errno == EWOULDBLOCK ? kOpenLocked : errno_or(EIO);
}

// Back to blocking reads and writes once the open has not waited.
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

bool same_regular(const FileIdentity& a, const FileIdentity& b) {
  return a.exists && b.exists && a.regular && b.regular && a.dev == b.dev && a.ino == b.ino;
}

}  // namespace

bool has_control_byte(std::string_view name) {
  for (const char c : rtrim(name)) {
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
  const fs::path ca = fs::weakly_canonical(fs::absolute(fs::path(la), e1), e2);
  const fs::path cb = fs::weakly_canonical(fs::absolute(fs::path(lb), e3), e4);
  if (e1 || e2 || e3 || e4) return la == lb;
  return ca == cb;
}

UnitTable::~UnitTable() { close_all(); }

void UnitTable::fail(int unit, UnitFailure::Kind kind, int32_t err, int64_t line) {
  Unit& x = u_[unit];
  x.err = err;
  if (failure_.kind != UnitFailure::None) return;
  failure_.kind = kind;
  failure_.unit = unit;
  failure_.err = err;
  failure_.line = line;
  failure_.name = x.name;
}

int32_t UnitTable::clash(int unit, const FileIdentity& id, const std::string& target, OutputGuard* guard) const {
  if (guard != nullptr) {
    for (int i = 0; i < guard->n_inputs; ++i) {
      if (!same_regular(id, guard->inputs[i])) continue;
      guard->clash_input = i;
      return kOpenClash;
    }
  }
  for (int j = 1; j <= kMaxUnit; ++j) {
    const Unit& o = u_[j];
    if (j == unit || o.fd < 0 || !o.writing) continue;
    if (!same_regular(id, o.id) && (target.empty() || target != o.target)) continue;
    if (guard != nullptr) guard->clash_unit = j;
    return kOpenClash;
  }
  return 0;
}

// Either and InPlace: the file is opened without losing a byte, compared, locked, and only
// then emptied (Either) or left for the first write to empty (InPlace).
int32_t UnitTable::open_output_in_place(int unit, Unit& x, const char* path, OpenStatus status,
                                        OutputGuard* guard) {
  const int fd = retry_open(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno_or(EIO);
  struct stat st {};
  int32_t e = ::fstat(fd, &st) != 0 ? errno_or(EIO) : 0;
  if (e == 0 && S_ISREG(st.st_mode)) {
    x.id = identity_of(st);
    std::string reached;
    if (follow_links(path, reached) == 0 && absolute_name(reached, x.target) != 0) x.target.clear();
    e = clash(unit, x.id, x.target, guard);
    if (e == 0) e = lock_now(fd);
    if (e == 0 && status == OpenStatus::Either && ::ftruncate(fd, 0) != 0) e = errno_or(EIO);
    x.empty_first = status == OpenStatus::InPlace;
  }
  if (e == 0) e = clear_nonblock(fd);
  if (e != 0) {
    ::close(fd);
    return e;
  }
  x.fd = fd;
  return 0;
}

// Result and NewResult: the name is checked and an existing file locked; the bytes go to a
// new temporary file in the folder of the file the name reaches.
int32_t UnitTable::open_result(int unit, Unit& x, const char* path, OpenStatus status, OutputGuard* guard) {
  std::string reached;
  mode_t mode = 0;
  if (status == OpenStatus::NewResult) {
    struct stat st {};
    if (::lstat(path, &st) == 0) return EEXIST;  // a link of that name, dangling or not, too
    reached = path;
  } else if (const int32_t e = follow_links(path, reached); e != 0) {
    return e;
  }
  struct stat st {};
  if (::stat(reached.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode)) {
      // A device or FIFO is written as it is: there is no file to be cut.
      const int fd = retry_open(reached.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
      if (fd < 0) return errno_or(EIO);
      if (const int32_t e = clear_nonblock(fd); e != 0) {
        ::close(fd);
        return e;
      }
      x.fd = fd;
      return 0;
    }
    // The file to be replaced must be one the run may write, as when it was written in place;
    // it is held locked until the new one has its name.
    const int g = retry_open(reached.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (g < 0) return errno_or(EIO);
    struct stat gs {};
    int32_t e = ::fstat(g, &gs) != 0 ? errno_or(EIO) : 0;
    if (e == 0) {
      x.id = identity_of(gs);
      mode = gs.st_mode & 0777;
      e = absolute_name(reached, x.target);
    }
    if (e == 0) e = clash(unit, x.id, x.target, guard);
    if (e == 0) e = lock_now(g);
    if (e != 0) {
      ::close(g);
      x.id = FileIdentity{};
      x.target.clear();
      return e;
    }
    x.guard_fd = g;
  } else if (errno != ENOENT) {
    return errno_or(EIO);
  } else {
    // Not there yet: no other result file may be bound for the same name.
    int32_t e = absolute_name(reached, x.target);
    if (e == 0) e = clash(unit, x.id, x.target, guard);
    if (e != 0) {
      x.target.clear();
      return e;
    }
  }
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    x.temp = temporary_for(x.target);
    fd = retry_open(x.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int32_t e = errno_or(EIO);
    if (x.guard_fd >= 0) ::close(x.guard_fd);
    x.guard_fd = -1;
    x.id = FileIdentity{};
    x.target.clear();
    x.temp.clear();
    return e;
  }
  // A replaced file's permission bits carry over, as they did when it was written in place.
  if (x.guard_fd >= 0) (void)::fchmod(fd, mode);
  // Messages show a register update file's temporary name in the folder as the INI file spells it.
  x.temp_shown = status == OpenStatus::NewResult ? folder_of(path) + x.temp.substr(folder_of(x.temp).size()) : x.temp;
  x.fd = fd;
  return 0;
}

int32_t UnitTable::open(int unit, std::string_view name, OpenStatus status, bool carriage_control,
                        OutputGuard* guard) {
  if (!valid(unit)) return EBADF;
  close(unit);
  char path[PATH_MAX];
  if (const int32_t e = c_name(name, path); e != 0) return e;
  if (path[0] == '\0') return ENOENT;
  Unit& x = u_[unit];
  if (!x.buf) {
    x.buf.reset(new (std::nothrow) char[kBufferSize]);
    if (!x.buf) return ENOMEM;
  }
  x.status = status;
  if (status == OpenStatus::Existing || status == OpenStatus::New) {
    // Non-blocking for the open alone: a FIFO without a writer or reader must not hold the run.
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    flags |= status == OpenStatus::Existing ? O_RDONLY : O_WRONLY | O_CREAT | O_EXCL;
    const int fd = retry_open(path, flags);
    if (fd < 0) return errno_or(EIO);
    struct stat st {};
    int32_t e = ::fstat(fd, &st) != 0 ? errno_or(EIO) : 0;
    // An input is a regular file: a folder, a FIFO or a device (/dev/zero) has no lines to read.
    if (e == 0 && status == OpenStatus::Existing && !S_ISREG(st.st_mode)) e = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (e == 0) e = clear_nonblock(fd);
    if (e != 0) {
      ::close(fd);
      return e;
    }
    x.fd = fd;
  } else {
    const int32_t e = status == OpenStatus::Either || status == OpenStatus::InPlace
                          ? open_output_in_place(unit, x, path, status, guard)
                          : open_result(unit, x, path, status, guard);
    if (e != 0) {
      x.empty_first = false;
      x.id = FileIdentity{};
      x.target.clear();
      return e;
    }
  }
  x.cc = carriage_control;
  x.writing = status != OpenStatus::Existing;
  x.err = 0;
  x.pos = 0;
  x.end = 0;
  x.line = 0;
  x.kept = false;
  x.name.assign(rtrim(name));
  return 0;
}

void UnitTable::keep(int unit) {
  if (is_output(unit)) u_[unit].kept = true;
}

int32_t UnitTable::read_line(int unit, char* buf, int cap, int& len) {
  len = 0;
  if (!valid(unit) || u_[unit].fd < 0 || u_[unit].writing) return EBADF;
  Unit& x = u_[unit];
  if (x.err != 0) return x.err;
  char* const b = x.buf.get();
  const std::size_t room = cap > 0 ? static_cast<std::size_t>(cap) : 0;
  std::size_t kept = 0;  // bytes copied into buf
  int64_t n = 0;         // bytes of the line so far, newline not counted
  char last = '\0';      // the line's last byte so far
  bool any = false;
  for (;;) {
    if (x.pos == x.end) {
      ssize_t r = 0;
      do {
        r = ::read(x.fd, b, kBufferSize);
      } while (r < 0 && errno == EINTR);
      if (r < 0) {
        fail(unit, UnitFailure::ReadError, errno_or(EIO), x.line + 1);
        return x.err;
      }
      if (r == 0) {
        if (!any) return kReadEof;
        break;  // a last line without its newline
      }
      x.pos = 0;
      x.end = static_cast<std::size_t>(r);
    }
    any = true;
    const char* p = b + x.pos;
    const std::size_t avail = x.end - x.pos;
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', avail));
    const std::size_t take = nl != nullptr ? static_cast<std::size_t>(nl - p) : avail;
    if (take > 0) {
      if (kept < room) {
        const std::size_t c = std::min(take, room - kept);
        std::memcpy(buf + kept, p, c);
        kept += c;
      }
      n += static_cast<int64_t>(take);
      last = p[take - 1];
    }
    x.pos += take + (nl != nullptr ? 1 : 0);
    if (n > kMaxLine) {
      fail(unit, UnitFailure::LongLine, EOVERFLOW, x.line + 1);
      return x.err;
    }
    if (nl != nullptr) break;
  }
  x.line += 1;
  // CRLF lines read like LF lines: the carriage return goes when it is the line's last byte.
  if (last == '\r' && static_cast<int64_t>(kept) == n) --kept;
  len = static_cast<int>(kept);
  return kReadOk;
}

int32_t UnitTable::empty_in_place(int unit) {
  Unit& x = u_[unit];
  x.empty_first = false;
  int r = 0;
  do {
    r = ::ftruncate(x.fd, 0);
  } while (r != 0 && errno == EINTR);
  if (r != 0) fail(unit, UnitFailure::WriteError, errno_or(EIO), 0);
  return x.err;
}

int32_t UnitTable::drain(int unit) {
  Unit& x = u_[unit];
  // An output opened in place loses its old bytes when the first new ones go out.
  if (x.empty_first && x.end > 0 && empty_in_place(unit) != 0) {
    x.end = 0;
    return x.err;
  }
  std::size_t done = 0;
  while (done < x.end && x.err == 0) {
    const ssize_t w = ::write(x.fd, x.buf.get() + done, x.end - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      fail(unit, UnitFailure::WriteError, w < 0 ? errno_or(EIO) : EIO, 0);
      break;
    }
    done += static_cast<std::size_t>(w);
  }
  x.end = 0;
  return x.err;
}

int32_t UnitTable::put(int unit, const char* p, std::size_t n) {
  Unit& x = u_[unit];
  while (n > 0 && x.err == 0) {
    if (x.end == kBufferSize && drain(unit) != 0) break;
    const std::size_t c = std::min(n, kBufferSize - x.end);
    std::memcpy(x.buf.get() + x.end, p, c);
    x.end += c;
    p += c;
    n -= c;
  }
  return x.err;
}

int32_t UnitTable::write(int unit, std::string_view record) {
  if (!valid(unit) || u_[unit].fd < 0 || !u_[unit].writing) return EBADF;
  Unit& x = u_[unit];
  if (x.err != 0) return x.err;
  char lead = '\0';  // form feed or empty line in front of the text, '\0' for none
  std::string_view text = record;
  if (x.cc) {
    const char cc = record.empty() ? ' ' : record[0];
    text = record.empty() ? record : rtrim(record.substr(1));
    lead = cc == '1' ? '\f' : cc == '0' ? '\n' : '\0';
  }
  // The usual case: lead, text and newline fit into the buffer behind what it holds.
  if (text.size() + 2 <= kBufferSize - x.end) {
    char* d = x.buf.get() + x.end;
    if (lead != '\0') *d++ = lead;
    if (!text.empty()) std::memcpy(d, text.data(), text.size());
    d[text.size()] = '\n';
    x.end = static_cast<std::size_t>(d + text.size() + 1 - x.buf.get());
    return 0;
  }
  if (lead != '\0') put(unit, &lead, 1);
  put(unit, text.data(), text.size());
  return put(unit, "\n", 1);
}

int32_t UnitTable::flush(int unit) {
  if (!valid(unit) || u_[unit].fd < 0 || !u_[unit].writing) return 0;
  if (u_[unit].err != 0) return u_[unit].err;
  return drain(unit);
}

void UnitTable::rewind(int unit) {
  if (!valid(unit) || u_[unit].fd < 0) return;
  Unit& x = u_[unit];
  if (x.writing) {
    if (x.err == 0) drain(unit);
  } else {
    x.pos = 0;
    x.end = 0;
    x.line = 0;
  }
  ::lseek(x.fd, 0, SEEK_SET);
}

void UnitTable::give_name(int unit) {
  Unit& x = u_[unit];
  if (x.status == OpenStatus::Result) {
    if (::rename(x.temp.c_str(), x.target.c_str()) == 0) return;
    fail(unit, UnitFailure::WriteError, errno_or(EIO), 0);
    ::unlink(x.temp.c_str());
    return;
  }
  // A file that is never replaced gets its name only while the name is free; a file that
  // appeared there meanwhile keeps it, and the new one stays under its temporary name.
  int r = ::renameat2(AT_FDCWD, x.temp.c_str(), AT_FDCWD, x.target.c_str(), RENAME_NOREPLACE);
  if (r != 0 && (errno == EINVAL || errno == ENOSYS)) {  // a file system without it
    r = ::link(x.temp.c_str(), x.target.c_str());
    if (r == 0) ::unlink(x.temp.c_str());
  }
  if (r == 0) return;
  const bool first = failure_.kind == UnitFailure::None;
  fail(unit, UnitFailure::NameTaken, errno_or(EEXIST), 0);
  if (first) failure_.name.assign(x.temp_shown);
}

void UnitTable::close(int unit) {
  if (!valid(unit) || u_[unit].fd < 0) return;
  Unit& x = u_[unit];
  const bool result = !x.temp.empty();
  // A result file not kept is removed: what it still holds need not go out first.
  if (x.writing && x.err == 0 && !(result && !x.kept)) drain(unit);
  // A kept result file is on the disk before it has its name, so that no crash leaves a
  // name on a file still empty.
  if (result && x.kept && x.err == 0 && ::fsync(x.fd) != 0) fail(unit, UnitFailure::WriteError, errno_or(EIO), 0);
  // A close can report a write that failed late (a full disk over the network).
  if (::close(x.fd) != 0 && x.writing && x.err == 0 && errno != EINTR) {
    fail(unit, UnitFailure::WriteError, errno_or(EIO), 0);
  }
  if (result && x.kept && x.err == 0) {
    give_name(unit);
  } else if (result) {
    ::unlink(x.temp.c_str());
  }
  if (x.guard_fd >= 0) ::close(x.guard_fd);
  x.fd = -1;
  x.guard_fd = -1;
  x.cc = false;
  x.writing = false;
  x.empty_first = false;
  x.kept = false;
  x.status = OpenStatus::Existing;
  x.id = FileIdentity{};
  x.target.clear();
  x.temp.clear();
  x.temp_shown.clear();
  x.err = 0;
  x.pos = 0;
  x.end = 0;
  x.line = 0;
  x.name.blank();
}

void UnitTable::close_all() {
  for (int i = 1; i <= kMaxUnit; ++i) close(i);
}

bool UnitTable::is_open(int unit) const { return valid(unit) && u_[unit].fd >= 0; }

bool UnitTable::is_output(int unit) const { return is_open(unit) && u_[unit].writing; }

FileIdentity UnitTable::identity(int unit) const {
  struct stat st {};
  if (!is_open(unit) || ::fstat(u_[unit].fd, &st) != 0) return FileIdentity{};
  return identity_of(st);
}

std::string_view UnitTable::temporary_name(int unit) const {
  return valid(unit) ? std::string_view(u_[unit].temp_shown) : std::string_view();
}

}  // namespace tarvo8

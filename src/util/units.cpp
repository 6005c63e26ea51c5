#include "util/units.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

namespace tarvo8 {
namespace {

// The name without trailing blanks as a C string; false when it does not fit.
bool c_name(std::string_view name, char (&out)[PATH_MAX]) {
  const std::string_view n = rtrim(name);
  if (n.size() >= sizeof out) return false;
  std::memcpy(out, n.data(), n.size());
  out[n.size()] = '\0';
  return true;
}

int errno_or(int fallback) { return errno > 0 ? errno : fallback; }

}  // namespace

FileIdentity file_identity(std::string_view name) {
  FileIdentity id;
  char path[PATH_MAX];
  if (!c_name(name, path) || path[0] == '\0') return id;
  struct stat st {};
  if (::stat(path, &st) != 0) return id;
  id.exists = true;
  id.regular = S_ISREG(st.st_mode);
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  return id;
}

bool same_file(std::string_view a, std::string_view b) {
  a = rtrim(a);
  b = rtrim(b);
  if (a.empty() || b.empty()) return false;
  const FileIdentity ia = file_identity(a);
  const FileIdentity ib = file_identity(b);
  if (ia.exists || ib.exists) {
    return ia.exists && ib.exists && ia.regular && ib.regular && ia.dev == ib.dev && ia.ino == ib.ino;
  }
  // Neither is there yet: the same name in the same folder, however the folder is spelt.
  namespace fs = std::filesystem;
  std::error_code e1;
  std::error_code e2;
  std::error_code e3;
  std::error_code e4;
  const fs::path ca = fs::weakly_canonical(fs::absolute(fs::path(std::string(a)), e1), e2);
  const fs::path cb = fs::weakly_canonical(fs::absolute(fs::path(std::string(b)), e3), e4);
  if (e1 || e2 || e3 || e4) return a == b;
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

int32_t UnitTable::open(int unit, std::string_view name, OpenStatus status, bool carriage_control) {
  if (!valid(unit)) return EBADF;
  close(unit);
  char path[PATH_MAX];
  if (!c_name(name, path)) return ENAMETOOLONG;
  if (path[0] == '\0') return ENOENT;
  Unit& x = u_[unit];
  if (!x.buf) {
    x.buf.reset(new (std::nothrow) char[kBufferSize]);
    if (!x.buf) return ENOMEM;
  }
  // Non-blocking for the open alone: a FIFO without a writer or reader must not hold the run.
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  if (status == OpenStatus::Existing) flags |= O_RDONLY;
  if (status == OpenStatus::New) flags |= O_WRONLY | O_CREAT | O_EXCL;
  if (status == OpenStatus::Either) flags |= O_WRONLY | O_CREAT | O_TRUNC;
  int fd = -1;
  do {
    errno = 0;
    fd = ::open(path, flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno_or(EIO);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int e = errno_or(EIO);
    ::close(fd);
    return e;
  }
  // An input is a regular file: a folder, a FIFO or a device (/dev/zero) has no lines to read.
  if (status == OpenStatus::Existing && !S_ISREG(st.st_mode)) {
    ::close(fd);
    return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  }
  const int fl = ::fcntl(fd, F_GETFL);
  if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
    const int e = errno_or(EIO);
    ::close(fd);
    return e;
  }
  x.fd = fd;
  x.cc = carriage_control;
  x.writing = status != OpenStatus::Existing;
  x.err = 0;
  x.pos = 0;
  x.end = 0;
  x.line = 0;
  x.name.assign(rtrim(name));
  return 0;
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

int32_t UnitTable::drain(int unit) {
  Unit& x = u_[unit];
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

void UnitTable::close(int unit) {
  if (!valid(unit) || u_[unit].fd < 0) return;
  Unit& x = u_[unit];
  if (x.writing && x.err == 0) drain(unit);
  // A close can report a write that failed late (a full disk over the network).
  if (::close(x.fd) != 0 && x.writing && x.err == 0 && errno != EINTR) {
    fail(unit, UnitFailure::WriteError, errno_or(EIO), 0);
  }
  x.fd = -1;
  x.cc = false;
  x.writing = false;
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

}  // namespace tarvo8

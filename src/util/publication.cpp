#include "util/publication.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tarvo8 {

using namespace files;

namespace {

// Temporary names are unique within the process by this counter, across processes by the pid
// and, where two processes share a pid (containers), by the exclusive create.
std::atomic<unsigned> temp_counter{0};

// "<name>.tarvo8-<pid>-<n>.tmp" in the folder of `target`; the name's own part is cut so that
// the whole last part stays within the 255 bytes a folder entry may have.
std::string temporary_for(const std::string& target) {
  const std::string folder = folder_of(target);
  std::string base = target.substr(folder.size());
  char tail[64];
  std::snprintf(tail, sizeof tail, ".tarvo8-%ld-%u.tmp", static_cast<long>(::getpid()),
                temp_counter.fetch_add(1) + 1);
  const std::size_t room = 255 - std::strlen(tail);
  if (base.size() > room) base.resize(room);
  return folder + base + tail;
}

bool is(const char* path, const FileIdentity& id) { return same_regular(identity_of_entry(path), id); }

// Moves `from` to `to` where nothing stands under `to`: 0 or the error (EEXIST when taken).
int rename_free(const char* from, const char* to) {
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno_or(EIO);
  // A file system without it: a hard link is never made over an existing name either.
  if (::link(from, to) != 0) return errno_or(EIO);
  ::unlink(from);
  return 0;
}

int swap_names(const char* a, const char* b) {
  return ::renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE) == 0 ? 0 : errno_or(EIO);
}

// Puts the temporary file under the name of a claim that found a file there, only while it
// is that file: swapped (the old file then stands under the temporary name) where the file
// system can, otherwise checked and replaced.
int32_t replace_held(Claim& c) {
  const int32_t e = swap_names(c.temp.c_str(), c.target.c_str());
  if (e == 0) {
    if (is(c.temp.c_str(), c.found)) {
      c.given = true;
      c.swapped = true;
      return 0;
    }
    (void)swap_names(c.temp.c_str(), c.target.c_str());  // another file stood there: back
    return EEXIST;
  }
  if (e != EINVAL && e != ENOSYS) return e;
  if (!is(c.target.c_str(), c.found)) return EEXIST;
  if (::rename(c.temp.c_str(), c.target.c_str()) != 0) return errno_or(EIO);
  c.given = true;
  return 0;
}

void take_back(Claim& c) {
  if (!c.given) return;
  if (c.swapped) {
    if (swap_names(c.temp.c_str(), c.target.c_str()) == 0) c.given = c.swapped = false;
  } else if (c.held_fd < 0 && is(c.target.c_str(), c.temp_id)) {
    if (rename_free(c.target.c_str(), c.temp.c_str()) == 0) c.given = false;
  }
}

// The old file a swap left under the temporary name goes.
void drop_displaced(Claim& c) {
  if (c.swapped && is(c.temp.c_str(), c.found)) ::unlink(c.temp.c_str());
}

// Syncs the folder of a target, so that the name it was given survives a power loss.
void sync_folder(const std::string& target) {
  char folder[PATH_MAX];
  const std::size_t slash = target.rfind('/');
  if (slash == std::string::npos || slash + 1 >= sizeof folder) return;
  std::memcpy(folder, target.data(), slash + 1);
  folder[slash + 1] = '\0';
  const int fd = retry_open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// Whether two names lie in one folder (compared without allocating: the names are given).
bool same_folder(const std::string& a, const std::string& b) {
  const std::size_t sa = a.rfind('/');
  const std::size_t sb = b.rfind('/');
  return sa == sb && (sa == std::string::npos || a.compare(0, sa, b, 0, sb) == 0);
}

void sync_folders(Claim* const* cs, int n) {
  for (int i = 0; i < n; ++i) {
    bool before = false;  // a folder synced for an earlier claim
    for (int j = 0; j < i && !before; ++j) before = same_folder(cs[j]->target, cs[i]->target);
    if (!before) sync_folder(cs[i]->target);
  }
}

}  // namespace

int32_t claim_name(Claim& c, const char* path, bool never_replace) {
  release_claim(c);
  std::string reached;
  if (never_replace) {
    struct stat st {};
    if (::lstat(path, &st) == 0) return EEXIST;  // a link of that name, dangling or not, too
    reached = path;
  } else if (const int32_t e = follow_links(path, reached); e != 0) {
    return e;
  }
  c.never_replace = never_replace;
  c.name = path;
  struct stat st {};
  if (::stat(reached.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    // The file to be replaced must be one the run may write, as when it was written in place.
    c.held_fd = retry_open(reached.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (c.held_fd < 0) return errno_or(EIO);
    struct stat gs {};
    if (::fstat(c.held_fd, &gs) != 0) {
      const int32_t e = errno_or(EIO);
      release_claim(c);
      return e;
    }
    c.found = identity_of(gs);
    c.mode = gs.st_mode & 0777;
    c.gid = gs.st_gid;
  } else if (errno != ENOENT) {
    return errno_or(EIO);
  }
  if (const int32_t e = absolute_name(reached, c.target); e != 0) {
    release_claim(c);
    return e;
  }
  return 0;
}

int32_t hold_claim(Claim& c) { return c.held_fd < 0 ? 0 : lock_now(c.held_fd); }

int make_temporary(Claim& c, const Claim* const* others, int n_others, int32_t* err) {
  *err = 0;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    c.temp = temporary_for(c.target);
    bool bound = c.temp == c.target;  // a name the run will give: not a temporary one
    for (int i = 0; i < n_others && !bound; ++i) bound = others[i]->target == c.temp;
    if (bound) continue;
    // Messages show a register update file's temporary name in the folder as the INI file
    // spells it. Made before the file, so that nothing made can be lost to a failed allocation.
    c.temp_shown = c.never_replace ? folder_of(c.name) + c.temp.substr(folder_of(c.temp).size()) : c.temp;
    fd = retry_open(c.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    *err = errno_or(EEXIST);
    c.temp.clear();
    c.temp_shown.clear();
    return -1;
  }
  c.temp_id = identity_of_fd(fd);
  // Another run that names the temporary file finds it locked.
  int32_t e = lock_now(fd);
  if (e == 0 && c.held_fd >= 0) {
    // A replaced file's group and permission bits carry over, as they did when it was written
    // in place; a group the running user is no member of stays the user's own.
    (void)::fchown(fd, static_cast<uid_t>(-1), c.gid);
    if (::fchmod(fd, c.mode) != 0) e = errno_or(EIO);
  }
  if (e != 0) {
    ::close(fd);
    ::unlink(c.temp.c_str());
    c.temp.clear();
    c.temp_shown.clear();
    *err = e == kOpenLocked ? EEXIST : e;
    return -1;
  }
  return fd;
}

bool claim_holds(const Claim& c) {
  if (!c.active() || c.temp.empty() || !is(c.temp.c_str(), c.temp_id)) return false;
  if (!c.never_replace) {
    // The name still leads where it led.
    std::string reached;
    std::string target;
    if (follow_links(c.name, reached) != 0 || absolute_name(reached, target) != 0 || target != c.target) return false;
  }
  if (c.held_fd >= 0) return is(c.target.c_str(), c.found);
  struct stat st {};
  return ::lstat(c.target.c_str(), &st) != 0 && errno == ENOENT;
}

int32_t give_names(Claim* const* cs, int n, int* failed) {
  *failed = -1;
  int32_t e = 0;
  // The names that were free first: they are given without replacing anything and can be
  // taken back; then the replacements.
  for (int pass = 0; pass < 2 && e == 0; ++pass) {
    for (int i = 0; i < n && e == 0; ++i) {
      Claim& c = *cs[i];
      if ((pass == 0) != (c.held_fd < 0)) continue;
      if (!is(c.temp.c_str(), c.temp_id)) {
        e = EEXIST;  // the temporary file is no longer the run's own
      } else {
        e = pass == 0 ? rename_free(c.temp.c_str(), c.target.c_str()) : replace_held(c);
        if (pass == 0 && e == 0) c.given = true;
      }
      if (e != 0) *failed = i;
    }
  }
  if (e != 0) {
    for (int i = n - 1; i >= 0; --i) take_back(*cs[i]);
    return e;
  }
  for (int i = 0; i < n; ++i) drop_displaced(*cs[i]);
  sync_folders(cs, n);
  for (int i = 0; i < n; ++i) {
    cs[i]->temp.clear();  // it has its name now
    release_claim(*cs[i]);
  }
  return 0;
}

void empty_name(Claim& c) {
  if (c.active() && !c.temp.empty() && c.held_fd >= 0 && is(c.temp.c_str(), c.temp_id) &&
      ::truncate(c.temp.c_str(), 0) == 0 && replace_held(c) == 0) {
    drop_displaced(c);
    c.temp.clear();
    Claim* one[1] = {&c};
    sync_folders(one, 1);
  }
  release_claim(c);
}

void release_claim(Claim& c, bool keep_temporary) {
  if (!c.temp.empty() && !keep_temporary && is(c.temp.c_str(), c.temp_id)) ::unlink(c.temp.c_str());
  if (c.held_fd >= 0) ::close(c.held_fd);
  c.held_fd = -1;
  c.given = false;
  c.swapped = false;
  c.never_replace = false;
  c.found = FileIdentity{};
  c.temp_id = FileIdentity{};
  c.mode = 0;
  c.gid = 0;
  c.name.clear();
  c.target.clear();
  c.temp.clear();
  c.temp_shown.clear();
}

}  // namespace tarvo8

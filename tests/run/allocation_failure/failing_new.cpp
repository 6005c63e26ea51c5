// Every form of the global operator new and delete, replaced for the whole program (the
// library's code included). C-level allocations (malloc from the C library, the system's
// thread stacks) are not counted.
#include "run/allocation_failure/failing_new.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace tarvo8::failing_new {
namespace {

// The three atomics are the state shared by every allocating thread: armed switches counting on,
// made numbers the allocations, failing holds the number to refuse. Their initial values are
// constants, so an operator new that runs during start-up, before main, already finds the switch
// off.
std::atomic<bool> armed{false};
std::atomic<int64_t> made{0};
std::atomic<int64_t> failing{0};

// True when this allocation is the one to fail.
bool fails_now() {
  // While the switch is off the counter stays untouched, so memory taken between two armed
  // stretches does not shift the numbering.
  if (!armed.load(std::memory_order_relaxed)) return false;
  // fetch_add returns the value before the addition, hence the + 1: after arm(1) the first
  // allocation gets 0 + 1 = 1 and fails. Concurrent callers get different numbers, so no two share
  // the failing one, and a target of 0 is below the first number.
  const int64_t k = made.fetch_add(1) + 1;
  return k == failing.load(std::memory_order_relaxed);
}

// Null stands for the chosen failure as well as for a real lack of memory; callers cannot tell
// them apart.
void* get(std::size_t n, std::size_t align) {
  if (fails_now()) return nullptr;
  // malloc(0) may return null, which would look like a failed allocation, while operator new owes
  // a non-null pointer even for size 0.
  if (n == 0) n = 1;
  if (align <= alignof(std::max_align_t)) return std::malloc(n);
  void* p = nullptr;
  // posix_memalign reports failure by its return code, not through p. Its blocks are released with
  // free, like those of malloc.
  return ::posix_memalign(&p, align, n) == 0 ? p : nullptr;
}

void* get_or_throw(std::size_t n, std::size_t align) {
  void* p = get(n, align);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

void arm(int64_t fail_at) {
  // The switch goes on last; turned on first, it would let another thread take a number before the
  // counter is reset.
  made = 0;
  failing = fail_at;
  armed = true;
}

int64_t disarm() {
  armed = false;
  failing = 0;
  // The counter keeps its value until the next arm, and the refused allocation is included in it.
  return made.load();
}

}  // namespace tarvo8::failing_new

namespace {
using tarvo8::failing_new::get;
using tarvo8::failing_new::get_or_throw;
constexpr std::size_t kPlain = alignof(std::max_align_t);
std::size_t al(std::align_val_t a) { return static_cast<std::size_t>(a); }
}  // namespace

void* operator new(std::size_t n) { return get_or_throw(n, kPlain); }
void* operator new[](std::size_t n) { return get_or_throw(n, kPlain); }
// The nothrow forms call get directly: an exception leaving a noexcept function would end the
// program.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return get(n, kPlain); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return get(n, kPlain); }
void* operator new(std::size_t n, std::align_val_t a) { return get_or_throw(n, al(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return get_or_throw(n, al(a)); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return get(n, al(a)); }
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return get(n, al(a)); }

// All the delete forms can end in free because both branches of get return memory that free
// accepts; size and alignment are not needed, and a null pointer is ignored.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

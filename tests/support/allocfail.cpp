// libvarnica_allocfail.so: loaded with LD_PRELOAD into a program under test,
// it makes one chosen memory allocation fail, as an exhausted machine would.
//
//   VARNICA_ALLOC_FAIL=N      the N-th allocation (from 1) fails: malloc,
//                             calloc, realloc and the aligned forms give null
//                             with ENOMEM, operator new throws std::bad_alloc
//                             (its nothrow forms give null)
//   VARNICA_ALLOC_COUNT=FILE  at the end of the run the number of
//                             allocations counted is written to FILE
//   VARNICA_ALLOC_TRACE=1     the failing allocation's call stack goes to
//                             standard error (to find it when a sweep fails)
//
// Counting begins when the shim starts (after the C and C++ libraries,
// before the program's own start-up), so that a given N names the same
// allocation run after run. Both variables are taken out of the
// environment at once: a program the run starts counts nothing.
//
// The real allocators are reached through the next definition after this
// library (the C library's, or a sanitizer's), so the shim also works under
// AddressSanitizer (with ASAN_OPTIONS=verify_asan_link_order=0). Inside
// operator new the allocation it makes in turn is not counted again.
//
// Two kinds of the C library's own allocations are neither counted nor
// failed, since no program calling it can handle their failure: those of
// the user-database look-ups (getpwuid_r and its kin), where this C
// library (glibc 2.36) then crashes (nss_database.c asserts or reads a null
// pointer), and those of dlopen, which then reports the module missing
// ("No such file or directory") or aborts the process ("failed to register
// TLS destructor"). The same holds for two steps of Qt (6.4) that our
// programs only call: building the QApplication object (its thread record
// half made, it crashes in ~QObjectPrivate) and FcInit, the font library's
// start-up that it may run as late as its own tear-down (it then reads a
// null pointer). Qt (6.4) is no more able to go on without memory anywhere
// else (a failed connect crashes it): what its libraries allocate for
// themselves is not counted either, while every allocation of our own code,
// and of its calls to the C library, is.
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

using MallocFn = void* (*)(size_t);
using CallocFn = void* (*)(size_t, size_t);
using ReallocFn = void* (*)(void*, size_t);
using FreeFn = void (*)(void*);
using MemalignFn = int (*)(void**, size_t, size_t);
using AlignedAllocFn = void* (*)(size_t, size_t);
using ExitFn = void (*)(int);
using PwuidFn = int (*)(uid_t, passwd*, char*, size_t, passwd**);
using PwnamFn = int (*)(const char*, passwd*, char*, size_t, passwd**);
using PwuidPlainFn = passwd* (*)(uid_t);
using DlopenFn = void* (*)(const char*, int);
using PwnamPlainFn = passwd* (*)(const char*);
using FcInitFn = int (*)();
using QApplicationFn = void (*)(void*, int&, char**, int);
using NewFn = void* (*)(size_t);
using NewNothrowFn = void* (*)(size_t, const std::nothrow_t&);
using NewAlignedFn = void* (*)(size_t, std::align_val_t);
using NewAlignedNothrowFn = void* (*)(size_t, std::align_val_t, const std::nothrow_t&);

struct Next {
  MallocFn malloc_fn = nullptr;
  CallocFn calloc_fn = nullptr;
  ReallocFn realloc_fn = nullptr;
  FreeFn free_fn = nullptr;
  MemalignFn posix_memalign_fn = nullptr;
  AlignedAllocFn aligned_alloc_fn = nullptr;
  AlignedAllocFn memalign_fn = nullptr;
  PwuidFn getpwuid_r_fn = nullptr;
  PwnamFn getpwnam_r_fn = nullptr;
  PwuidPlainFn getpwuid_fn = nullptr;
  DlopenFn dlopen_fn = nullptr;
  FcInitFn fc_init_fn = nullptr;
  QApplicationFn qapplication_fn = nullptr;
  PwnamPlainFn getpwnam_fn = nullptr;
  ExitFn exit_fn = nullptr;      // _exit
  ExitFn big_exit_fn = nullptr;  // _Exit
  NewFn new_fn = nullptr;
  NewFn new_array_fn = nullptr;
  NewNothrowFn new_nothrow_fn = nullptr;
  NewNothrowFn new_array_nothrow_fn = nullptr;
  NewAlignedFn new_aligned_fn = nullptr;
  NewAlignedFn new_array_aligned_fn = nullptr;
  NewAlignedNothrowFn new_aligned_nothrow_fn = nullptr;
  NewAlignedNothrowFn new_array_aligned_nothrow_fn = nullptr;
};

// The shim's own state: it lives as long as the process and is reached
// from allocator entry points that have no owner to ask.
Next g_next;
std::atomic<int> g_resolving{0};
std::atomic<long> g_count{0};
long g_fail_at = 0;       // 0: nothing fails
bool g_trace = false;     // print the failing allocation's call stack
bool g_counting = false;  // set once the shim has started
char g_count_file[4096];  // where the count goes at the end ("" for nowhere)

// The allocations dlsym makes while the next allocators are looked up come
// from here; they are never given back.
alignas(std::max_align_t) char g_arena[16384];
std::atomic<size_t> g_arena_used{0};

// Inside an operator new of the shim: the allocation it passes on is the
// same one, already counted. Inside a user-database look-up: none counts.
thread_local int t_inside_new = 0;

void* arena_take(size_t size) {
  const size_t step = (size + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
  const size_t at = g_arena_used.fetch_add(step);
  if (at + step > sizeof g_arena) return nullptr;
  return g_arena + at;
}

bool from_arena(const void* p) {
  const char* c = static_cast<const char*>(p);
  return c >= g_arena && c < g_arena + sizeof g_arena;
}

template <typename Fn>
void look_up(Fn* slot, const char* name) {
  *slot = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

void resolve() {
  if (g_next.free_fn) return;
  g_resolving.fetch_add(1);
  look_up(&g_next.malloc_fn, "malloc");
  look_up(&g_next.calloc_fn, "calloc");
  look_up(&g_next.realloc_fn, "realloc");
  look_up(&g_next.posix_memalign_fn, "posix_memalign");
  look_up(&g_next.aligned_alloc_fn, "aligned_alloc");
  look_up(&g_next.memalign_fn, "memalign");
  look_up(&g_next.new_fn, "_Znwm");
  look_up(&g_next.new_array_fn, "_Znam");
  look_up(&g_next.new_nothrow_fn, "_ZnwmRKSt9nothrow_t");
  look_up(&g_next.new_array_nothrow_fn, "_ZnamRKSt9nothrow_t");
  look_up(&g_next.new_aligned_fn, "_ZnwmSt11align_val_t");
  look_up(&g_next.new_array_aligned_fn, "_ZnamSt11align_val_t");
  look_up(&g_next.new_aligned_nothrow_fn, "_ZnwmSt11align_val_tRKSt9nothrow_t");
  look_up(&g_next.new_array_aligned_nothrow_fn, "_ZnamSt11align_val_tRKSt9nothrow_t");
  look_up(&g_next.getpwuid_r_fn, "getpwuid_r");
  look_up(&g_next.getpwnam_r_fn, "getpwnam_r");
  look_up(&g_next.getpwuid_fn, "getpwuid");
  look_up(&g_next.dlopen_fn, "dlopen");
  look_up(&g_next.fc_init_fn, "FcInit");
  look_up(&g_next.qapplication_fn, "_ZN12QApplicationC1ERiPPci");
  look_up(&g_next.getpwnam_fn, "getpwnam");
  look_up(&g_next.exit_fn, "_exit");
  look_up(&g_next.big_exit_fn, "_Exit");
  look_up(&g_next.free_fn, "free");
  g_resolving.fetch_sub(1);
}

bool resolving() { return g_resolving.load() > 0 && !g_next.free_fn; }

// Where Qt's libraries lie in memory, as loaded at start-up.
struct CodeRange {
  uintptr_t begin = 0, end = 0;
};
CodeRange g_qt_code[32];
std::atomic<int> g_qt_ranges{0};

int note_qt_library(dl_phdr_info* info, size_t, void*) {
  // Qt and the libraries it alone calls here, for fonts and its event loop
  // (glib ends the process when an allocation fails).
  static const char* const kLibraries[] = {"/libQt6", "/libfontconfig", "/libexpat", "/libfreetype", "/libglib-2.0"};
  bool wanted = false;
  for (const char* name : kLibraries) wanted = wanted || (info->dlpi_name && std::strstr(info->dlpi_name, name));
  if (!wanted) return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& seg = info->dlpi_phdr[i];
    if (seg.p_type != PT_LOAD || (seg.p_flags & PF_X) == 0) continue;
    const int n = g_qt_ranges.load();
    if (n == static_cast<int>(sizeof g_qt_code / sizeof g_qt_code[0])) return 1;
    g_qt_code[n].begin = info->dlpi_addr + seg.p_vaddr;
    g_qt_code[n].end = g_qt_code[n].begin + seg.p_memsz;
    g_qt_ranges.store(n + 1);
  }
  return 0;
}

bool in_qt_code(const void* address) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(address);
  for (int i = 0; i < g_qt_ranges.load(); ++i)
    if (at >= g_qt_code[i].begin && at < g_qt_code[i].end) return true;
  return false;
}

// Whether the allocation comes from Qt's libraries: its caller, or one of
// the few frames above it (a C library call such as strdup made by them).
bool in_qt(const void* caller) {
  if (g_qt_ranges.load() == 0) return false;
  if (in_qt_code(caller)) return true;
  constexpr int kFramesLooked = 6;
  void* frames[kFramesLooked];
  const int depth = backtrace(frames, kFramesLooked);
  for (int i = 0; i < depth; ++i)
    if (in_qt_code(frames[i])) return true;
  return false;
}

// Counts one allocation made from `caller`; true when it is the one to fail.
bool fails_now(const void* caller) {
  if (!g_counting || t_inside_new > 0 || in_qt(caller)) return false;
  const long n = g_count.fetch_add(1) + 1;
  if (n != g_fail_at) return false;
  if (g_trace) {
    void* frames[64];
    const int depth = backtrace(frames, 64);
    backtrace_symbols_fd(frames, depth, STDERR_FILENO);
  }
  return true;
}

struct InsideNew {
  InsideNew() { ++t_inside_new; }
  ~InsideNew() { --t_inside_new; }
  InsideNew(const InsideNew&) = delete;
  InsideNew& operator=(const InsideNew&) = delete;
};

// Reads a decimal number; 0 for anything else.
long number_of(const char* text) {
  long n = 0;
  for (; text && *text >= '0' && *text <= '9'; ++text) n = n * 10 + (*text - '0');
  return n;
}

__attribute__((constructor)) void start() {
  resolve();
  const char* fail = std::getenv("VARNICA_ALLOC_FAIL");
  g_fail_at = number_of(fail);
  g_trace = number_of(std::getenv("VARNICA_ALLOC_TRACE")) != 0;
  if (g_trace) {
    void* warm[1];
    backtrace(warm, 1);  // loads what backtrace needs before anything fails
  }
  const char* count = std::getenv("VARNICA_ALLOC_COUNT");
  if (count && std::strlen(count) < sizeof g_count_file) std::strcpy(g_count_file, count);
  unsetenv("VARNICA_ALLOC_FAIL");
  unsetenv("VARNICA_ALLOC_COUNT");
  unsetenv("VARNICA_ALLOC_TRACE");
  dl_iterate_phdr(note_qt_library, nullptr);
  if (g_qt_ranges.load() > 0) {
    void* warm[1];
    backtrace(warm, 1);
  }
  g_counting = true;
}

__attribute__((destructor)) void finish() {
  if (!g_counting) return;
  g_counting = false;
  if (!g_count_file[0]) return;
  char text[32];
  const int n = std::snprintf(text, sizeof text, "%ld\n", g_count.load());
  const int fd = open(g_count_file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  if (n > 0 && write(fd, text, static_cast<size_t>(n)) < 0) {
    // Nothing to be done: the test then finds no count.
  }
  close(fd);
}

}  // namespace

extern "C" {

void* malloc(size_t size) {
  if (resolving()) return arena_take(size);
  resolve();
  if (fails_now(__builtin_return_address(0))) {
    errno = ENOMEM;
    return nullptr;
  }
  return g_next.malloc_fn(size);
}

void* calloc(size_t count, size_t size) {
  if (resolving()) {
    if (size != 0 && count > static_cast<size_t>(-1) / size) return nullptr;
    return arena_take(count * size);  // static memory is zero already
  }
  resolve();
  if (fails_now(__builtin_return_address(0))) {
    errno = ENOMEM;
    return nullptr;
  }
  return g_next.calloc_fn(count, size);
}

void* realloc(void* p, size_t size) {
  resolve();
  if (from_arena(p)) {
    void* moved = malloc(size);
    const size_t left = static_cast<size_t>(g_arena + sizeof g_arena - static_cast<char*>(p));
    if (moved) std::memcpy(moved, p, size < left ? size : left);
    return moved;
  }
  if (fails_now(__builtin_return_address(0))) {
    errno = ENOMEM;
    return nullptr;
  }
  return g_next.realloc_fn(p, size);
}

void free(void* p) {
  if (p == nullptr || from_arena(p)) return;
  resolve();
  g_next.free_fn(p);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
  resolve();
  if (fails_now(__builtin_return_address(0))) return ENOMEM;
  return g_next.posix_memalign_fn(out, alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
  resolve();
  if (fails_now(__builtin_return_address(0))) {
    errno = ENOMEM;
    return nullptr;
  }
  return g_next.aligned_alloc_fn(alignment, size);
}

void* memalign(size_t alignment, size_t size) {
  resolve();
  if (fails_now(__builtin_return_address(0))) {
    errno = ENOMEM;
    return nullptr;
  }
  return g_next.memalign_fn(alignment, size);
}

int getpwuid_r(uid_t uid, passwd* entry, char* buffer, size_t size, passwd** found) {
  resolve();
  InsideNew uncounted;
  return g_next.getpwuid_r_fn(uid, entry, buffer, size, found);
}

int getpwnam_r(const char* name, passwd* entry, char* buffer, size_t size, passwd** found) {
  resolve();
  InsideNew uncounted;
  return g_next.getpwnam_r_fn(name, entry, buffer, size, found);
}

passwd* getpwuid(uid_t uid) {
  resolve();
  InsideNew uncounted;
  return g_next.getpwuid_fn(uid);
}

passwd* getpwnam(const char* name) {
  resolve();
  InsideNew uncounted;
  return g_next.getpwnam_fn(name);
}

void* dlopen(const char* file, int mode) {
  resolve();
  InsideNew uncounted;
  return g_next.dlopen_fn(file, mode);
}

int FcInit() {
  resolve();
  InsideNew uncounted;
  return g_next.fc_init_fn ? g_next.fc_init_fn() : 0;
}

}  // extern "C"

// QApplication::QApplication(int& argc, char** argv, int flags), as a
// program linked with Qt calls it.
void qapplication_made(void* self, int& argc, char** argv, int flags) __asm__("_ZN12QApplicationC1ERiPPci");
void qapplication_made(void* self, int& argc, char** argv, int flags) {
  resolve();
  InsideNew uncounted;
  g_next.qapplication_fn(self, argc, argv, flags);
}

extern "C" {

// A program that ends without exit handlers (_exit, _Exit) has its count
// written all the same.
void _exit(int status) {  // noreturn, as the C library declares it
  resolve();
  finish();
  g_next.exit_fn(status);
  __builtin_unreachable();
}

void _Exit(int status) {  // noreturn, as the C library declares it
  resolve();
  finish();
  g_next.big_exit_fn(status);
  __builtin_unreachable();
}

}  // extern "C"

void* operator new(size_t size) {
  resolve();
  if (fails_now(__builtin_return_address(0))) throw std::bad_alloc();
  InsideNew inside;
  return g_next.new_fn(size);
}

void* operator new[](size_t size) {
  resolve();
  if (fails_now(__builtin_return_address(0))) throw std::bad_alloc();
  InsideNew inside;
  return g_next.new_array_fn(size);
}

void* operator new(size_t size, const std::nothrow_t& tag) noexcept {
  resolve();
  if (fails_now(__builtin_return_address(0))) return nullptr;
  InsideNew inside;
  return g_next.new_nothrow_fn(size, tag);
}

void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
  resolve();
  if (fails_now(__builtin_return_address(0))) return nullptr;
  InsideNew inside;
  return g_next.new_array_nothrow_fn(size, tag);
}

void* operator new(size_t size, std::align_val_t alignment) {
  resolve();
  if (fails_now(__builtin_return_address(0))) throw std::bad_alloc();
  InsideNew inside;
  return g_next.new_aligned_fn(size, alignment);
}

void* operator new[](size_t size, std::align_val_t alignment) {
  resolve();
  if (fails_now(__builtin_return_address(0))) throw std::bad_alloc();
  InsideNew inside;
  return g_next.new_array_aligned_fn(size, alignment);
}

void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept {
  resolve();
  if (fails_now(__builtin_return_address(0))) return nullptr;
  InsideNew inside;
  return g_next.new_aligned_nothrow_fn(size, alignment, tag);
}

void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept {
  resolve();
  if (fails_now(__builtin_return_address(0))) return nullptr;
  InsideNew inside;
  return g_next.new_array_aligned_nothrow_fn(size, alignment, tag);
}

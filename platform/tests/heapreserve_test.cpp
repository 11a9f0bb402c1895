// Memory reserved ahead is there when the work asks for it: allocations up
// to the reservation are served from pages already mapped, and a request
// too small to be worth it, or too large, is left or cut.
#include "platform/heapreserve.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/testsupport.h"

namespace {

constexpr int kNotHere = 77;  // the system or the allocator could not reserve

long faults_so_far() {
  struct rusage use {};
  getrusage(RUSAGE_SELF, &use);
  return use.ru_minflt;
}

// Runs `body` in a child process, since the reservation changes how the
// process's allocator works for the rest of its life; the child's exit code.
int in_child(const std::function<int()>& body) {
  const int status = vtest::in_child(body);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HeapReserve, TheWorkThatFollowsFindsItsPagesMapped) {
  constexpr size_t kReserve = size_t{2} << 20;
  // Vectors and blocks of the sizes a stored program's segments take, all
  // written through, as the work would.
  constexpr size_t kBlocks[] = {size_t{256} << 10, size_t{128} << 10, size_t{512} << 10, size_t{64} << 10};
  const int rc = in_child([&] {
    const size_t mapped = heap_reserve(kReserve);
    if (mapped == 0) return kNotHere;
    if (mapped > kReserve) return 1;
    const long before = faults_so_far();
    void* blocks[std::size(kBlocks)] = {};
    size_t total = 0;
    for (size_t i = 0; i < std::size(kBlocks); ++i) {
      blocks[i] = std::malloc(kBlocks[i]);
      if (blocks[i] == nullptr) return 2;
      std::memset(blocks[i], 1, kBlocks[i]);
      total += kBlocks[i];
    }
    const long taken = faults_so_far() - before;
    for (void* b : blocks) std::free(b);
    // Without the reservation each page of them is a fault of its own.
    const long pages = static_cast<long>(total / static_cast<size_t>(sysconf(_SC_PAGESIZE)));
    return taken < pages / 8 ? 0 : 3;
  });
  if (rc == kNotHere) GTEST_SKIP() << "this system or allocator reserves nothing ahead";
  EXPECT_EQ(rc, 0) << "1: more mapped than asked; 2: no memory; 3: the pages were not there";
}

TEST(HeapReserve, RequestsOutsideItsRangeAreLeftOrCut) {
  const int rc = in_child([] {
    if (heap_reserve(0) != 0 || heap_reserve(kHeapReserveLeast - 1) != 0) return 1;
    // A one-line program's input: its share and twice it besides stay small.
    if (heap_reserve_for_input(20, 14, kHeapReserveLeast) != 0) return 1;
    const size_t mapped = heap_reserve(4 * kHeapReserveMost);
    if (mapped == 0) return kNotHere;
    return mapped <= kHeapReserveMost ? 0 : 2;
  });
  if (rc == kNotHere) GTEST_SKIP() << "this system or allocator reserves nothing ahead";
  EXPECT_EQ(rc, 0) << "1: a small request was mapped; 2: a large one was not cut";
}

}  // namespace

// Readying heap memory ahead of work whose size is known roughly. A page of
// the heap costs a fault the first time it is written; the kernel can map a
// run of pages in one call for a fraction of that each, and in a virtual
// machine a fault costs several times what it does on bare hardware. A tool
// that is about to build a few hundred kilobytes or more (the store tool,
// sized by its source file) reserves them here first.
#pragma once

#include <cstddef>

// Most that heap_reserve() maps ahead; a larger request is cut to it.
inline constexpr size_t kHeapReserveMost = size_t{8} << 20;
// Least it bothers with: below it the faults cost less than the call.
inline constexpr size_t kHeapReserveLeast = size_t{64} << 10;

// Maps about `bytes` of the heap now, so that the allocations of the work
// that follows are served from pages already there. From then on blocks of
// up to twice kHeapReserveMost come from the heap too, not from mappings of
// their own: a vector that grows reuses the room its old block leaves.
// Nothing is promised: where the system or the allocator cannot do it, the
// memory is mapped as it is first written, as without the call. Returns the
// bytes it mapped ahead.
size_t heap_reserve(size_t bytes);

// heap_reserve() for work that an input of `input_bytes` drives:
// `tenths_per_byte` tenths of a byte for each byte of the input, and up to
// `besides` more, but no more besides than twice the input, since a short
// input's work needs little room of its own (a one-line program maps
// nothing ahead).
size_t heap_reserve_for_input(size_t input_bytes, size_t tenths_per_byte, size_t besides);

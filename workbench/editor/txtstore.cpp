// Slabs of line records and the blocks loaded lines lend their text from.
#include "workbench/editor/txtstore.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "workbench/base/sysassert.h"

// A record given back holds the address of the next free record in its first bytes, so a record
// must have room for a pointer.
TextStore::TextStore(size_t record_size) : record_size_(record_size) { SYS_ASSERT(record_size_ >= sizeof(void*)); }

TextStore::~TextStore() { SYS_ASSERT(!taken_); }

void* TextStore::TakeRecord() {
  ++taken_;
  return Room();
}

void* TextStore::TakePromised() {
  SYS_ASSERT(taken_);
  return Room();
}

void TextStore::Forget(size_t n) {
  SYS_ASSERT(taken_ >= n);
  taken_ -= n;
  // Forgetting the last outstanding promise frees everything, just as giving back the last record
  // does. An n of zero frees nothing.
  if (n && !taken_) Release();
}

void* TextStore::Room() {
  if (free_) {
    void* record = free_;
    // Pops the free chain by reading the link stored in the record itself.
    std::memcpy(&free_, record, sizeof free_);
    return record;
  }
  // A new slab is made only when the newest one is full. Room left in older slabs is reached only
  // through the free chain.
  if (!newest_ || newest_used_ == kSlabRecords) {
    auto slab = std::make_unique_for_overwrite<unsigned char[]>(record_size_ * kSlabRecords);
    newest_ = slab.get();
    newest_used_ = 0;
    // Slabs are inserted in address order, so GiveBack can find a record's slab by binary search.
    auto at = std::upper_bound(slabs_.begin(), slabs_.end(), newest_, [](const unsigned char* p, const auto& s) {
      return std::less<const unsigned char*>()(p, s.get());
    });
    slabs_.insert(at, std::move(slab));
  }
  return newest_ + record_size_ * newest_used_++;
}

bool TextStore::GiveBack(void* record) {
  const auto* p = static_cast<const unsigned char*>(record);
  const std::less<const unsigned char*> before;
  auto after = std::upper_bound(slabs_.begin(), slabs_.end(), p,
                                [&](const unsigned char* q, const auto& s) { return before(q, s.get()); });
  // The candidate slab is the last one that starts at or before the record. The record must also
  // lie inside that slab's record_size_ * kSlabRecords bytes, or it is not from this store.
  if (after == slabs_.begin()) return false;
  const unsigned char* slab = std::prev(after)->get();
  if (!before(p, slab + record_size_ * kSlabRecords)) return false;
  SYS_ASSERT(taken_);
  // When the last record comes back, every slab and block is freed, so the record is not chained
  // onto the free list.
  if (--taken_ == 0) {
    Release();
    return true;
  }
  std::memcpy(record, &free_, sizeof free_);
  free_ = record;
  return true;
}

void TextStore::Hold(std::unique_ptr<char[]> block) {
  if (block) blocks_.push_back(std::move(block));
}

void TextStore::Release() {
  slabs_.clear();
  blocks_.clear();
  newest_ = nullptr;
  newest_used_ = 0;
  free_ = nullptr;
}

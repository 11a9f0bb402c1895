// Where the lines of a loaded file live: their records side by side in
// slabs, without an allocator's header each, and the file's own bytes, from
// which the lines that loading leaves as they were lend their text
// (TextBytes::Lend). A text object keeps one; it lets go of everything when
// its last record is given back (or promised and forgotten).
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class TextStore {
 public:
  explicit TextStore(size_t record_size);
  ~TextStore();
  TextStore(const TextStore&) = delete;
  TextStore& operator=(const TextStore&) = delete;

  // Room for one record.
  void* TakeRecord();
  // Counts n records to come as taken (lines loaded without records yet):
  // the store keeps everything while any is left.
  void Promise(size_t n) { taken_ += n; }
  // Room for one of the records promised.
  void* TakePromised();
  // Drops n records promised and never taken.
  void Forget(size_t n);
  // Records taken or promised and not given back.
  size_t Taken() const { return taken_; }
  // Takes back a record's room; false when it is not from this store.
  bool GiveBack(void* record);
  // Keeps a block of lent bytes until the last record is given back.
  void Hold(std::unique_ptr<char[]> block);

  // Records per slab: a slab of 64-byte records is 64 KiB.
  static constexpr size_t kSlabRecords = 1024;

 private:
  void* Room();
  void Release();

  const size_t record_size_;
  std::vector<std::unique_ptr<unsigned char[]>> slabs_;  // in address order
  unsigned char* newest_ = nullptr;                      // the slab records are taken from
  size_t newest_used_ = 0;                               // records taken from it so far
  void* free_ = nullptr;                                 // records given back, chained through their first bytes
  size_t taken_ = 0;
  std::vector<std::unique_ptr<char[]>> blocks_;
};

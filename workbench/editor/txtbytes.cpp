// The bytes of a text line: in place, in a block of their own or lent.
#include "workbench/editor/txtbytes.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <ostream>

#include "workbench/base/sysassert.h"

namespace {

// Blocks grow in steps of an eighth of their size (at least 16 bytes), so
// that a line typed byte by byte is copied a bounded number of times per
// byte while a block holds little more than its text.
constexpr size_t kSmallestStep = 16;
constexpr int kStepShift = 3;

}  // namespace

size_t TextBytes::Capacity(size_t size) {
  const size_t n = size + 1;
  const size_t step = std::max(kSmallestStep, std::bit_floor(n) >> kStepShift);
  return (n + step - 1) / step * step;
}

TextBytes::TextBytes(TextBytes&& other) noexcept {
  std::memcpy(raw_, other.raw_, sizeof raw_);
  other.raw_[0] = 0;
  other.raw_[kTag] = 0;
}

TextBytes& TextBytes::operator=(const TextBytes& other) {
  if (this != &other) assign(other.data(), other.size());
  return *this;
}

TextBytes& TextBytes::operator=(TextBytes&& other) noexcept {
  if (this != &other) {
    Release();
    std::memcpy(raw_, other.raw_, sizeof raw_);
    other.raw_[0] = 0;
    other.raw_[kTag] = 0;
  }
  return *this;
}

char* TextBytes::Block() const {
  char* block;
  std::memcpy(&block, raw_, sizeof block);
  return block;
}

void TextBytes::SetBlock(char* block, size_t size, unsigned char tag) {
  SYS_ASSERT(size <= UINT32_MAX);
  const auto n = static_cast<uint32_t>(size);
  std::memcpy(raw_, &block, sizeof block);
  std::memcpy(raw_ + sizeof block, &n, sizeof n);
  raw_[kTag] = tag;
}

void TextBytes::Release() {
  if (raw_[kTag] == kTagOwned) delete[] Block();
  raw_[0] = 0;
  raw_[kTag] = 0;
}

const char* TextBytes::data() const { return InPlace() ? reinterpret_cast<const char*>(raw_) : Block(); }

size_t TextBytes::size() const {
  if (InPlace()) return raw_[kTag];
  uint32_t n;
  std::memcpy(&n, raw_ + sizeof(char*), sizeof n);
  return n;
}

void TextBytes::Lend(const char* s, uint32_t n) {
  SYS_ASSERT(s && s[n] == '\0');
  Release();
  SetBlock(const_cast<char*>(s), n, kTagLent);
}

TextBytes& TextBytes::erase(size_t off, size_t n) { return replace(off, n, nullptr, 0); }

void TextBytes::resize(size_t n) {
  if (n < size()) replace(n, npos, nullptr, 0);
}

TextBytes& TextBytes::replace(size_t off, size_t n, const char* s, size_t m) {
  const size_t old_size = size();
  SYS_ASSERT(off <= old_size);
  n = std::min(n, old_size - off);
  const size_t new_size = old_size - n + m;
  const size_t tail = old_size - off - n;
  const char* old = data();
  const std::less<const char*> before;
  const bool overlaps = m && !before(s + m, old) && before(s, old + old_size + 1);
  if (!overlaps) {
    // The bytes stay where they are: in place, or in an own block of the
    // same capacity.
    const bool stays_in_place = InPlace() && new_size <= kInline;
    const bool stays_in_block =
        raw_[kTag] == kTagOwned && new_size > kInline && Capacity(new_size) == Capacity(old_size);
    if (stays_in_place || stays_in_block) {
      char* here = stays_in_place ? reinterpret_cast<char*>(raw_) : Block();
      std::memmove(here + off + m, here + off + n, tail + 1);
      if (m) std::memcpy(here + off, s, m);
      if (stays_in_place)
        raw_[kTag] = static_cast<unsigned char>(new_size);
      else
        SetBlock(here, new_size, kTagOwned);
      return *this;
    }
  }
  unsigned char small[sizeof raw_];
  char* dest = new_size <= kInline ? reinterpret_cast<char*>(small) : new char[Capacity(new_size)];
  std::memcpy(dest, old, off);
  if (m) std::memcpy(dest + off, s, m);
  std::memcpy(dest + off + m, old + off + n, tail);
  dest[new_size] = '\0';
  Release();
  if (new_size <= kInline) {
    std::memcpy(raw_, small, new_size + 1);
    raw_[kTag] = static_cast<unsigned char>(new_size);
  } else {
    SetBlock(dest, new_size, kTagOwned);
  }
  return *this;
}

std::ostream& operator<<(std::ostream& out, const TextBytes& t) { return out << std::string_view(t); }

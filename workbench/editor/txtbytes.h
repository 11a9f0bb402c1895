// The bytes of one text line in 16 bytes.
//
// Up to kInline bytes stay in place; a longer text lives in a block of its
// own whose capacity follows from its size (Capacity), so no capacity is
// stored. A loaded line may instead lend its bytes from a block its text
// object holds (Lend): those are read only and are copied into a block of
// the line's own by the first change. The bytes never hold a NUL and are
// always followed by one (c_str).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

class TextBytes {
 public:
  static constexpr uint32_t kInline = 14;  // bytes kept in place (a NUL follows them)
  static constexpr size_t npos = std::string::npos;

  TextBytes() {
    raw_[0] = 0;
    raw_[kTag] = 0;
  }
  explicit TextBytes(std::string_view s) : TextBytes() { assign(s.data(), s.size()); }
  TextBytes(const TextBytes& other) : TextBytes() { assign(other.data(), other.size()); }
  TextBytes(TextBytes&& other) noexcept;
  ~TextBytes() { Release(); }
  TextBytes& operator=(const TextBytes& other);
  TextBytes& operator=(TextBytes&& other) noexcept;
  TextBytes& operator=(std::string_view s) { return assign(s.data(), s.size()); }
  TextBytes& operator=(const std::string& s) { return assign(s.data(), s.size()); }
  TextBytes& operator=(const char* s) { return assign(s, std::char_traits<char>::length(s)); }

  const char* c_str() const { return data(); }
  const char* data() const;
  size_t size() const;
  bool empty() const { return size() == 0; }
  char operator[](size_t i) const { return data()[i]; }
  operator std::string_view() const { return {data(), size()}; }
  std::string str() const { return {data(), size()}; }
  std::string substr(size_t off, size_t n = npos) const { return std::string(std::string_view(*this).substr(off, n)); }
  char at(size_t i) const { return std::string_view(*this).at(i); }
  size_t find(std::string_view s, size_t pos = 0) const { return std::string_view(*this).find(s, pos); }
  size_t find(char c, size_t pos = 0) const { return std::string_view(*this).find(c, pos); }
  // True while the bytes are lent from a block the line does not own.
  bool Lent() const { return raw_[kTag] == kTagLent; }

  TextBytes& assign(const char* s, size_t n) { return replace(0, size(), s, n); }
  TextBytes& insert(size_t off, const char* s, size_t n) { return replace(off, 0, s, n); }
  TextBytes& insert(size_t off, std::string_view s) { return replace(off, 0, s.data(), s.size()); }
  TextBytes& erase(size_t off, size_t n = npos);
  TextBytes& replace(size_t off, size_t n, std::string_view s) { return replace(off, n, s.data(), s.size()); }
  // Replaces n bytes at off (as many as there are) with the m bytes at s;
  // s may point into these bytes.
  TextBytes& replace(size_t off, size_t n, const char* s, size_t m);
  // Shrinks to n bytes (a larger n leaves the bytes as they are).
  void resize(size_t n);
  // Takes the n bytes at s without copying them; s[n] is a NUL and the
  // bytes outlive this text or its next change.
  void Lend(const char* s, uint32_t n);

  // The capacity of the block of a text of `size` bytes and its NUL.
  static size_t Capacity(size_t size);

  friend bool operator==(const TextBytes& a, std::string_view b) { return std::string_view(a) == b; }
  friend bool operator==(const TextBytes& a, const char* b) { return std::string_view(a) == std::string_view(b); }
  friend bool operator==(const TextBytes& a, const TextBytes& b) { return std::string_view(a) == std::string_view(b); }
  friend std::string operator+(const TextBytes& a, std::string_view b) { return a.str().append(b); }
  friend std::ostream& operator<<(std::ostream& out, const TextBytes& t);

 private:
  // raw_[kTag]: the size of a text in place (0 to kInline), or kTagOwned or
  // kTagLent with the block's address in raw_[0..8) and the size in
  // raw_[8..12).
  static constexpr int kTag = 15;
  static constexpr unsigned char kTagOwned = 0x80;
  static constexpr unsigned char kTagLent = 0x81;

  bool InPlace() const { return raw_[kTag] <= kInline; }
  char* Block() const;
  void SetBlock(char* block, size_t size, unsigned char tag);
  void Release();

  alignas(8) unsigned char raw_[16];
};

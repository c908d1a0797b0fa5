// platform/text_buffer.h - the bytes inside the platform's strings, short texts held inline.
//
// Settings keys, list elements and tokenised pieces are mostly short; holding
// up to kInlineCapacity bytes inside the string itself spares each of them a
// heap block. Longer texts live in one heap block that grows geometrically
// when appended to. The bytes are always followed by a NUL, so c_str() needs
// no copy. A text handed in may point into this buffer.
#ifndef ZYNIMMQXRBASESERVICES_PLATFORM_TEXT_BUFFER_H
#define ZYNIMMQXRBASESERVICES_PLATFORM_TEXT_BUFFER_H

#include <cstddef>
#include <string_view>

#include "platform/host_export.h"

namespace zynhost {

class ZYNHOST_API TextBuffer {
 public:
  static constexpr std::size_t kInlineCapacity = 23;

  TextBuffer() noexcept = default;
  explicit TextBuffer(std::string_view text) : TextBuffer() { assign(text); }
  TextBuffer(const TextBuffer& other) : TextBuffer() { assign(other.view()); }
  TextBuffer(TextBuffer&& other) noexcept;
  ~TextBuffer() {
    if (!IsInline()) delete[] data_;
  }

  TextBuffer& operator=(const TextBuffer& other);
  TextBuffer& operator=(TextBuffer&& other) noexcept;

  [[nodiscard]] const char* c_str() const noexcept { return data_; }
  [[nodiscard]] char* data() noexcept { return data_; }
  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  [[nodiscard]] bool empty() const noexcept { return size_ == 0; }
  [[nodiscard]] std::string_view view() const noexcept { return {data_, size_}; }

  void assign(std::string_view text);
  void append(std::string_view text);
  // Empties the text and keeps the storage.
  void clear() noexcept {
    size_ = 0;
    data_[0] = '\0';
  }

 private:
  [[nodiscard]] bool IsInline() const noexcept { return data_ == room_.text; }
  // Bytes the text may take without a new block, the NUL not counted.
  [[nodiscard]] std::size_t Capacity() const noexcept {
    return IsInline() ? kInlineCapacity : room_.heapCapacity;
  }
  // Takes over `block` of `capacity` bytes (plus the NUL), freeing any block
  // held before.
  void Adopt(char* block, std::size_t capacity) noexcept;
  // Takes over the heap block or copies the inline text of `other`, which is
  // left empty.
  void TakeFrom(TextBuffer& other) noexcept;

  // The inline text, or the capacity of the heap block that holds the text.
  union Room {
    char text[kInlineCapacity + 1];
    std::size_t heapCapacity;
  };

  char* data_ = room_.text;
  std::size_t size_ = 0;
  Room room_ = {};
};

inline bool operator==(const TextBuffer& left, const TextBuffer& right) noexcept {
  return left.view() == right.view();
}

}  // namespace zynhost

#endif  // ZYNIMMQXRBASESERVICES_PLATFORM_TEXT_BUFFER_H

// host/text/text_buffer.cpp - storage of the platform's strings: inline when short, else one heap
// block.
#include "platform/text_buffer.h"

#include <cstring>

namespace zynhost {

TextBuffer::TextBuffer(TextBuffer&& other) noexcept { TakeFrom(other); }

TextBuffer& TextBuffer::operator=(const TextBuffer& other) {
  if (this != &other) assign(other.view());
  return *this;
}

TextBuffer& TextBuffer::operator=(TextBuffer&& other) noexcept {
  if (this != &other) TakeFrom(other);
  return *this;
}

void TextBuffer::assign(std::string_view text) {
  // A text longer than the capacity cannot lie inside this buffer, so a new
  // block may be taken first; a text that fits may overlap the bytes it
  // replaces.
  if (text.size() > Capacity()) Adopt(new char[text.size() + 1], text.size());
  // An empty view may hold a null pointer, which memmove must not be given.
  if (!text.empty()) std::memmove(data_, text.data(), text.size());
  size_ = text.size();
  data_[size_] = '\0';
}

void TextBuffer::append(std::string_view text) {
  const std::size_t total = size_ + text.size();
  const std::size_t capacity = Capacity();
  if (total > capacity) {
    // Both texts are copied before the old block goes: `text` may lie in it.
    const std::size_t wanted = total < 2 * capacity ? 2 * capacity : total;
    char* const block = new char[wanted + 1];
    std::memcpy(block, data_, size_);
    std::memcpy(block + size_, text.data(), text.size());  // not empty: it made the text grow
    const std::size_t size = size_;
    Adopt(block, wanted);
    size_ = size;
  } else if (!text.empty()) {
    std::memmove(data_ + size_, text.data(), text.size());
  }
  size_ = total;
  data_[size_] = '\0';
}

void TextBuffer::Adopt(char* block, std::size_t capacity) noexcept {
  if (!IsInline()) delete[] data_;
  data_ = block;
  room_.heapCapacity = capacity;
}

void TextBuffer::TakeFrom(TextBuffer& other) noexcept {
  if (other.IsInline()) {
    // Short texts are copied, and this buffer's block, if any, is kept for
    // reuse: it is larger than any inline text.
    if (IsInline()) {
      std::memcpy(room_.text, other.room_.text, sizeof room_.text);  // a fixed size copies fastest
    } else {
      std::memcpy(data_, other.room_.text, other.size_ + 1);
    }
    size_ = other.size_;
    other.clear();
    return;
  }
  Adopt(other.data_, other.room_.heapCapacity);
  size_ = other.size_;
  other.data_ = other.room_.text;
  other.size_ = 0;
  other.room_.text[0] = '\0';
}

}  // namespace zynhost

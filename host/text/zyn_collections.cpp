// host/text/zyn_collections.cpp - the platform's 1-based value lists and pointer collection.
//
// Each list keeps a 0-based std::vector; the one conversion from the
// platform's position (1..Size()) happens in Slot, which reports any other
// position as misuse, naming the list, and aborts. Sizes are capped at INT_MAX.
#include "platform/zyn_collections.h"

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "host/control/journal.h"
#include "host/object_model/live_registry.h"

namespace {

int SizeOf(std::size_t size) {
  return size > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(size);
}

// The 0-based index of `position` in a list of `size` elements.
std::size_t Slot(const char* list, int position, std::size_t size) {
  if (position < 1 || static_cast<std::size_t>(position) > size) {
    zynhost::Misuse(std::string(list) + ": position " + std::to_string(position) + " outside 1.." +
                    std::to_string(size));
  }
  return static_cast<std::size_t>(position) - 1;
}

template <class Vector>
void Empty(Vector& values, ZYNCollec::MemoryHandling handling) {
  values.clear();
  if (handling == ZYNCollec::ReleaseAllocatedMemory) values.shrink_to_fit();
}

}  // namespace

// --- ZYNListValZYNString ----------------------------------------------------

ZYNListValZYNString::ZYNListValZYNString() = default;
ZYNListValZYNString::ZYNListValZYNString(const ZYNListValZYNString& other) = default;
ZYNListValZYNString& ZYNListValZYNString::operator=(const ZYNListValZYNString& other) = default;
ZYNListValZYNString::~ZYNListValZYNString() = default;

int ZYNListValZYNString::Size() const { return SizeOf(values_.size()); }

ZYNString& ZYNListValZYNString::operator[](int position) {
  return values_[Slot("ZYNListValZYNString", position, values_.size())];
}

const ZYNString& ZYNListValZYNString::operator[](int position) const {
  return values_[Slot("ZYNListValZYNString", position, values_.size())];
}

void ZYNListValZYNString::Append(const ZYNString& value) { values_.push_back(value); }
void ZYNListValZYNString::Append(ZYNString&& value) { values_.push_back(std::move(value)); }

void ZYNListValZYNString::RemoveAll(ZYNCollec::MemoryHandling handling) {
  Empty(values_, handling);
}

// --- ZYNListValZYNUnicodeString ---------------------------------------------

ZYNListValZYNUnicodeString::ZYNListValZYNUnicodeString() = default;
ZYNListValZYNUnicodeString::ZYNListValZYNUnicodeString(const ZYNListValZYNUnicodeString& other) =
    default;
ZYNListValZYNUnicodeString& ZYNListValZYNUnicodeString::operator=(
    const ZYNListValZYNUnicodeString& other) = default;
ZYNListValZYNUnicodeString::~ZYNListValZYNUnicodeString() = default;

int ZYNListValZYNUnicodeString::Size() const { return SizeOf(values_.size()); }

ZYNUnicodeString& ZYNListValZYNUnicodeString::operator[](int position) {
  return values_[Slot("ZYNListValZYNUnicodeString", position, values_.size())];
}

const ZYNUnicodeString& ZYNListValZYNUnicodeString::operator[](int position) const {
  return values_[Slot("ZYNListValZYNUnicodeString", position, values_.size())];
}

void ZYNListValZYNUnicodeString::Append(const ZYNUnicodeString& value) { values_.push_back(value); }
void ZYNListValZYNUnicodeString::Append(ZYNUnicodeString&& value) {
  values_.push_back(std::move(value));
}

void ZYNListValZYNUnicodeString::RemoveAll(ZYNCollec::MemoryHandling handling) {
  Empty(values_, handling);
}

// --- ZYNListValZYNBaseUnknown_var --------------------------------------------

ZYNListValZYNBaseUnknown_var::ZYNListValZYNBaseUnknown_var() = default;
ZYNListValZYNBaseUnknown_var::ZYNListValZYNBaseUnknown_var(
    const ZYNListValZYNBaseUnknown_var& other) = default;
ZYNListValZYNBaseUnknown_var& ZYNListValZYNBaseUnknown_var::operator=(
    const ZYNListValZYNBaseUnknown_var& other) = default;
ZYNListValZYNBaseUnknown_var::~ZYNListValZYNBaseUnknown_var() { zynhost::JournalMemoryGone(this); }

int ZYNListValZYNBaseUnknown_var::Size() const { return SizeOf(values_.size()); }

ZYNBaseUnknown_var& ZYNListValZYNBaseUnknown_var::operator[](int position) {
  return values_[Slot("ZYNListValZYNBaseUnknown_var", position, values_.size())];
}

const ZYNBaseUnknown_var& ZYNListValZYNBaseUnknown_var::operator[](int position) const {
  return values_[Slot("ZYNListValZYNBaseUnknown_var", position, values_.size())];
}

void ZYNListValZYNBaseUnknown_var::Append(const ZYNBaseUnknown_var& value) {
  values_.push_back(value);
}

void ZYNListValZYNBaseUnknown_var::Append(ZYNBaseUnknown_var&& value) {
  values_.push_back(std::move(value));
}

void ZYNListValZYNBaseUnknown_var::RemoveAll(ZYNCollec::MemoryHandling handling) {
  Empty(values_, handling);  // each handle releases its reference
}

// --- ZYNRawCollPV -------------------------------------------------------------

ZYNRawCollPV::ZYNRawCollPV() = default;
ZYNRawCollPV::ZYNRawCollPV(const ZYNRawCollPV& other) = default;
ZYNRawCollPV& ZYNRawCollPV::operator=(const ZYNRawCollPV& other) = default;
ZYNRawCollPV::~ZYNRawCollPV() = default;

int ZYNRawCollPV::Size() const { return SizeOf(pointers_.size()); }

void* ZYNRawCollPV::operator[](int position) const {
  return pointers_[Slot("ZYNRawCollPV", position, pointers_.size())];
}

void*& ZYNRawCollPV::operator[](int position) {
  return pointers_[Slot("ZYNRawCollPV", position, pointers_.size())];
}

void ZYNRawCollPV::Append(void* pointer) { pointers_.push_back(pointer); }

void ZYNRawCollPV::RemoveAll(ZYNCollec::MemoryHandling handling) { Empty(pointers_, handling); }

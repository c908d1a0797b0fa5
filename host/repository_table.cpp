// host/repository_table.cpp - the attribute table: places in the file's bytes, arenas, and the
// index.
//
// The index is built in one pass once a file is parsed, sized once; the
// names' hashes are computed a few attributes ahead and their slots fetched
// meanwhile, so that a large table's misses overlap instead of following one
// another.
#include "host/repository_table.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <utility>

#include "host/repository_json_text.h"

namespace zynhost {

namespace {

std::size_t HashOf(std::string_view name) { return std::hash<std::string_view>{}(name); }

constexpr std::uint64_t kPositionBits = 0xFFFFFFFFU;
// Positions are stored + 1 in 32 bits.
constexpr std::size_t kMaxAttributes = kPositionBits - 1;
constexpr std::size_t kMaxPlacedLength = std::numeric_limits<std::uint32_t>::max();

std::uint64_t SlotOf(std::size_t position, std::size_t hash) {
  return (static_cast<std::uint64_t>(hash) >> 32 << 32) | (position + 1);
}

// The number of slots for `attributes`: a power of two, at least twice as many.
std::size_t SlotsFor(std::size_t attributes) {
  std::size_t slots = 16;
  while (slots < attributes * 2) slots *= 2;
  return slots;
}

void Prefetch(const void* address) {
#if defined(__GNUC__)
  __builtin_prefetch(address);
#else
  (void)address;
#endif
}

// True when `view` lies inside `bytes`.
bool IsInside(std::string_view view, const std::string& bytes) {
  const std::less_equal<> notAfter;
  return notAfter(bytes.data(), view.data()) &&
         notAfter(view.data() + view.size(), bytes.data() + bytes.size());
}

}  // namespace

AttributeTable::AttributeTable(std::string fileBytes) : fileBytes_(std::move(fileBytes)) {}

std::size_t AttributeTable::Find(std::string_view name) const {
  if (slots_.empty()) return kMissing;
  const std::size_t hash = HashOf(name);
  const std::uint64_t tag = static_cast<std::uint64_t>(hash) >> 32;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const std::uint64_t slot = slots_[at];
    if (slot == 0) return kMissing;
    if (slot >> 32 != tag) continue;
    const std::size_t position = (slot & kPositionBits) - 1;
    if (NameOf(entries_[position]) == name) return position;
  }
}

std::string_view AttributeTable::Name(std::size_t position) const {
  return NameOf(entries_[position]);
}

bool AttributeTable::IsText(std::size_t position) const {
  const Entry& entry = entries_[position];
  if (entry.storage == kHeld) return std::holds_alternative<std::string>(held_[entry.valueAt]);
  return entry.storage != kArenaNumbers;
}

std::string_view AttributeTable::Text(std::size_t position) const {
  const Entry& entry = entries_[position];
  switch (static_cast<Storage>(entry.storage)) {
    case kFileText:
      return std::string_view(fileBytes_.data() + entry.valueAt, entry.valueLength);
    case kArenaText:
      return std::string_view(arenaText_.data() + entry.valueAt, entry.valueLength);
    case kArenaNumbers:
      return {};
    case kHeld:
      return std::get<std::string>(held_[entry.valueAt]);
  }
  return {};
}

std::span<const std::uint32_t> AttributeTable::Numbers(std::size_t position) const {
  const Entry& entry = entries_[position];
  if (entry.storage == kHeld) return std::get<std::vector<std::uint32_t>>(held_[entry.valueAt]);
  if (entry.storage != kArenaNumbers) return {};
  return std::span<const std::uint32_t>(arenaNumbers_.data() + entry.valueAt, entry.valueLength);
}

AttributeValue AttributeTable::Value(std::size_t position) const {
  if (IsText(position)) return std::string(Text(position));
  const std::span<const std::uint32_t> numbers = Numbers(position);
  return std::vector<std::uint32_t>(numbers.begin(), numbers.end());
}

void AttributeTable::PlaceName(std::string_view name, Entry* entry) {
  entry->nameLength = static_cast<std::uint32_t>(name.size());
  if (IsInside(name, fileBytes_)) {
    entry->nameAt = static_cast<std::uint64_t>(name.data() - fileBytes_.data());
    entry->nameInArena = 0;
    return;
  }
  entry->nameAt = arenaText_.size();
  entry->nameInArena = 1;
  arenaText_.append(name);
}

void AttributeTable::PlaceText(std::string_view text, Entry* entry) {
  if (text.size() > kMaxPlacedLength) {
    entry->storage = kHeld;
    entry->valueAt = held_.size();
    held_.emplace_back(std::string(text));
    return;
  }
  entry->valueLength = static_cast<std::uint32_t>(text.size());
  if (IsInside(text, fileBytes_)) {
    entry->storage = kFileText;
    entry->valueAt = static_cast<std::uint64_t>(text.data() - fileBytes_.data());
    return;
  }
  entry->storage = kArenaText;
  entry->valueAt = arenaText_.size();
  arenaText_.append(text);
}

bool AttributeTable::Write(std::string_view name, AttributeValue value) {
  std::size_t position = Find(name);
  if (position == kMissing) {
    if (name.size() > kMaxNameBytes) return false;
    Reserve(entries_.size() + 1);
    Entry& added = entries_.emplace_back();
    PlaceName(name, &added);
    added.storage = kHeld;
    added.valueAt = held_.size();
    held_.emplace_back();
    position = entries_.size() - 1;
    IndexAt(position, HashOf(name));
  }
  Entry& entry = entries_[position];
  if (entry.storage != kHeld) {
    // First write since the file was read: from now on held, and rewritten in
    // place.
    entry.storage = kHeld;
    entry.valueAt = held_.size();
    held_.emplace_back();
  }
  held_[entry.valueAt] = std::move(value);
  entry.changed = 1;
  return true;
}

bool AttributeTable::AppendText(std::string_view name, std::string_view text) {
  if (name.size() > kMaxNameBytes) return false;
  if (entries_.size() >= kMaxAttributes) throw std::length_error("too many attributes");
  Entry& added = entries_.emplace_back();
  PlaceName(name, &added);
  PlaceText(text, &added);
  return true;
}

bool AttributeTable::AppendNumbers(std::string_view name, std::span<const std::uint32_t> numbers) {
  if (name.size() > kMaxNameBytes) return false;
  if (entries_.size() >= kMaxAttributes) throw std::length_error("too many attributes");
  Entry& added = entries_.emplace_back();
  PlaceName(name, &added);
  if (numbers.size() > kMaxPlacedLength) {
    added.storage = kHeld;
    added.valueAt = held_.size();
    held_.emplace_back(std::vector<std::uint32_t>(numbers.begin(), numbers.end()));
    return true;
  }
  added.storage = kArenaNumbers;
  added.valueAt = arenaNumbers_.size();
  added.valueLength = static_cast<std::uint32_t>(numbers.size());
  arenaNumbers_.insert(arenaNumbers_.end(), numbers.begin(), numbers.end());
  return true;
}

void AttributeTable::Clear() {
  entries_.clear();
  arenaText_.clear();
  arenaNumbers_.clear();
  held_.clear();
  slots_.clear();
}

void AttributeTable::Reserve(std::size_t attributes) {
  if (attributes > kMaxAttributes) throw std::length_error("too many attributes");
  if (attributes * 2 <= slots_.size()) return;
  // Twice as many slots, and every attribute indexed again.
  slots_.assign(std::max<std::size_t>(16, slots_.size() * 2), 0);
  for (std::size_t position = 0; position < entries_.size(); ++position) {
    IndexAt(position, HashOf(NameOf(entries_[position])));
  }
}

void AttributeTable::IndexAt(std::size_t position, std::size_t hash) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = hash & mask;
  while (slots_[at] != 0) at = (at + 1) & mask;
  slots_[at] = SlotOf(position, hash);
}

bool AttributeTable::IndexAll(std::vector<bool>* dropped) {
  const std::size_t count = entries_.size();
  slots_.assign(SlotsFor(count), 0);
  const std::size_t mask = slots_.size() - 1;
  // The hashes of the next kAhead attributes, their slots being fetched.
  constexpr std::size_t kAhead = 8;
  std::size_t ahead[kAhead] = {};
  const auto look = [&](std::size_t position) {
    const std::size_t hash = HashOf(NameOf(entries_[position]));
    ahead[position % kAhead] = hash;
    Prefetch(&slots_[hash & mask]);
  };
  for (std::size_t position = 0; position < std::min(kAhead, count); ++position) look(position);
  bool unique = true;
  for (std::size_t position = 0; position < count; ++position) {
    const std::size_t hash = ahead[position % kAhead];
    if (position + kAhead < count) look(position + kAhead);
    const std::uint64_t tag = static_cast<std::uint64_t>(hash) >> 32;
    const std::string_view name = NameOf(entries_[position]);
    std::size_t at = hash & mask;
    bool repeated = false;
    for (; slots_[at] != 0; at = (at + 1) & mask) {
      if (slots_[at] >> 32 != tag) continue;
      Entry& first = entries_[(slots_[at] & kPositionBits) - 1];
      if (NameOf(first) != name) continue;
      // The later value in the first place.
      const Entry& later = entries_[position];
      first.valueAt = later.valueAt;
      first.valueLength = later.valueLength;
      first.storage = later.storage;
      dropped->resize(count);
      (*dropped)[position] = true;
      repeated = true;
      break;
    }
    if (repeated) {
      unique = false;
      continue;
    }
    slots_[at] = SlotOf(position, hash);
  }
  return unique;
}

void AttributeTable::Index() {
  std::vector<bool> dropped;
  if (!IndexAll(&dropped)) {
    std::size_t kept = 0;
    for (std::size_t position = 0; position < entries_.size(); ++position) {
      if (!dropped[position]) entries_[kept++] = entries_[position];
    }
    entries_.resize(kept);
    IndexAll(&dropped);  // the names are unique now
  }
  // Appending may have left up to twice the room needed.
  if (entries_.capacity() > entries_.size() + entries_.size() / 4) entries_.shrink_to_fit();
}

std::string AttributeTable::Serialize(Relocation* relocation) const {
  relocation->entries.clear();
  relocation->arenaText.clear();
  relocation->arenaNumbers.clear();
  relocation->held.clear();
  if (entries_.empty()) return "{}\n";
  std::size_t size = 4;
  for (const Entry& entry : entries_) {
    size += entry.nameLength +
            (entry.storage == kFileText || entry.storage == kArenaText ? entry.valueLength : 16) +
            10;
  }
  std::string bytes;
  bytes.reserve(size);
  relocation->entries.reserve(entries_.size());
  // Appends `text` as JSON and tells where it lies: in the bytes when it was
  // written as it is, else in the relocation's arena.
  const auto place = [&](std::string_view text, std::uint64_t* at, bool* inArena) {
    const std::size_t start = bytes.size();
    // Every stored name and text came through a check or the parser: valid
    // UTF-8, which the writer never refuses.
    AppendJsonString(text, &bytes);
    *inArena = bytes.size() - start != text.size() + 2;
    if (!*inArena) {
      *at = start + 1;
      return;
    }
    *at = relocation->arenaText.size();
    relocation->arenaText.append(text);
  };
  bytes += "{\n";
  for (std::size_t position = 0; position < entries_.size(); ++position) {
    if (position > 0) bytes += ",\n";
    bytes += "  ";
    const Entry& entry = entries_[position];
    Entry& moved = relocation->entries.emplace_back();
    moved.nameLength = entry.nameLength;
    std::uint64_t at = 0;
    bool inArena = false;
    place(NameOf(entry), &at, &inArena);
    moved.nameAt = at;
    moved.nameInArena = inArena ? 1 : 0;
    bytes += ": ";
    if (!IsText(position)) {
      const std::span<const std::uint32_t> numbers = Numbers(position);
      AppendJsonNumbers(numbers, &bytes);
      if (numbers.size() > kMaxPlacedLength) {
        moved.storage = kHeld;
        moved.valueAt = relocation->held.size();
        relocation->held.emplace_back(std::vector<std::uint32_t>(numbers.begin(), numbers.end()));
        continue;
      }
      moved.storage = kArenaNumbers;
      moved.valueAt = relocation->arenaNumbers.size();
      moved.valueLength = static_cast<std::uint32_t>(numbers.size());
      relocation->arenaNumbers.insert(relocation->arenaNumbers.end(), numbers.begin(),
                                      numbers.end());
      continue;
    }
    const std::string_view text = Text(position);
    if (text.size() > kMaxPlacedLength) {
      AppendJsonString(text, &bytes);
      moved.storage = kHeld;
      moved.valueAt = relocation->held.size();
      relocation->held.emplace_back(std::string(text));
      continue;
    }
    place(text, &at, &inArena);
    moved.storage = inArena ? kArenaText : kFileText;
    moved.valueAt = at;
    moved.valueLength = static_cast<std::uint32_t>(text.size());
  }
  bytes += "\n}\n";
  return bytes;
}

void AttributeTable::Adopt(std::string savedBytes, Relocation relocation) {
  // The order is the same: the index stays as it is.
  fileBytes_ = std::move(savedBytes);
  entries_ = std::move(relocation.entries);
  arenaText_ = std::move(relocation.arenaText);
  arenaNumbers_ = std::move(relocation.arenaNumbers);
  held_ = std::move(relocation.held);
}

}  // namespace zynhost

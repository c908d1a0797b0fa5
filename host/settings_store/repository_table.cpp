// host/settings_store/repository_table.cpp - the attribute table: places in the file's bytes,
// arenas, and the index.
//
// The index is built in one pass once a file is parsed, sized once; the
// names' hashes are computed a few attributes ahead and their slots fetched
// meanwhile, so that a large table's misses overlap instead of following one
// another.
#include "host/settings_store/repository_table.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <utility>

#include "host/os/os.h"
#include "host/settings_store/repository_json_text.h"

namespace zynhost {

namespace {

std::size_t HashOf(std::string_view name) { return std::hash<std::string_view>{}(name); }

// Positions are stored + 1 in 32 bits.
constexpr std::size_t kMaxAttributes = std::numeric_limits<std::uint32_t>::max() - 1;
constexpr std::size_t kMaxPlacedLength = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t kTagMask = (1U << 15) - 1;

std::uint64_t TagOf(std::size_t hash) { return static_cast<std::uint64_t>(hash) & kTagMask; }

// The first slot to try for `hash` among `slots`: the high half of the hash
// scaled to their number (the tag takes the low bits), with no division.
std::size_t HomeOf(std::size_t hash, std::size_t slots) {
  const auto high = static_cast<std::uint64_t>(hash) >> 32;
  if (slots <= std::numeric_limits<std::uint32_t>::max()) {
    return static_cast<std::size_t>((high * slots) >> 32);
  }
  return hash % slots;
}

std::size_t NextSlot(std::size_t at, std::size_t slots) { return at + 1 == slots ? 0 : at + 1; }

// The number of slots for `attributes`: at most two thirds of them taken.
std::size_t SlotsFor(std::size_t attributes) {
  return std::max<std::size_t>(16, attributes + attributes / 2 + 1);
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
  const std::uint64_t tag = TagOf(hash);
  const std::size_t count = slots_.size();
  for (std::size_t at = HomeOf(hash, count);; at = NextSlot(at, count)) {
    const Slot& slot = slots_[at];
    if (slot.position == 0) return kMissing;
    if (slot.tag != tag || slot.nameLength != name.size()) continue;
    const std::size_t position = slot.position - 1;
    // The caller reads the entry next: fetched while the name is compared.
    Prefetch(&entries_[position]);
    if (NameOf(slot) == name) return position;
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

void AttributeTable::ResetSlots(std::size_t count) {
  if (slots_.capacity() < count) {
    decltype(slots_)().swap(slots_);  // the old slots go before the new ones come
    slots_.reserve(count);
  }
  slots_.assign(count, Slot{});
}

void AttributeTable::Reserve(std::size_t attributes) {
  if (attributes > kMaxAttributes) throw std::length_error("too many attributes");
  if (attributes * 3 <= slots_.size() * 2) return;
  // Twice as many slots, and every attribute indexed again.
  ResetSlots(std::max(SlotsFor(attributes), slots_.size() * 2));
  for (std::size_t position = 0; position < entries_.size(); ++position) {
    IndexAt(position, HashOf(NameOf(entries_[position])));
  }
}

void AttributeTable::IndexAt(std::size_t position, std::size_t hash) {
  const std::size_t count = slots_.size();
  std::size_t at = HomeOf(hash, count);
  while (slots_[at].position != 0) at = NextSlot(at, count);
  const Entry& entry = entries_[position];
  slots_[at] = Slot{entry.nameAt, entry.nameInArena, TagOf(hash),
                    static_cast<std::uint32_t>(position + 1), entry.nameLength};
}

bool AttributeTable::IndexAll(std::vector<bool>* dropped) {
  const std::size_t count = entries_.size();
  ResetSlots(SlotsFor(count));
  const std::size_t slots = slots_.size();
  // The hashes of the next kAhead attributes, their slots being fetched.
  constexpr std::size_t kAhead = 8;
  std::size_t ahead[kAhead] = {};
  const auto look = [&](std::size_t position) {
    const std::size_t hash = HashOf(NameOf(entries_[position]));
    ahead[position % kAhead] = hash;
    Prefetch(&slots_[HomeOf(hash, slots)]);
  };
  for (std::size_t position = 0; position < std::min(kAhead, count); ++position) look(position);
  bool unique = true;
  for (std::size_t position = 0; position < count; ++position) {
    const std::size_t hash = ahead[position % kAhead];
    if (position + kAhead < count) look(position + kAhead);
    const std::uint64_t tag = TagOf(hash);
    const std::string_view name = NameOf(entries_[position]);
    std::size_t at = HomeOf(hash, slots);
    bool repeated = false;
    for (; slots_[at].position != 0; at = NextSlot(at, slots)) {
      const Slot& slot = slots_[at];
      if (slot.tag != tag || slot.nameLength != name.size() || NameOf(slot) != name) continue;
      // The later value in the first place.
      Entry& first = entries_[slot.position - 1];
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
    const Entry& entry = entries_[position];
    slots_[at] = Slot{entry.nameAt, entry.nameInArena, tag,
                      static_cast<std::uint32_t>(position + 1), entry.nameLength};
  }
  return unique;
}

void AttributeTable::RenewSlotNames() {
  // Slots in their order, entries scattered: fetched far enough ahead that
  // several are on their way at once, even where most slots are empty.
  constexpr std::size_t kAhead = 32;
  const std::size_t count = slots_.size();
  for (std::size_t at = 0; at < count; ++at) {
    if (at + kAhead < count && slots_[at + kAhead].position != 0) {
      Prefetch(&entries_[slots_[at + kAhead].position - 1]);
    }
    Slot& slot = slots_[at];
    if (slot.position == 0) continue;
    const Entry& entry = entries_[slot.position - 1];
    slot.nameAt = entry.nameAt;
    slot.nameInArena = entry.nameInArena;
  }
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
  // The order is the same: the index keeps its slots, and only where the
  // names lie changes.
  fileBytes_ = std::move(savedBytes);
  entries_ = std::move(relocation.entries);
  arenaText_ = std::move(relocation.arenaText);
  arenaNumbers_ = std::move(relocation.arenaNumbers);
  held_ = std::move(relocation.held);
  RenewSlotNames();
}

}  // namespace zynhost

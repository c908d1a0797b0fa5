// host/settings_store/repository_table.h - the attributes of one repository, in order, with an
// index by name.
//
// The table keeps the bytes of the file it was read from, and most names and
// texts are places in those bytes: loading a file allocates per file, not per
// attribute. A name or text that had to be unescaped, and the numbers of an
// array, are copied into an arena of the table; a value written since is held
// on its own (rewriting it again reuses that storage, so memory stays bounded
// by one held value per attribute). After a save the table takes the bytes it
// saved (Adopt) and its names and plain texts point into them again.
//
// Guarantees: attributes keep the order they were first stored (the file's
// order for those read from it; of a name given twice in a file, the later
// value in the first place); a lookup costs O(1) on average, touches one or
// two cache lines of the index, then the name's bytes and the attribute's
// entry side by side (the index holds where each name lies, so the two are
// fetched at once, not one after the other); views handed out stay valid
// until the table is next changed. Names and stored texts are taken as they
// are: the caller checks them (valid UTF-8). A name is at most 4 GiB - 1
// bytes long.
#ifndef ZYNIMMQXRBASESERVICES_HOST_REPOSITORY_TABLE_H
#define ZYNIMMQXRBASESERVICES_HOST_REPOSITORY_TABLE_H

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/os/os.h"

namespace zynhost {

// A stored value: a text (UTF-8) or unsigned integers.
using AttributeValue = std::variant<std::string, std::vector<std::uint32_t>>;

// The allocator of the table's large arrays: from os::AllocateTableMemory,
// whose large pages spare a large table's random reads most of their
// address translation misses and its filling most of its page faults.
template <typename T>
struct TableAllocator {
  using value_type = T;
  TableAllocator() = default;
  template <typename U>
  explicit TableAllocator(const TableAllocator<U>& /*other*/) noexcept {}
  T* allocate(std::size_t count) {
    return static_cast<T*>(os::AllocateTableMemory(count * sizeof(T)));
  }
  void deallocate(T* start, std::size_t count) noexcept {
    os::FreeTableMemory(start, count * sizeof(T));
  }
  friend bool operator==(const TableAllocator& /*left*/, const TableAllocator& /*right*/) {
    return true;
  }
};

class AttributeTable {
 public:
  static constexpr std::size_t kMissing = std::numeric_limits<std::size_t>::max();
  static constexpr std::size_t kMaxNameBytes = std::numeric_limits<std::uint32_t>::max();

  // An empty table; `fileBytes` are the bytes of the file it stands for.
  explicit AttributeTable(std::string fileBytes = {});
  AttributeTable(AttributeTable&& other) noexcept = default;
  AttributeTable& operator=(AttributeTable&& other) noexcept = default;
  AttributeTable(const AttributeTable&) = delete;
  AttributeTable& operator=(const AttributeTable&) = delete;

  // The bytes of the file the table was read from or last saved to.
  const std::string& FileBytes() const { return fileBytes_; }
  // The same, for a parser that works in them in place while it appends:
  // once it is done they must be as they were.
  std::string& FileBytesInPlace() { return fileBytes_; }
  std::size_t Size() const { return entries_.size(); }

  // The position of the attribute of that name, or kMissing.
  std::size_t Find(std::string_view name) const;
  // The same, trying `guess` first: a reader that goes through the
  // attributes in their order finds each without touching the index, whose
  // slots lie far apart in a large table.
  std::size_t Find(std::string_view name, std::size_t guess) const {
    if (guess < entries_.size() && NameOf(entries_[guess]) == name) return guess;
    return Find(name);
  }
  std::string_view Name(std::size_t position) const;
  bool IsText(std::size_t position) const;
  std::string_view Text(std::size_t position) const;                   // for a text
  std::span<const std::uint32_t> Numbers(std::size_t position) const;  // for numbers
  AttributeValue Value(std::size_t position) const;                    // a copy of either
  // Written by this process since the table was last saved.
  bool Changed(std::size_t position) const { return entries_[position].changed != 0; }

  // Stores the value under that name (appended when missing), marked changed.
  // False, and nothing stored, for a name over kMaxNameBytes.
  bool Write(std::string_view name, AttributeValue value);

  // --- Building from a file's bytes ---------------------------------------
  // Append* add an attribute at the end without indexing it; a view that lies
  // inside FileBytes() is kept as a place there, anything else is copied.
  // False, and nothing added, for a name over kMaxNameBytes. Index() then
  // indexes every attribute at once: of a name appended twice, the later
  // value goes in the earlier place. Clear() forgets every attribute.
  bool AppendText(std::string_view name, std::string_view text);
  bool AppendNumbers(std::string_view name, std::span<const std::uint32_t> numbers);
  void Index();
  void Clear();
  // Room for `attributes` appended without growing.
  void ReserveForAppending(std::size_t attributes) { entries_.reserve(attributes); }

  // --- Saving ---------------------------------------------------------------
  // What the table will hold once the bytes it serialised are the file's.
  struct Relocation;
  // The bytes of a file holding these attributes in their order, and in
  // *relocation where each name and value lies in them.
  std::string Serialize(Relocation* relocation) const;
  // Takes the saved bytes as the file's: names and plain texts point into
  // them, nothing is marked changed, values held on their own are let go.
  void Adopt(std::string savedBytes, Relocation relocation);

 private:
  enum Storage : std::uint8_t {
    kFileText,      // a place in fileBytes_
    kArenaText,     // a place in arenaText_
    kArenaNumbers,  // a place in arenaNumbers_ (valueLength numbers)
    kHeld,          // held_[valueAt]
  };
  // 24 bytes an attribute; places are offsets, so moving the table moves
  // nothing they point to.
  struct Entry {
    std::uint64_t nameAt : 48;
    std::uint64_t nameInArena : 1;  // else in fileBytes_
    std::uint64_t changed : 1;
    std::uint64_t valueAt : 48;
    std::uint64_t storage : 2;
    std::uint32_t nameLength;
    std::uint32_t valueLength;  // unused for kHeld
  };

  std::string_view NameOf(const Entry& entry) const {
    const std::string& in = entry.nameInArena != 0 ? arenaText_ : fileBytes_;
    return std::string_view(in.data() + entry.nameAt, entry.nameLength);
  }
  // A place for the name: in the file's bytes when it lies there, else copied.
  void PlaceName(std::string_view name, Entry* entry);
  void PlaceText(std::string_view text, Entry* entry);
  // A slot of the index: empty when `position` is 0, else the attribute's
  // position + 1, where its name lies and how long it is, and 15 bits of the
  // name's hash, so that a lookup compares the name without reading the
  // entry first.
  struct Slot {
    std::uint64_t nameAt : 48;
    std::uint64_t nameInArena : 1;
    std::uint64_t tag : 15;
    std::uint32_t position;
    std::uint32_t nameLength;
  };
  std::string_view NameOf(const Slot& slot) const {
    const std::string& in = slot.nameInArena != 0 ? arenaText_ : fileBytes_;
    return std::string_view(in.data() + slot.nameAt, slot.nameLength);
  }
  // Makes room in the index for one more attribute, indexing all again when
  // it must grow.
  void Reserve(std::size_t attributes);
  // `count` empty slots (the old ones let go first when they cannot hold them).
  void ResetSlots(std::size_t count);
  // Puts attribute `position` into the index, which has room for it.
  void IndexAt(std::size_t position, std::size_t hash);
  // Indexes every entry; false when a name came twice (the later entry then
  // gave its value to the earlier one and is marked for removal in *dropped).
  bool IndexAll(std::vector<bool>* dropped);
  // Copies each entry's name place into its slot, after the names moved.
  void RenewSlotNames();

  std::string fileBytes_;
  std::vector<Entry, TableAllocator<Entry>> entries_;
  std::string arenaText_;
  std::vector<std::uint32_t> arenaNumbers_;
  std::vector<AttributeValue> held_;
  // Linear probing; at most two thirds of the slots are taken. A name's
  // first slot comes from its hash scaled to the number of slots, which need
  // not be a power of two: a loaded table gets half again as many slots as
  // attributes, not up to four times as many.
  std::vector<Slot, TableAllocator<Slot>> slots_;
};

// Read by the table alone.
struct AttributeTable::Relocation {
  std::vector<Entry, TableAllocator<Entry>> entries;
  std::string arenaText;
  std::vector<std::uint32_t> arenaNumbers;
  std::vector<AttributeValue> held;  // values too long to be placed
};

}  // namespace zynhost

#endif  // ZYNIMMQXRBASESERVICES_HOST_REPOSITORY_TABLE_H

// fuzz/attribute_list_fuzz.cpp - the attribute-list format through the library, on any input.
//
// An input is a run of fields separated by NUL bytes (a NUL never occurs inside
// a C string, so every other byte can be tried inside a field):
//
//   separator NUL flags NUL key ... NUL value ...
//
// The flags are letters and one digit: 'l' writes with the list form (else the
// three-string form), 'p' uses a preference-kind object, 'u' switches the
// metadata switch on, 'c' commits, starts the host over and reads again from
// the file, 'm' makes the object's repository missing, 'f' makes every read
// of the repositories fail after it has filled its value; a digit is the number of key parts (3
// when none is given; the three-string forms always take the first three, missing ones empty). The
// fields after the keys are the values; none at all is the empty list.
//
// Properties checked on every input, on a fresh host and an empty repository:
// a write gives S_OK or E_INVALIDARG (E_FAIL only for an attribute name that
// comes out empty, or when the repository is missing); a refused write
// writes nothing; a successful write stores the format's text under the
// joined name and, on a settings repository, puts the same text in the hash
// under the narrow name (the list form joins it with SeparatorAsStr, the
// three-string form with the narrow separator), a preference write or a
// failed one leaves the hash empty; a list of plain elements
// (non-empty, valid UTF-8, sharing no byte with a non-empty separator, other
// than "Null Wanted"; for the empty list, a separator sharing no byte with
// "Null Wanted") under accepted keys is never refused; and every list a
// write accepts reads back equal, with S_OK, through each read form that
// addresses it, and with E_FAIL but the same elements when the read fails
// after filling its value; with the repository missing, the reads fail and
// give an emptied list. Nothing may be left alive at the end. Any failure aborts with
// a line saying which property broke.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "fuzz/settings_folder.h"
#include "host/control/control.h"
#include "platform/plm_settings_bis.h"
#include "platform/setting_repository.h"
#include "platform/zyn_collections.h"
#include "public/plm_settings.h"
#include "tests/support/text_lists.h"

namespace {

namespace fs = std::filesystem;
namespace control = zynhost::control;
using zynfuzz::SettingsFolder;
using Texts = std::vector<std::string>;
using zyntest::NarrowList;
using zyntest::TextsOf;
using zyntest::UnicodeList;

constexpr const char* kRepository = "Fuzz";

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "attribute_list_fuzz: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

void SetVariable(const char* name, const char* value) {
  if (value == nullptr) {
    unsetenv(name);
    return;
  }
  setenv(name, value, 1);
}

struct Input {
  std::string separator;
  bool listForm = false;
  bool preference = false;
  bool unicorn = false;
  bool commit = false;
  bool missing = false;
  bool failingReads = false;
  Texts keys;
  Texts values;
};

Input Decode(std::string_view bytes) {
  Texts fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = bytes.find('\0', start);
    fields.emplace_back(bytes.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  Input input;
  input.separator = fields[0];
  std::size_t keyCount = 3;
  const std::string flags = fields.size() > 1 ? fields[1] : "";
  for (const char flag : flags) {
    if (flag == 'l') input.listForm = true;
    if (flag == 'p') input.preference = true;
    if (flag == 'u') input.unicorn = true;
    if (flag == 'c') input.commit = true;
    if (flag == 'm') input.missing = true;
    if (flag == 'f') input.failingReads = true;
    if (flag >= '0' && flag <= '9') keyCount = static_cast<std::size_t>(flag - '0');
  }
  if (!input.listForm) keyCount = 3;
  std::size_t at = 2;
  for (; at < fields.size() && input.keys.size() < keyCount; ++at) input.keys.push_back(fields[at]);
  if (!input.listForm) input.keys.resize(3);
  for (; at < fields.size(); ++at) input.values.push_back(fields[at]);
  return input;
}

// The host's strings keep valid UTF-8 unchanged and repair anything else.
bool IsValidUtf8(const std::string& text) {
  return std::string(ZYNUnicodeString(text.c_str()).ConvertToChar()) == text;
}

bool IsPlain(const std::string& element, const std::string& separator) {
  if (element.empty() || element == "Null Wanted" || !IsValidUtf8(element)) return false;
  return element.find_first_of(separator) == std::string::npos;
}

bool AllPlain(const Input& input) {
  if (input.separator.empty() || !IsValidUtf8(input.separator)) return false;
  // The empty list is stored as "Null Wanted", which the separator must not cut.
  if (input.values.empty())
    return std::string("Null Wanted").find_first_of(input.separator) == std::string::npos;
  for (const std::string& value : input.values) {
    if (!IsPlain(value, input.separator)) return false;
  }
  return true;
}

bool KeysAccepted(const Input& input) {
  if (input.listForm) return input.keys.size() >= 2;
  if (!input.unicorn && input.keys[1].empty()) return false;
  return !input.keys[2].empty();
}

std::string Joined(const Texts& texts, const std::string& separator) {
  std::string joined;
  for (std::size_t i = 0; i < texts.size(); ++i) joined += (i == 0 ? "" : separator) + texts[i];
  return joined;
}

// What a write stored, element by element, as the reads must give it back:
// the narrow list form keeps bytes, the Unicode form keeps what its strings
// made of them.
Texts Expected(const Input& input) {
  if (input.listForm) return input.values;
  Texts expected;
  for (const std::string& value : input.values) {
    expected.emplace_back(ZYNUnicodeString(value.c_str()).ConvertToChar());
  }
  return expected;
}

std::string Show(const Texts& texts) {
  std::string shown = "[";
  for (std::size_t i = 0; i < texts.size(); ++i)
    shown += (i == 0 ? "\"" : ", \"") + texts[i] + "\"";
  return shown + "]";
}

HRESULT Write(ZYNPLMSettings& settings, const Input& input) {
  if (input.listForm)
    return settings.SetAttrsList(NarrowList(input.keys), NarrowList(input.values));
  return settings.SetAttrsList(ZYNString(input.keys[0].c_str()), ZYNString(input.keys[1].c_str()),
                               ZYNString(input.keys[2].c_str()), UnicodeList(input.values));
}

void ExpectRead(const char* form, HRESULT status, const Texts& read, HRESULT wantStatus,
                const Texts& want) {
  if (status != wantStatus) {
    Fail(std::string(form) + " gave status " + std::to_string(status) + " instead of " +
         std::to_string(wantStatus));
  }
  if (read != want) Fail(std::string(form) + " read " + Show(read) + " instead of " + Show(want));
}

// Reads the list back through every form that addresses it; each read gives
// `readStatus` (E_FAIL when the reads are made to fail).
void CheckReadsBack(ZYNPLMSettings& settings, const Input& input, const Texts& want,
                    HRESULT readStatus = S_OK) {
  const Texts stale = {"stale"};
  ZYNListValZYNString narrow = NarrowList(stale);
  const HRESULT listStatus = settings.GetAttrsList(NarrowList(input.keys), narrow);
  ExpectRead("the list read", listStatus, TextsOf(narrow), readStatus, want);
  if (input.keys.size() != 3) return;
  const ZYNString first(input.keys[0].c_str());
  const ZYNString second(input.keys[1].c_str());
  const ZYNString third(input.keys[2].c_str());
  // The three-part reads test their parts as the three-string write does.
  if (!input.unicorn && input.keys[1].empty()) return;
  if (input.keys[2].empty()) return;
  ZYNListValZYNUnicodeString unicode = UnicodeList(stale);
  const HRESULT threeStatus = settings.GetAttrsList(first, second, third, unicode);
  ExpectRead("the three-string read", threeStatus, TextsOf(unicode), readStatus, want);
  // The four-string read addresses the settings repository of that name,
  // whatever the object's kind: a preference-kind object's list is not there.
  unicode = UnicodeList(stale);
  const HRESULT fourStatus =
      settings.GetAttrsList(ZYNString(kRepository), first, second, third, unicode);
  ExpectRead("the four-string read", fourStatus, TextsOf(unicode),
             input.preference ? E_FAIL : readStatus, input.preference ? Texts{} : want);
}

// Starts the host over; `fresh` also removes what an earlier input saved.
void StartHost(const Input& input, bool fresh) {
  if (fresh) {
    std::error_code error;
    fs::remove(SettingsFolder() / "settings" / (std::string(kRepository) + ".json"), error);
    fs::remove(SettingsFolder() / "preferences" / (std::string(kRepository) + ".json"), error);
  }
  control::Reset();
  control::SetJournalOn(true);
  control::SetListSeparator(input.separator);
}

// The text the format stores for the input's list, and the names it is
// stored under: the attribute name and the hash's narrow name.
std::string StoredText(const Input& input) {
  if (input.values.empty()) return "Null Wanted";
  const std::string separator(ZYNPLMSettingsBis::Separator.ConvertToChar());
  std::string text;
  for (const std::string& element : Expected(input)) text += separator + element;
  return text;
}

std::string AttributeName(const Input& input) {
  ZYNUnicodeString name(input.keys[0].c_str());
  for (std::size_t i = 1; i < input.keys.size(); ++i) {
    name = name + ZYNPLMSettingsBis::Separator + ZYNUnicodeString(input.keys[i].c_str());
  }
  return static_cast<const char*>(name);
}

std::string HashName(const Input& input) {
  if (input.listForm)
    return Joined(input.keys, static_cast<const char*>(ZYNPLMSettingsBis::SeparatorAsStr));
  return Joined(input.keys, ZYNPLMSettingsBis::Separator.ConvertToChar());
}

// What the repository of the object's kind holds under the attribute name,
// read straight from the platform; "<unread>" when it cannot be read.
std::string StoredInRepository(const Input& input) {
  ZYNUnicodeString value;
  const std::string name = AttributeName(input);
  int read = 0;
  if (input.preference) {
    ZYNSysPreferenceRepository* repository =
        ZYNSysPreferenceRepository::GetPreferenceRepository(kRepository);
    if (repository != nullptr) read = repository->ReadPreference(name.c_str(), &value);
  } else {
    ZYNSysSettingRepository* repository = ZYNSysSettingRepository::GetRepository(kRepository, 0);
    if (repository != nullptr) read = repository->ReadAttr(name.c_str(), &value);
  }
  if (read != 1) return "<unread>";
  return value.ConvertToChar();
}

void CheckStoredAndHashed(const Input& input) {
  const std::string stored = StoredInRepository(input);
  if (stored != StoredText(input)) {
    Fail("the repository holds \"" + stored + "\" instead of \"" + StoredText(input) + "\"");
  }
  const std::map<std::string, std::string> hash = control::AttributeHash();
  if (input.preference) {
    if (!hash.empty()) Fail("a preference write reached the hash");
    return;
  }
  const auto found = hash.find(HashName(input));
  if (hash.size() != 1 || found == hash.end() || found->second != stored) {
    Fail("the hash does not hold the stored text under \"" + HashName(input) + "\"");
  }
}

void MakeReadsFail() {
  control::InjectAnswer("ZYNSysSettingRepository::ReadAttr", control::AfterWork(0));
  control::InjectAnswer("ZYNSysPreferenceRepository::ReadPreference", control::AfterWork(0));
}

std::size_t WriteCalls() {
  return control::JournalCount("ZYNSysSettingRepository::WriteAttr") +
         control::JournalCount("ZYNSysPreferenceRepository::WritePreference");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  zynfuzz::MakeSettingsFolder("attribute_list_fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Input input = Decode(std::string_view(reinterpret_cast<const char*>(data), size));
  SetVariable("ZYNHOST_UNICORN", input.unicorn ? "1" : nullptr);
  StartHost(input, true);

  const unsigned char kind = input.preference ? 0 : 1;
  if (input.missing) control::HideRepository(kRepository, input.preference);
  ZYNPLMSettings* settings = ZYNPLMSettings::GetSettings(kRepository, kind);
  control::ClearJournal();
  const HRESULT status = Write(*settings, input);
  const bool keysAccepted = KeysAccepted(input);
  const bool emptyName = Joined(input.keys, input.separator).empty();

  if (status == E_INVALIDARG) {
    if (keysAccepted && AllPlain(input))
      Fail("a list of plain elements was refused: " + Show(input.values));
    if (WriteCalls() != 0 || !control::AttributeHash().empty()) Fail("a refused write wrote");
  } else if (status == E_FAIL) {
    if (!emptyName && !input.missing) Fail("a write under a non-empty name failed");
    if (!control::AttributeHash().empty()) Fail("a failed write reached the hash");
    if (input.missing && input.keys.size() >= 2) {
      ZYNListValZYNString narrow = NarrowList({"stale"});
      const HRESULT read = settings->GetAttrsList(NarrowList(input.keys), narrow);
      ExpectRead("the list read without repository", read, TextsOf(narrow), E_FAIL, {});
    }
  } else if (input.missing) {
    Fail("a write without repository gave status " + std::to_string(status));
  } else if (status != S_OK) {
    Fail("a write gave status " + std::to_string(status));
  } else {
    if (!keysAccepted) Fail("a write with refused key parts succeeded");
    const Texts want = Expected(input);
    CheckStoredAndHashed(input);
    if (input.failingReads) {
      MakeReadsFail();
      CheckReadsBack(*settings, input, want, E_FAIL);
      control::ClearFaults();
    }
    CheckReadsBack(*settings, input, want);
    if (input.commit) {
      if (settings->Commit() != S_OK) Fail("the commit failed");
      delete settings;
      StartHost(input, false);
      settings = ZYNPLMSettings::GetSettings(kRepository, kind);
      CheckReadsBack(*settings, input, want);
    }
  }

  delete settings;
  const std::string leaks = control::LeakReport();
  if (!leaks.empty()) Fail("still alive after the input:\n" + leaks);
  return 0;
}

// host/system/plm_settings_bis.cpp - the list separator, the attribute hash and the metadata
// switch.
#include "platform/plm_settings_bis.h"

#include <map>
#include <mutex>
#include <string>

#include "host/control/control.h"
#include "host/control/faults.h"
#include "host/control/journal.h"
#include "host/control/operation_entry.h"
#include "host/control/resets.h"
#include "host/os/os.h"
#include "host/text/string_access.h"

namespace zynhost {

namespace {

// Holds the platform's list separator in two string forms, a process-wide store of attribute
// values by name, and a switch read from the environment. SetListSeparator writes both forms of
// the separator, at a reset or when the control side asks. WriteAttrInHash fills the store, the
// control side's AttributeHash reads it back as a copy and ResetSettingsBis empties it, all three
// under the store's mutex.
constexpr const char* kDefaultSeparator = "|";

std::string SeparatorFromEnvironment() {
  const char* text = os::EnvironmentValue("ZYNHOST_LIST_SEPARATOR");
  return text == nullptr ? kDefaultSeparator : text;
}

struct AttributeHash {
  std::mutex mutex;
  std::map<std::string, std::string> values;
};

AttributeHash& TheHash() {
  static auto* hash = new AttributeHash;  // never destroyed: calls may come during exit
  return *hash;
}

}  // namespace

// Reads the environment again, so a separator given through SetListSeparator lasts only until the
// next reset.
void ResetSettingsBis() {
  control::SetListSeparator(SeparatorFromEnvironment());
  AttributeHash& hash = TheHash();
  const std::lock_guard<std::mutex> lock(hash.mutex);
  hash.values.clear();
}

}  // namespace zynhost

// The host's one static initialisation of platform data: the separator as the
// environment gives it when the platform loads.
ZYNUnicodeString ZYNPLMSettingsBis::Separator(zynhost::SeparatorFromEnvironment().c_str());
ZYNString ZYNPLMSettingsBis::SeparatorAsStr(zynhost::SeparatorFromEnvironment().c_str());

HRESULT ZYNPLMSettingsBis::WriteAttrInHash(const ZYNString& name, const ZYNUnicodeString& value) {
  auto [entry, injected] =
      zynhost::Enter("ZYNPLMSettingsBis::WriteAttrInHash", static_cast<const char*>(name),
                     static_cast<const char*>(value));
  // An injected answer replaces the work: nothing is stored, whatever status it gives.
  if (injected) {
    return entry.Status(injected->result);
  }
  zynhost::AttributeHash& hash = zynhost::TheHash();
  const std::lock_guard<std::mutex> lock(hash.mutex);
  // The last write of a name wins: "A" written as "1" and then as "2" leaves one entry, "2".
  hash.values.insert_or_assign(std::string(zynhost::StringAccess::Bytes(name)),
                               std::string(zynhost::StringAccess::Utf8(value)));
  return entry.Status(S_OK);
}

unsigned char ZYNQXRNavMetadataServices::IsUnicornActivated() {
  zynhost::JournalCall entry = zynhost::JournalAdd("ZYNQXRNavMetadataServices::IsUnicornActivated");
  if (const auto injected = zynhost::Injected("ZYNQXRNavMetadataServices::IsUnicornActivated")) {
    // The cast keeps the low eight bits, so an injected 256 reads as 0.
    return entry.Value(static_cast<unsigned char>(injected->result));
  }
  const char* text = zynhost::os::EnvironmentValue("ZYNHOST_UNICORN");
  // Looked up at every call and matched exactly: "01" or "true" gives 0.
  return entry.Value(text != nullptr && std::string(text) == "1" ? 1 : 0);
}

namespace zynhost::control {

std::map<std::string, std::string> AttributeHash() {
  // The struct needs its namespace here, since plain AttributeHash would name this function.
  zynhost::AttributeHash& hash = TheHash();
  const std::lock_guard<std::mutex> lock(hash.mutex);
  return hash.values;
}

void SetListSeparator(const std::string& separator) {
  ZYNPLMSettingsBis::Separator = separator.c_str();
  ZYNPLMSettingsBis::SeparatorAsStr = separator.c_str();
}

}  // namespace zynhost::control

// host/control/status_names.cpp - the platform's names of its statuses, and the statuses they name.
//
// One table of every status platform/hresult.h declares, so that a name is
// printed and read back the same way, and any other status round-trips
// through its hexadecimal form.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/control/control.h"
#include "platform/hresult.h"

namespace zynhost::control {

namespace {

struct NamedStatus {
  HRESULT status;
  const char* name;
};

constexpr NamedStatus kNamedStatuses[] = {
    {S_OK, "S_OK"},
    {S_FALSE, "S_FALSE"},
    {E_FAIL, "E_FAIL"},
    {E_INVALIDARG, "E_INVALIDARG"},
    {E_NOINTERFACE, "E_NOINTERFACE"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
    {E_NOTIMPL, "E_NOTIMPL"},
    {E_UNEXPECTED, "E_UNEXPECTED"},
    {E_ACCESSDENIED, "E_ACCESSDENIED"},
    {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG"},
};

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

std::string StatusName(HRESULT status) {
  for (const NamedStatus& named : kNamedStatuses) {
    if (named.status == status) return named.name;
  }
  char text[16];
  std::snprintf(text, sizeof text, "0x%08" PRIX32, static_cast<std::uint32_t>(status));
  return text;
}

bool StatusFromName(const std::string& name, HRESULT* status) {
  if (status == nullptr) return false;
  for (const NamedStatus& named : kNamedStatuses) {
    if (name == named.name) {
      *status = named.status;
      return true;
    }
  }
  const bool hexPrefix = name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X');
  if (!hexPrefix || name.size() > 10) return false;
  std::uint32_t value = 0;
  for (std::size_t i = 2; i < name.size(); ++i) {
    const char c = name[i];
    if (!IsHexDigit(c)) return false;
    const std::uint32_t digit = c <= '9'   ? static_cast<std::uint32_t>(c - '0')
                                : c <= 'F' ? static_cast<std::uint32_t>(c - 'A' + 10)
                                           : static_cast<std::uint32_t>(c - 'a' + 10);
    value = value * 16 + digit;
  }
  *status = static_cast<HRESULT>(value);
  return true;
}

}  // namespace zynhost::control

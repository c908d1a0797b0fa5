// settings/nav_options.cpp - the option table and its environment caches.
//
// Each environment-backed option has a cache of its own: a function-local
// static filled, under the runtime's thread-safe one-time initialisation, by
// the first call that matches the option, with the caller's spelling of the
// name. Only whether the variable was defined is used.
#include "public/qxr_nav_options.h"

#include "platform/system_services.h"

namespace {

// The C runtime's case-insensitive comparison, for ASCII letters only.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringAsciiCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (AsciiLower(*a) != AsciiLower(*b)) return false;
  }
  return *a == *b;
}

// One instantiation, and so one cache, per environment-backed row.
template <int Row>
unsigned char EnvironmentSwitch(const char* callerSpelling) {
  static const char* const value = ZYNGetEnv(callerSpelling);
  return value != nullptr ? 1 : 0;
}

using Lookup = unsigned char (*)(const char*);

struct OptionRow {
  const char* name;
  Lookup lookup;        // null for a fixed row
  unsigned char fixed;  // the answer of a fixed row
};

// Compared in this order; the first match decides.
constexpr OptionRow kOptions[] = {
    {"PLM_Authoring", &EnvironmentSwitch<1>, 0},
    {"PLM_UserColumn", nullptr, 0},
    {"WED_AllObjectVisu", &EnvironmentSwitch<3>, 0},
    {"WED_SubscopeCmd", nullptr, 1},
    {"WED_SaveAsNewCmd", nullptr, 1},
    {"WED_ZoomCmd", nullptr, 1},
    {"TPC_Dev_NewPLM", &EnvironmentSwitch<7>, 0},
    {"PLM_DebugSaveForVB", &EnvironmentSwitch<8>, 0},
};

}  // namespace

unsigned char ZYNQXRNavOptions::IsActive(const char* option) {
  if (option == nullptr) return 0;
  for (const OptionRow& row : kOptions) {
    if (!EqualsIgnoringAsciiCase(option, row.name)) continue;
    if (row.lookup == nullptr) return row.fixed;
    return row.lookup(option);
  }
  return 0;
}

ZYNQXRNavOptions& ZYNQXRNavOptions::operator=(const ZYNQXRNavOptions& other) = default;
ZYNQXRNavOptions& ZYNQXRNavOptions::operator=(ZYNQXRNavOptions&& other) noexcept = default;

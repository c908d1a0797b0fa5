// platform/hresult.h - the platform's 32-bit status codes and interface identifiers.
//
// A status is a success when it is not negative. The codes are constants, not
// macros, so that no other header can redefine them behind our back.
#ifndef ZYNIMMQXRBASESERVICES_PLATFORM_HRESULT_H
#define ZYNIMMQXRBASESERVICES_PLATFORM_HRESULT_H

#include <cstdint>

using HRESULT = std::int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005U);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057U);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002U);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000EU);
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001U);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFU);
inline constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005U);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154U);

// NOLINTBEGIN(readability-identifier-naming): the platform's own spelling.
constexpr bool SUCCEEDED(HRESULT status) { return status >= 0; }
constexpr bool FAILED(HRESULT status) { return status < 0; }
// NOLINTEND(readability-identifier-naming)

// An interface identifier. Two identifiers name the same interface exactly when
// all their fields are equal.
struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];  // NOLINT(modernize-avoid-c-arrays): the platform's layout.
};

constexpr bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i) {
    if (a.Data4[i] != b.Data4[i]) return false;
  }
  return true;
}

using IID = GUID;

#endif  // ZYNIMMQXRBASESERVICES_PLATFORM_HRESULT_H

// host/control/operation_entry.h - the one way into a host operation: its journal entry, then the
// faults injected for it.
//
// Every platform operation opens alike: with the journal on it adds its entry
// (its "Class::Operation" name and its arguments as text), then it asks for
// the faults injected under that name, once per call, so that a count to skip
// counts calls alike everywhere. Enter does both, in that order, and hands
// back the entry (for the result) and the injected answer, if any;
// EnterRaising is for an operation that has no answer to give, only a raise.
// An argument's text is built only with the journal on: an argument is an
// object pointer (named as the journal names objects), a text (`const char*`,
// "null" for null), a number, a std::string, or a callable giving the text.
// With the journal off and nothing armed, entering costs two flag tests.
#ifndef ZYNIMMQXRBASESERVICES_HOST_OPERATION_ENTRY_H
#define ZYNIMMQXRBASESERVICES_HOST_OPERATION_ENTRY_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "host/control/control.h"
#include "host/control/fault_points.h"
#include "host/control/faults.h"
#include "host/control/journal.h"

class ZYNBaseUnknown;

namespace zynhost {

// An operation entered: its journal entry (default-made with the journal off)
// and what was injected for this call.
struct Entered {
  JournalCall entry;
  std::optional<control::Answer> injected;
};

namespace entry_detail {

template <class T>
inline constexpr bool kDependentFalse = false;

// The journal's text of one argument.
template <class T>
std::string ArgumentText(const T& argument) {
  if constexpr (std::is_convertible_v<const T&, const ZYNBaseUnknown*> &&
                !std::is_same_v<T, std::nullptr_t>) {
    return JournalPointer(static_cast<const ZYNBaseUnknown*>(argument));
  } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
    return "null";
  } else if constexpr (std::is_convertible_v<const T&, const char*>) {
    return JournalText(argument);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return argument;
  } else if constexpr (std::is_arithmetic_v<T>) {
    return std::to_string(argument);
  } else if constexpr (std::is_invocable_r_v<std::string, const T&>) {
    return argument();
  } else {
    static_assert(kDependentFalse<T>, "no journal text for this kind of argument");
  }
}

}  // namespace entry_detail

// The journal entry of `call` with `arguments`: default-made, with no text
// built, while the journal is off.
template <class... Arguments>
JournalCall JournalEntry(std::string_view call, const Arguments&... arguments) {
  if (!JournalOn()) return {};
  return JournalAdd(call, {entry_detail::ArgumentText(arguments)...});
}

// Journals `call` with `arguments`, then asks for what was injected for it
// (raising when a raise applies to this call). The braced list runs in order,
// and builds the result in place.
template <class... Arguments>
Entered Enter(std::string_view call, const Arguments&... arguments) {
  return Entered{JournalEntry(call, arguments...), Injected(call)};
}

// Journals `call` with `arguments`, then raises when a raise injected for it
// applies to this call: for an operation that gives nothing an answer could
// replace.
template <class... Arguments>
JournalCall EnterRaising(std::string_view call, const Arguments&... arguments) {
  JournalCall entry = JournalEntry(call, arguments...);
  RaiseIfInjected(call);
  return entry;
}

}  // namespace zynhost

#endif  // ZYNIMMQXRBASESERVICES_HOST_OPERATION_ENTRY_H

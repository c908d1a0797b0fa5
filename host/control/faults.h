// host/control/faults.h - fault injection, as the host's own code consults it.
//
// The control side names an operation (the same "Class::Operation" text as the
// journal) and what it must do instead of its work: raise, give a result, or
// give a result together with outputs (see control.h). Every platform
// operation asks Injected once per call, before its work, so that a count to
// skip counts calls alike everywhere; base-object allocations ask
// AllocationMustFail.
#ifndef ZYNIMMQXRBASESERVICES_HOST_FAULTS_H
#define ZYNIMMQXRBASESERVICES_HOST_FAULTS_H

#include <optional>
#include <string_view>

#include "host/control/control.h"
#include "host/control/fault_points.h"
#include "host/control/journal.h"
#include "platform/zyn_unicode_string.h"

namespace zynhost {

namespace fault_detail {
// The lookup behind InjectedAnswer, for a call made while something is armed.
std::optional<control::Answer> ArmedAnswer(std::string_view operation);
}  // namespace fault_detail

// The answer alone of Injected, after RaiseIfInjected (fault_points.h).
inline std::optional<control::Answer> InjectedAnswer(std::string_view operation) {
  if (!AnyFaultArmed()) return std::nullopt;
  return fault_detail::ArmedAnswer(operation);
}

// Throws zynhost::InjectedFault when a raise of `operation` applies to this
// call, then gives the answer injected for this call, or nothing. Consumes
// one call of each.
inline std::optional<control::Answer> Injected(std::string_view operation) {
  if (!AnyFaultArmed()) return std::nullopt;
  fault_detail::RaiseIfArmed(operation);
  return fault_detail::ArmedAnswer(operation);
}

// The answer's result for an operation that did its work with `status`:
// `status` when nothing was injected.
inline int AnswerAfterWork(const std::optional<control::Answer>& injected, int status) {
  return injected ? injected->result : status;
}

// True when the answer replaces the operation's work (a result with no work
// done) rather than following it.
inline bool ReplacesWork(const std::optional<control::Answer>& injected) {
  return injected && !injected->afterWork;
}

// Sets `value` to the answer's text when it has one.
void GiveText(const control::Answer& answer, ZYNUnicodeString& value);

// Runs `work` (giving a status) unless the answer replaces it, sets `value`
// to the answer's text, and gives the answer's result or the work's status.
template <class Work>
int WithTextAnswer(const std::optional<control::Answer>& injected, ZYNUnicodeString& value,
                   Work work) {
  const int status = ReplacesWork(injected) ? 0 : work();
  if (!injected) return status;
  GiveText(*injected, value);
  return injected->result;
}

// What a getter hands back (borrowed) when an answer was injected: the
// answer's object seen as a `T`, or null.
template <class T>
T* AnsweredPointer(const control::Answer& answer) {
  return dynamic_cast<T*>(answer.object);
}

// Sets an out-parameter that carries a reference for the caller to the
// answer's object seen as a `T`, with a reference added; leaves it untouched
// when the answer has no object.
template <class T>
void HandOver(const control::Answer& answer, T*& out) {
  if (answer.object == nullptr) return;
  T* object = AnsweredPointer<T>(answer);
  if (object != nullptr) object->AddRef();
  out = object;
}

// HandOver, and the answer's status as the call's result in the journal, with
// the object handed over when the answer has one (else the out-parameter is
// untouched and what it holds is the caller's).
template <class T>
HRESULT HandOverAnswer(const control::Answer& answer, T*& out, JournalCall& entry) {
  HandOver(answer, out);
  if (answer.object == nullptr) return entry.Status(answer.result);
  return entry.Status(answer.result, out);
}

// True when the control side has asked for this allocation to fail; counts
// every base-object allocation, failed or not.
bool AllocationMustFail();

}  // namespace zynhost

#endif  // ZYNIMMQXRBASESERVICES_HOST_FAULTS_H

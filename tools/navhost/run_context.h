// tools/navhost/run_context.h - what one run of a scenario holds while its steps run.
//
// The run binds the names of the scenario to the host objects the sections
// built (borrowed: the sections' own state owns them), and keeps one state
// object per state type (a group of verbs' or a section's), created on first
// use and found again by its type, never by a name. Teardown
// destroys those states in the reverse order of their creation, so that
// whatever holds a reference gives it up before the leak check runs.
#ifndef ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_RUN_CONTEXT_H
#define ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_RUN_CONTEXT_H

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "host/control/control.h"
#include "platform/base_unknown.h"
#include "platform/base_unknown_var.h"
#include "platform/path_element.h"

namespace navhost {

// Pauses the host's journal for a scope, so that what navhost itself does to
// set up a call or read its results (building a path, copying one) stays out
// of the journal of the step. Pauses nest: the journal comes back on only when
// the outermost one ends.
using JournalPause = zynhost::control::JournalPause;

// A group's state for the run; destroyed at teardown. Each state type is a
// class of its own, which the run keeps at most one of.
class RunState {
 public:
  virtual ~RunState() = default;
};

class RunContext {
 public:
  RunContext() = default;
  ~RunContext();
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  // The run's state of type T, made on first use.
  template <class T>
  T& State() {
    static_assert(std::is_base_of_v<RunState, T> && std::is_final_v<T>,
                  "a run state is a final class derived from RunState");
    for (const std::unique_ptr<RunState>& held : states_) {
      // The object's own type is the key, so the cast below cannot be wrong.
      RunState& state = *held;
      if (typeid(state) == typeid(T)) return static_cast<T&>(state);
    }
    auto made = std::make_unique<T>();
    T& state = *made;
    states_.push_back(std::move(made));
    return state;
  }

  void Bind(const std::string& name, ZYNBaseUnknown* object);
  // The object bound to `name`, or null.
  ZYNBaseUnknown* Object(const std::string& name) const;
  // The name of `object` for output: its bound name, what a namer registered
  // by a group says, or the journal's name for it.
  std::string NameOf(const ZYNBaseUnknown* object) const;
  // A group that hands out objects under other pointers than the bound ones
  // (interfaces of a component, say) tells how to name them; "" passes.
  void AddNamer(std::function<std::string(const ZYNBaseUnknown*)> namer);
  // The names of a path's elements, top first (the path itself is not walked:
  // a copy is).
  nlohmann::ordered_json PathNames(const ZYNPathElement& path) const;

  // The number (1-based) of the step that runs, 0 while the sections build.
  std::size_t StepNumber() const { return step_; }
  void SetStepNumber(std::size_t step) { step_ = step; }

  // Destroys every state, newest first, and forgets every binding.
  void Teardown();

 private:
  std::vector<std::unique_ptr<RunState>> states_;  // in the order they were made
  std::map<std::string, ZYNBaseUnknown*> objects_;
  std::map<const ZYNBaseUnknown*, std::string> names_;
  std::vector<std::function<std::string(const ZYNBaseUnknown*)>> namers_;
  std::size_t step_ = 0;
};

// The name of `object` as a result value: null for a null object.
inline nlohmann::ordered_json NameOrNull(const ZYNBaseUnknown* object, const RunContext& context) {
  return object == nullptr ? nlohmann::ordered_json()
                           : nlohmann::ordered_json(context.NameOf(object));
}

// For the library's calls that take an in-out handle: the object bound to the
// name in `step[member]` as a handle of the caller's (null when the step has
// no such member), and afterwards the name of what the handle came back with
// (null for nothing), giving its reference up. Neither the reference taken nor
// the one given up enters the journal of the step.
ZYNBaseUnknown_var HandleToMember(const nlohmann::ordered_json& step, const std::string& member,
                                  const RunContext& context);
nlohmann::ordered_json NameAndRelease(ZYNBaseUnknown_var& handle, const RunContext& context);

}  // namespace navhost

#endif  // ZYNIMMQXRBASESERVICES_TOOLS_NAVHOST_RUN_CONTEXT_H

// tools/navhost/run_context.cpp - names and group states of one run.
#include "tools/navhost/run_context.h"

#include "host/control/control.h"

namespace navhost {

// Keeps a two-way map between scenario names and borrowed object pointers, so that steps find
// objects by name and results show names. NameOf tries the bound names, then the namers in order
// of registration, then the journal's name; PathNames and NameAndRelease rely on it. Teardown
// empties everything, so running it again on destruction does nothing.
RunContext::~RunContext() { Teardown(); }

void RunContext::Bind(const std::string& name, ZYNBaseUnknown* object) {
  objects_[name] = object;
  // emplace keeps an object's first name: bound as "a" and then as "b", it is found under both but
  // shown as "a".
  names_.emplace(object, name);
  zynhost::control::NameInJournal(object, name);
}

ZYNBaseUnknown* RunContext::Object(const std::string& name) const {
  const auto found = objects_.find(name);
  return found == objects_.end() ? nullptr : found->second;
}

std::string RunContext::NameOf(const ZYNBaseUnknown* object) const {
  if (object == nullptr) return "null";
  const auto found = names_.find(object);
  if (found != names_.end()) return found->second;
  for (const auto& namer : namers_) {
    std::string name = namer(object);
    if (!name.empty()) return name;
  }
  // As the journal names it: its class and a serial, never an address.
  return zynhost::control::JournalName(object);
}

void RunContext::AddNamer(std::function<std::string(const ZYNBaseUnknown*)> namer) {
  namers_.push_back(std::move(namer));
}

nlohmann::ordered_json RunContext::PathNames(const ZYNPathElement& path) const {
  const JournalPause pause;
  nlohmann::ordered_json names = nlohmann::ordered_json::array();
  // Declared after the pause, so the copy is destroyed while the journal is still paused.
  ZYNPathElement copy(path);
  copy.InitToTopElement();
  for (ZYNBaseUnknown* element = copy.NextChildElement(); element != nullptr;
       element = copy.NextChildElement()) {
    names.push_back(NameOf(element));
  }
  return names;
}

ZYNBaseUnknown_var HandleToMember(const nlohmann::ordered_json& step, const std::string& member,
                                  const RunContext& context) {
  if (!step.contains(member)) return ZYNBaseUnknown_var();
  const JournalPause pause;
  return ZYNBaseUnknown_var(context.Object(step[member].get<std::string>()));
}

nlohmann::ordered_json NameAndRelease(ZYNBaseUnknown_var& handle, const RunContext& context) {
  const JournalPause pause;
  // Read before the handle is emptied, since giving up the reference may destroy the object.
  nlohmann::ordered_json name = NameOrNull(handle.Get(), context);
  handle = ZYNBaseUnknown_var();
  return name;
}

// The states are popped one by one because vector::clear promises no order of destruction.
void RunContext::Teardown() {
  namers_.clear();
  objects_.clear();
  names_.clear();
  while (!states_.empty()) states_.pop_back();
}

}  // namespace navhost

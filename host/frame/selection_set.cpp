// host/frame/selection_set.cpp - the editor's selection set.
//
// The set keeps one reference on each element from AddElement until Empty or
// its own destruction. Its operations journal themselves as "ZYNCSO::<Operation>"
// with the set's address first, and honour the faults injected under that name.
#include "platform/frame.h"

#include <cstddef>
#include <string>
#include <vector>

#include "host/control/faults.h"
#include "host/control/journal.h"
#include "host/control/operation_entry.h"
#include "host/object_model/held.h"
#include "host/object_model/live_registry.h"
#include "platform/path_element.h"

namespace {

const ZYNMetaClass* SelectionSetMeta() {
  static const ZYNMetaClass meta("ZYNCSO", ZYNBaseUnknown::MetaObject());
  return &meta;
}

}  // namespace

ZYNCSO::ZYNCSO() = default;

ZYNCSO::~ZYNCSO() { zynhost::ReleaseInOrder(elements_); }

void ZYNCSO::Empty(int notify) {
  const zynhost::JournalCall entry = zynhost::EnterRaising("ZYNCSO::Empty", this, notify);
  zynhost::ReleaseInOrder(elements_);
}

void ZYNCSO::AddElement(ZYNBaseUnknown* element, int notify) {
  const zynhost::JournalCall entry =
      zynhost::EnterRaising("ZYNCSO::AddElement", this, element, notify);
  if (element == nullptr) return;
  elements_.push_back(zynhost::Share(element));
}

int ZYNCSO::GetSize() const {
  auto [entry, injected] = zynhost::Enter("ZYNCSO::GetSize", this);
  if (injected) return entry.Value(injected->result);
  return entry.Value(static_cast<int>(elements_.size()));
}

ZYNPathElement* ZYNCSO::GetElement(int position) const {
  auto [entry, injected] = zynhost::Enter("ZYNCSO::GetElement", this, position);
  if (injected) {
    return entry.Object(zynhost::AnsweredPointer<ZYNPathElement>(*injected));
  }
  if (position < 1 || position > static_cast<int>(elements_.size())) {
    zynhost::Misuse("ZYNCSO::GetElement: position " + std::to_string(position) + " outside 1.." +
                    std::to_string(elements_.size()));
  }
  return entry.Object(
      dynamic_cast<ZYNPathElement*>(elements_[static_cast<std::size_t>(position - 1)].Get()));
}

const ZYNMetaClass* ZYNCSO::MetaObject() { return SelectionSetMeta(); }
const ZYNMetaClass* ZYNCSO::GetMetaObject() const { return SelectionSetMeta(); }

// filteredopen/imm_filter_session_helpers.h - the session helpers the filtered open service
// creates.
//
// The platform's session helpers with a destructor of the library's own: it
// runs the platform's destructor, and the memory goes back through the base
// object's class allocator with the deleting destructor. Adds no data and no
// operation. Created value-initialised (its memory zero-filled before the
// platform's constructor runs) with the class allocator, which gives null
// when the memory cannot be had; started with one reference and given up
// with Release. Private to this folder.
#ifndef ZYNIMMQXRBASESERVICES_FILTEREDOPEN_IMM_FILTER_SESSION_HELPERS_H
#define ZYNIMMQXRBASESERVICES_FILTEREDOPEN_IMM_FILTER_SESSION_HELPERS_H

#include "platform/plm_session.h"

class ZYNImmFilterSessionHelpers : public ZYNPLMSessionHelpers {
 public:
  ZYNImmFilterSessionHelpers() = default;  // not user-provided: value-initialisation zero-fills

 protected:
  ~ZYNImmFilterSessionHelpers() override;
};

#endif  // ZYNIMMQXRBASESERVICES_FILTEREDOPEN_IMM_FILTER_SESSION_HELPERS_H

// module/module.cpp - the library's entry: its one static initialiser and its marker.
//
// Loading the library constructs ZYNPLMSettings::_RepoName with "empty";
// unloading destroys it. Nothing else of the library runs at load or unload:
// every other process-wide value is zero-filled static storage or built on
// first use.
#include "public/module_marker.h"

#include "platform/zyn_string.h"
#include "public/plm_settings.h"

ZYNString ZYNPLMSettings::_RepoName("empty");

extern "C" ZYNIMM_API int KELVORAN_NQA2_INTERNAL_ZYNImmQXRBaseServices() { return 1; }

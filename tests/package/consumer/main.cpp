// tests/package/consumer/main.cpp - a program built against the installed package.
//
// It calls into both installed libraries: the library's marker, its settings
// store and its load-time repository name, and the host's strings and leak
// registry. It exits 0 when every call gave what it should and prints the
// first one that did not.
#include <cstdio>

#include "host/control/control.h"
#include "platform/base_unknown_var.h"
#include "public/module_marker.h"
#include "public/plm_settings.h"

namespace {

int Fail(const char* what) {
  std::fprintf(stderr, "package consumer: %s\n", what);
  return 1;
}

}  // namespace

int main() {
  if (KELVORAN_NQA2_INTERNAL_ZYNImmQXRBaseServices() != 1) return Fail("the marker is not 1");
  if (!(ZYNPLMSettings::_RepoName == "empty")) {
    return Fail("the repository name at load is not \"empty\"");
  }

  ZYNPLMSettings* settings = ZYNPLMSettings::GetSettings("PackageConsumer", 1);
  if (settings == nullptr) return Fail("GetSettings gave null");
  if (!(ZYNPLMSettings::_RepoName == "PackageConsumer")) {
    return Fail("GetSettings did not name its repository");
  }
  delete settings;

  ZYNBaseUnknown_var empty;
  if (empty.Get() != nullptr) return Fail("a new handle is not null");
  if (!zynhost::control::LiveObjects().empty()) {
    std::fprintf(stderr, "%s\n", zynhost::control::LeakReport().c_str());
    return Fail("objects are still alive");
  }
  std::printf("package consumer: ok\n");
  return 0;
}

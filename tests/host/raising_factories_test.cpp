// tests/host/raising_factories_test.cpp - a component the host makes for the library is given
// up when the query that hands it over raises.
//
// A factory makes its object, then queries it for the interface asked; a
// raise injected into that query must unwind through the factory without
// leaving the new object alive (the fixture's leak check sees it).
#include <gtest/gtest.h>

#include "host/control/control.h"
#include "platform/highlight_provider.h"
#include "platform/system_services.h"
#include "tests/support/host_test.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
using RaisingFactoryTest = HostTest;

TEST_F(RaisingFactoryTest, AHighlightProviderWhoseQueryRaisesIsGivenUp) {
  control::InjectRaise("ZYNBaseUnknown::QueryInterface", 1);
  void* provider = nullptr;
  EXPECT_THROW(ZYNInstantiateComponent("ZYNXHiliteProvider", IID_ZYNIXHiliteProvider, &provider),
               zynhost::InjectedFault);
  EXPECT_EQ(provider, nullptr);
}

}  // namespace
}  // namespace zyntest

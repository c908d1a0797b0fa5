// platform/nav_trace.h - the navigator utilities trace.
//
// One line per call, to standard error or a file named by ZYNHOST_TRACE. With
// tracing off (the variable unset) a call only tests a flag: nothing is
// formatted.
#ifndef ZYNIMMQXRBASESERVICES_PLATFORM_NAV_TRACE_H
#define ZYNIMMQXRBASESERVICES_PLATFORM_NAV_TRACE_H

#include "platform/host_export.h"

class ZYNHOST_API ZYNQXRNavUtilitiesTrace {
 public:
  static void WifTraceIN(const char* function);
  static void WifTraceOUT(const char* function);
  static void WifTrace(const char* text);
  static void WifTraceVal(const char* text, int value);
};

#endif  // ZYNIMMQXRBASESERVICES_PLATFORM_NAV_TRACE_H

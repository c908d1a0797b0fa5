// host/system/nav_trace.cpp - the navigator utilities trace.
//
// ZYNHOST_TRACE=stderr writes each line to standard error, any other text
// appends it to the file of that name; unset, nothing is written. The control
// side can also keep the lines in memory. With neither, a trace call tests one
// flag and returns: nothing is formatted.
#include "platform/nav_trace.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "host/control/control.h"
#include "host/control/resets.h"
#include "host/os/os.h"

namespace zynhost {

namespace {

struct Trace {
  std::atomic<bool> active{false};
  std::atomic<bool> configured{false};
  std::mutex mutex;
  bool capture = false;
  std::FILE* sink = nullptr;
  bool sinkIsFile = false;
  std::vector<std::string> lines;
};

Trace& TheTrace() {
  static auto* trace = new Trace;  // never destroyed: calls may come during exit
  return *trace;
}

// Called with the trace locked.
void CloseSink(Trace& trace) {
  if (trace.sinkIsFile && trace.sink != nullptr) std::fclose(trace.sink);
  trace.sink = nullptr;
  trace.sinkIsFile = false;
}

// Called with the trace locked.
void Configure(Trace& trace) {
  CloseSink(trace);
  const char* setting = os::EnvironmentValue("ZYNHOST_TRACE");
  if (setting != nullptr && setting[0] != '\0') {
    if (std::string(setting) == "stderr") {
      trace.sink = stderr;
    } else {
      trace.sink = os::OpenForAppend(os::PathFromUtf8(setting));
      trace.sinkIsFile = trace.sink != nullptr;
      if (trace.sink == nullptr)
        std::fprintf(stderr, "zynhost: trace %s: cannot be opened\n", setting);
    }
  }
  trace.active.store(trace.sink != nullptr || trace.capture, std::memory_order_release);
  trace.configured.store(true, std::memory_order_release);
}

// The whole cost of a trace call while tracing is off, once configured: two
// atomic loads.
bool Active() {
  Trace& trace = TheTrace();
  if (trace.active.load(std::memory_order_acquire)) return true;
  if (trace.configured.load(std::memory_order_acquire)) return false;
  const std::lock_guard<std::mutex> lock(trace.mutex);
  if (!trace.configured.load(std::memory_order_acquire)) Configure(trace);
  return trace.active.load(std::memory_order_acquire);
}

void Write(std::string line) {
  Trace& trace = TheTrace();
  const std::lock_guard<std::mutex> lock(trace.mutex);
  if (trace.sink != nullptr) {
    std::fprintf(trace.sink, "%s\n", line.c_str());
    std::fflush(trace.sink);
  }
  if (trace.capture) trace.lines.push_back(std::move(line));
}

}  // namespace

void ResetTrace() {
  Trace& trace = TheTrace();
  const std::lock_guard<std::mutex> lock(trace.mutex);
  trace.capture = false;
  trace.lines.clear();
  Configure(trace);
}

}  // namespace zynhost

void ZYNQXRNavUtilitiesTrace::WifTraceIN(const char* function) {
  if (!zynhost::Active()) return;
  zynhost::Write(std::string("IN  ") + (function == nullptr ? "" : function));
}

void ZYNQXRNavUtilitiesTrace::WifTraceOUT(const char* function) {
  if (!zynhost::Active()) return;
  zynhost::Write(std::string("OUT ") + (function == nullptr ? "" : function));
}

void ZYNQXRNavUtilitiesTrace::WifTrace(const char* text) {
  if (!zynhost::Active()) return;
  zynhost::Write(text == nullptr ? std::string() : std::string(text));
}

void ZYNQXRNavUtilitiesTrace::WifTraceVal(const char* text, int value) {
  if (!zynhost::Active()) return;
  zynhost::Write((text == nullptr ? std::string() : std::string(text)) + std::to_string(value));
}

namespace zynhost::control {

void SetTraceCapture(bool on) {
  Trace& trace = TheTrace();
  const std::lock_guard<std::mutex> lock(trace.mutex);
  if (!trace.configured.load(std::memory_order_acquire)) Configure(trace);
  trace.capture = on;
  trace.active.store(trace.sink != nullptr || trace.capture, std::memory_order_release);
}

std::vector<std::string> TraceLines() {
  Trace& trace = TheTrace();
  const std::lock_guard<std::mutex> lock(trace.mutex);
  return trace.lines;
}

void ClearTrace() {
  Trace& trace = TheTrace();
  const std::lock_guard<std::mutex> lock(trace.mutex);
  trace.lines.clear();
}

}  // namespace zynhost::control

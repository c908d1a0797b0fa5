// tests/host/aimed_faults_test.cpp - faults aimed at some calls of an operation: by their
// arguments, and at random from a seed.
//
// A call is matched against its journal entry, argument by argument; a call
// that does not match passes untouched and counts neither towards the skip
// nor towards the failures given. A random aim fails each matching call with
// its probability, and one seed fails the same calls on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "host/control/control.h"
#include "host/frame/frame_scene.h"
#include "platform/path_element.h"
#include "platform/setting_repository.h"
#include "platform/zyn_unicode_string.h"
#include "tests/support/host_test.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
namespace scene = zynhost::scene;
using AimedFaultTest = HostTest;

constexpr const char* kReadAttr = "ZYNSysSettingRepository::ReadAttr";

// A repository holding the texts "a" in A and "b" in B.
ZYNSysSettingRepository* TwoAttributes() {
  ZYNSysSettingRepository* repository = ZYNSysSettingRepository::GetRepository("Aimed", 0);
  ZYNUnicodeString a("a");
  ZYNUnicodeString b("b");
  repository->WriteAttr("A", &a);
  repository->WriteAttr("B", &b);
  return repository;
}

int Read(ZYNSysSettingRepository* repository, const char* name) {
  ZYNUnicodeString value;
  return repository->ReadAttr(name, &value);
}

control::Aim When(std::vector<std::optional<std::string>> arguments) {
  control::Aim aim;
  aim.when = std::move(arguments);
  return aim;
}

TEST_F(AimedFaultTest, OnlyCallsWhoseArgumentsMatchAreFailed) {
  ZYNSysSettingRepository* repository = TwoAttributes();
  control::InjectResult(kReadAttr, 0, -1, 0, When({"Aimed", "B"}));
  EXPECT_EQ(Read(repository, "A"), 1);
  EXPECT_EQ(Read(repository, "B"), 0);
  EXPECT_EQ(Read(repository, "A"), 1);
  EXPECT_EQ(control::FaultsFired(kReadAttr), 1U);

  // An argument left out matches anything; a call with fewer arguments than
  // the aim names matches none.
  control::ClearFaults();
  control::InjectRaise(kReadAttr, -1, 0, When({std::nullopt, "A"}));
  EXPECT_THROW(Read(repository, "A"), zynhost::InjectedFault);
  EXPECT_EQ(Read(repository, "B"), 1);
  control::ClearFaults();
  control::InjectResult(kReadAttr, 0, -1, 0, When({"Aimed", "A", "extra"}));
  EXPECT_EQ(Read(repository, "A"), 1);
  EXPECT_EQ(control::FaultsFired(kReadAttr), 0U);
}

// A call that the journal only counts is matched alike: its arguments are
// held while it runs.
TEST_F(AimedFaultTest, ACallOnlyCountedIsMatchedByItsArguments) {
  ZYNSysSettingRepository* repository = TwoAttributes();
  control::SetJournalKept(false);
  control::InjectResult(kReadAttr, 0, -1, 0, When({"Aimed", "B"}));
  EXPECT_EQ(Read(repository, "A"), 1);
  EXPECT_EQ(Read(repository, "B"), 0);
  EXPECT_EQ(control::FaultsFired(kReadAttr), 1U);
}

TEST_F(AimedFaultTest, SkipAndTimesCountOnlyMatchingCalls) {
  ZYNSysSettingRepository* repository = TwoAttributes();
  // The second read of B fails, and only it: the reads of A in between count
  // for nothing.
  control::InjectResult(kReadAttr, 0, 1, 1, When({"Aimed", "B"}));
  const std::vector<std::pair<const char*, int>> reads = {{"B", 1}, {"A", 1}, {"A", 1},
                                                          {"B", 0}, {"A", 1}, {"B", 1}};
  for (const auto& [name, expected] : reads) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Read(repository, name), expected);
  }
}

TEST_F(AimedFaultTest, AMatchNeedsTheCallsJournalEntry) {
  ZYNSysSettingRepository* repository = TwoAttributes();
  // The entry of an earlier call alike is not this call's.
  EXPECT_EQ(Read(repository, "A"), 1);
  control::SetJournalOn(false);
  control::InjectResult(kReadAttr, 0, -1, 0, When({"Aimed", "A"}));
  EXPECT_EQ(Read(repository, "A"), 1);
  control::SetJournalOn(true);
  EXPECT_EQ(Read(repository, "A"), 0);
  // A fault aimed at no arguments needs no entry: it fires with the journal off.
  control::ClearFaults();
  control::SetJournalOn(false);
  control::InjectResult(kReadAttr, 0, 1, 0, When({}));
  EXPECT_EQ(Read(repository, "A"), 0);
  control::SetJournalOn(true);
}

// Which of `calls` calls of GetSize fail under `aim`.
std::vector<bool> FailedCalls(ZYNPathElement* path, const control::Aim& aim, int calls) {
  control::ClearFaults();
  control::InjectResult("ZYNPathElement::GetSize", 9, -1, 0, aim);
  std::vector<bool> failed;
  failed.reserve(calls);
  for (int i = 0; i < calls; ++i) failed.push_back(path->GetSize() == 9);
  control::ClearFaults();
  return failed;
}

TEST_F(AimedFaultTest, ARandomAimFailsTheSameCallsForTheSameSeed) {
  scene::FrameScene frame;
  ZYNPathElement* path = frame.Path({frame.Object("A")});
  control::Aim aim;
  aim.probability = 0.5;
  aim.seed = 42;
  const std::vector<bool> first = FailedCalls(path, aim, 200);
  EXPECT_EQ(FailedCalls(path, aim, 200), first);
  const auto count = std::count(first.begin(), first.end(), true);
  EXPECT_GT(count, 60);
  EXPECT_LT(count, 140);
  aim.seed = 43;
  EXPECT_NE(FailedCalls(path, aim, 200), first);

  aim.probability = 1.0;
  EXPECT_EQ(FailedCalls(path, aim, 5), std::vector<bool>(5, true));
  aim.probability = 0.0;
  EXPECT_EQ(FailedCalls(path, aim, 5), std::vector<bool>(5, false));

  // `times` counts the failures given, not the calls drawn for.
  control::InjectRaise("ZYNPathElement::GetSize", 2, 0, [] {
    control::Aim rare;
    rare.probability = 0.25;
    rare.seed = 7;
    return rare;
  }());
  int raised = 0;
  for (int i = 0; i < 200; ++i) {
    try {
      path->GetSize();
    } catch (const zynhost::InjectedFault&) {
      ++raised;
    }
  }
  EXPECT_EQ(raised, 2);
}

// Which calls failed, as "1" for a failed one and "0" for one passed.
std::string Marks(const std::vector<bool>& failed) {
  std::string marks;
  for (const bool one : failed) marks += one ? '1' : '0';
  return marks;
}

// A seed's draws come from the host's own generator (splitmix64), so that a seed one run
// reported fails the same calls in a later run, on any system, with any
// standard library and in any later host: these are the calls that an aim of
// one in two fails first, with no seed given (seed 0) and with seed 42.
TEST_F(AimedFaultTest, ASeedFailsTheCallsItFailedBefore) {
  scene::FrameScene frame;
  ZYNPathElement* path = frame.Path({frame.Object("A")});
  control::Aim aim;
  aim.probability = 0.5;
  EXPECT_EQ(Marks(FailedCalls(path, aim, 32)), "01101110101000001010000100110001");
  aim.seed = 42;
  EXPECT_EQ(Marks(FailedCalls(path, aim, 32)), "01111010101100011110010011000000");
}

}  // namespace
}  // namespace zyntest

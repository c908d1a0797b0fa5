// tests/host/system_services_test.cpp - environment, record, trace, journal, hash and component
// instantiation.
#include "platform/system_services.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "host/control/control.h"
#include "platform/finder_services.h"
#include "platform/highlight_provider.h"
#include "platform/nav_trace.h"
#include "platform/path_element.h"
#include "platform/plm_session.h"
#include "platform/plm_settings_bis.h"
#include "platform/record.h"
#include "platform/zyn_collections.h"
#include "tests/support/files.h"
#include "tests/support/host_test.h"
#include "tests/support/test_widget.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
using testing::ElementsAre;

class SystemServicesTest : public HostTest {
 protected:
  // Environment variables belong to the process and would carry over into later tests. A null
  // value unsets them, and TearDown also runs when an ASSERT has ended the test body early.
  void TearDown() override {
    SetEnv("ZYNHOST_RECORD", nullptr);
    SetEnv("ZYNHOST_TRACE", nullptr);
    SetEnv("ZYNHOST_LIST_SEPARATOR", nullptr);
    SetEnv("ZYNHOST_UNICORN", nullptr);
    SetEnv("ZYNTEST_DEFINED", nullptr);
    HostTest::TearDown();
  }
};

TEST_F(SystemServicesTest, EnvironmentLookupGivesTheValueOrNull) {
  // "0" is a value like any other: the lookup reports what is set and does not judge whether it
  // means on or off.
  SetEnv("ZYNTEST_DEFINED", "0");
  ASSERT_NE(ZYNGetEnv("ZYNTEST_DEFINED"), nullptr);
  EXPECT_STREQ(ZYNGetEnv("ZYNTEST_DEFINED"), "0");
  EXPECT_EQ(ZYNGetEnv("ZYNTEST_NOT_DEFINED_ANYWHERE"), nullptr);
  EXPECT_EQ(ZYNGetEnv(nullptr), nullptr);
  const std::vector<control::JournalEntry> journal = control::Journal();
  // The later lookups may add entries of their own, so only a minimum size is required and the
  // first entry is examined.
  ASSERT_GE(journal.size(), 1U);
  EXPECT_EQ(journal[0].call, "ZYNGetEnv");
  EXPECT_THAT(journal[0].arguments, ElementsAre("ZYNTEST_DEFINED"));
}

TEST_F(SystemServicesTest, JournalPausesNestAndRestoreWhatTheyFound) {
  control::ClearJournal();
  {
    // A pause remembers the state it found and puts it back when it ends. The inner one finds the
    // journal already off and must leave it off.
    const control::JournalPause outer;
    { const control::JournalPause inner; }
    EXPECT_FALSE(control::JournalIsOn()) << "an inner pause turned the journal back on";
    ZYNGetEnv("ZYNTEST_PAUSED");
  }
  EXPECT_TRUE(control::JournalIsOn());
  control::SetJournalOn(false);
  { const control::JournalPause pause; }
  EXPECT_FALSE(control::JournalIsOn()) << "a pause turned on a journal that was off";
  control::SetJournalOn(true);
  // The one lookup since the clearing was made inside a pause, so nothing may have been written.
  EXPECT_TRUE(control::Journal().empty());
}

// Memory that is no object (a list, a bag) is named as the control side named
// it until it goes, else by its kind and a serial of its own; a name never
// passes to what later takes the same memory.
TEST_F(SystemServicesTest, JournalNamesMemoryThatIsNoObjectUntilItGoes) {
  constexpr const char* kList = "ZYNListValZYNBaseUnknown_var";
  auto named = std::make_unique<ZYNListValZYNBaseUnknown_var>();
  control::NameMemoryInJournal(named.get(), "Wanted");
  EXPECT_EQ(control::JournalMemoryName(named.get(), kList), "Wanted");
  const ZYNPLMBag bag;
  EXPECT_EQ(control::JournalMemoryName(&bag, "ZYNPLMBag"), "ZYNPLMBag #1");
  EXPECT_EQ(control::JournalMemoryName(&bag, "ZYNPLMBag"), "ZYNPLMBag #1");
  EXPECT_EQ(control::JournalMemoryName(nullptr, kList), "null");
  named.reset();
  const auto next = std::make_unique<ZYNListValZYNBaseUnknown_var>();  // may take the same memory
  EXPECT_EQ(control::JournalMemoryName(next.get(), kList), std::string(kList) + " #1");
}

// The journal names an object by the name given to it or to its component,
// else by its platform class and a serial that counts per class from the
// first sight after a reset; a dead object's serial never passes to a new one.
TEST_F(SystemServicesTest, JournalNamesObjectsByNameComponentOrClassAndSerial) {
  Widget* named = NewWidgetWithGadget(1);
  control::NameInJournal(named, "Part");
  void* gadget = nullptr;
  ASSERT_EQ(named->QueryInterface(IID_TestGadget, &gadget), S_OK);
  auto* first = new Widget;
  auto* second = new Widget;
  auto* path = new ZYNPathElement;
  EXPECT_EQ(control::JournalName(named), "Part");
  // The gadget is another interface of the same component, so it goes by the name given to the
  // widget.
  EXPECT_EQ(control::JournalName(static_cast<TestGadgetItf*>(gadget)), "Part");
  // Serials follow the order in which objects are first named, not created: second is asked for
  // before first and so becomes #1. Classes count separately, which gives the path its own #1.
  EXPECT_EQ(control::JournalName(second), "TestWidget #1");
  EXPECT_EQ(control::JournalName(path), "ZYNPathElement #1");
  EXPECT_EQ(control::JournalName(first), "TestWidget #2");
  EXPECT_EQ(control::JournalName(second), "TestWidget #1");
  EXPECT_EQ(control::JournalName(nullptr), "null");
  second->Release();
  auto* third = new Widget;  // may take the dead one's memory
  // Two widget serials have been used, so the new object gets #3 even if it lies at the address of
  // the dead #1.
  EXPECT_EQ(control::JournalName(third), "TestWidget #3");
  control::Reset();
  // A reset forgets given names as well as serials: the widget loses "Part" and, as the first one
  // seen afterwards, becomes #1.
  EXPECT_EQ(control::JournalName(named), "TestWidget #1");
  EXPECT_EQ(control::JournalName(third), "TestWidget #2");
  // The gadget pointer holds a reference of its own besides the widget's, so both are released.
  // The second widget is absent because it went earlier.
  for (ZYNBaseUnknown* object :
       {static_cast<ZYNBaseUnknown*>(gadget), static_cast<ZYNBaseUnknown*>(named),
        static_cast<ZYNBaseUnknown*>(first), static_cast<ZYNBaseUnknown*>(third),
        static_cast<ZYNBaseUnknown*>(path)}) {
    object->Release();
  }
}

TEST_F(SystemServicesTest, AFullJournalStopsTheNextOperation) {
  control::SetJournalLimit(2);
  ZYNGetEnv("ZYNTEST_ONE");
  control::ClearJournal();  // cleared entries still count
  ZYNGetEnv("ZYNTEST_TWO");
  EXPECT_FALSE(control::JournalIsFull());
  // The limit of 2 was used up by ONE and TWO, although ONE has been cleared. The third operation
  // throws and is not recorded, which leaves TWO as the single entry.
  EXPECT_THROW(ZYNGetEnv("ZYNTEST_THREE"), control::JournalFull);
  EXPECT_TRUE(control::JournalIsFull());
  EXPECT_EQ(control::Journal().size(), 1U);
  RestartHost();
  EXPECT_FALSE(control::JournalIsFull());
  // After the restart the count begins again, so this lookup must not throw.
  ZYNGetEnv("ZYNTEST_FOUR");
}

TEST_F(SystemServicesTest, CallsNotKeptCountTowardsTheBoundAndKeepingComesBackWithAReset) {
  ZYNGetEnv("ZYNTEST_KEPT");
  control::SetJournalLimit(3);
  control::SetJournalKept(false);
  EXPECT_TRUE(control::Journal().empty()) << "what was kept stays behind newer calls";
  const std::size_t kept = control::JournalEntriesKept();
  ZYNGetEnv("ZYNTEST_ONE");
  ZYNGetEnv("ZYNTEST_TWO");
  EXPECT_TRUE(control::Journal().empty());
  EXPECT_EQ(control::JournalEntriesKept(), kept);
  EXPECT_THROW(ZYNGetEnv("ZYNTEST_THREE"), control::JournalFull);
  RestartHost();
  ZYNGetEnv("ZYNTEST_FOUR");
  ASSERT_EQ(control::Journal().size(), 1U);
  EXPECT_EQ(control::JournalEntriesKept(), kept + 1);
}

TEST_F(SystemServicesTest, NoRecordWithoutTheVariable) {
  EXPECT_EQ(ZYNRecord::GetMain(), nullptr);
  // The variable holds a mode and a path joined by a colon. Apart from "capture" and "replay", an
  // unknown mode such as this one gives no record at all.
  SetEnv("ZYNHOST_RECORD", "rewind:somewhere");
  RestartHost();
  EXPECT_EQ(ZYNRecord::GetMain(), nullptr);
}

TEST_F(SystemServicesTest, CapturedLevelsReplayInALaterRun) {
  const std::filesystem::path file = SettingsDir() / "run.record";
  SetEnv("ZYNHOST_RECORD", ("capture:" + file.string()).c_str());
  RestartHost();
  ZYNRecord* capture = ZYNRecord::GetMain();
  ASSERT_NE(capture, nullptr);
  EXPECT_EQ(capture->IsCapture(), 1);
  EXPECT_EQ(capture->IsReplay(), 0);
  char name[] = "LEVEL_A";
  capture->SetSoftwareRecordLevel(name, 3);
  // Each level is in the file as soon as it is stored.
  EXPECT_THAT(ReadBytes(file), testing::HasSubstr("\"LEVEL_A\": 3"));

  SetEnv("ZYNHOST_RECORD", ("replay:" + file.string()).c_str());
  // The restart stands for a later run: the level now has to come from the file and not from
  // memory.
  RestartHost();
  ZYNRecord* replay = ZYNRecord::GetMain();
  ASSERT_NE(replay, nullptr);
  EXPECT_EQ(replay->IsReplay(), 1);
  EXPECT_EQ(replay->IsCapture(), 0);
  // -7 is neither the stored level nor a status used here, so it shows whether a call wrote to the
  // output. A known level overwrites it; an unknown one returns -1 and leaves it.
  int level = -7;
  EXPECT_EQ(replay->GetSoftwareRecordLevel(name, &level), 0);
  EXPECT_EQ(level, 3);
  char unknown[] = "NEVER_STORED";
  level = -7;
  EXPECT_EQ(replay->GetSoftwareRecordLevel(unknown, &level), -1);
  EXPECT_EQ(level, -7);
  replay->SetSoftwareRecordLevel(name, 9);  // a replay stores nothing
  // Cleared first so that the 3 checked below must come from this read and not from the earlier
  // one.
  level = 0;
  replay->GetSoftwareRecordLevel(name, &level);
  EXPECT_EQ(level, 3);
}

// A replay file that cannot be read, or that holds no record of levels, is
// said in one line on standard error and replays nothing; a level that is no
// whole number is left out, the others replayed.
TEST_F(SystemServicesTest, AReplayOfAFileThatCannotBeUsedSaysWhy) {
  struct Row {
    const char* name;
    const char* bytes;  // null: no file
    const char* said;   // after "zynhost: record FILE: "; empty: nothing said
  };
  const Row rows[] = {
      {"missing", nullptr, "cannot be read"},
      {"not JSON", R"({"levels": {)", "not a record of levels"},
      {"not an object", "[1]", "not a record of levels"},
      {"no levels", R"({"other": {}})", "not a record of levels"},
      {"levels not an object", R"({"levels": [1]})", "not a record of levels"},
      {"a level that is no whole number", R"({"levels": {"A": "3", "B": 2}})", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::filesystem::path file = SettingsDir() / "replay.record";
    std::filesystem::remove(file);
    if (row.bytes != nullptr) WriteBytes(file, row.bytes);
    SetEnv("ZYNHOST_RECORD", ("replay:" + file.string()).c_str());
    testing::internal::CaptureStderr();
    RestartHost();
    ZYNRecord* replay = ZYNRecord::GetMain();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, row.said[0] == '\0'
                        ? std::string()
                        : "zynhost: record " + file.string() + ": " + row.said + "\n");
    ASSERT_NE(replay, nullptr);
    EXPECT_EQ(replay->IsReplay(), 1);
    char a[] = "A";
    char b[] = "B";
    int level = -7;
    EXPECT_EQ(replay->GetSoftwareRecordLevel(a, &level), -1);
    EXPECT_EQ(level, -7);
    EXPECT_EQ(replay->GetSoftwareRecordLevel(b, &level), row.said[0] == '\0' ? 0 : -1);
    EXPECT_EQ(level, row.said[0] == '\0' ? 2 : -7);
  }
}

// A capture whose file cannot be written says so in one line on standard
// error, leaves the file it had and no temporary file; the next level stored
// writes every level.
TEST_F(SystemServicesTest, ACaptureThatCannotBeWrittenSaysSoAndKeepsItsFile) {
  const std::filesystem::path file = SettingsDir() / "run.record";
  SetEnv("ZYNHOST_RECORD", ("capture:" + file.string()).c_str());
  RestartHost();
  ZYNRecord* capture = ZYNRecord::GetMain();
  ASSERT_NE(capture, nullptr);
  char a[] = "A";
  char b[] = "B";
  char c[] = "C";
  capture->SetSoftwareRecordLevel(a, 3);
  const std::string kept = ReadBytes(file);
  ASSERT_THAT(kept, testing::HasSubstr("\"A\": 3"));

  control::InjectResult("os::OutputFile::Flush", E_FAIL, 1);
  testing::internal::CaptureStderr();
  capture->SetSoftwareRecordLevel(b, 4);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(control::FaultsFired("os::OutputFile::Flush"), 1U);
  EXPECT_THAT(said,
              testing::StartsWith("zynhost: record " + file.string() + ": cannot be written: "));
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(ReadBytes(file), kept);
  EXPECT_THAT(FilesUnder(SettingsDir()), ElementsAre("run.record"));

  capture->SetSoftwareRecordLevel(c, 5);
  const std::string written = ReadBytes(file);
  EXPECT_THAT(written, testing::HasSubstr("\"B\": 4"));
  EXPECT_THAT(written, testing::HasSubstr("\"C\": 5"));
}

TEST_F(SystemServicesTest, TraceLinesAreKeptWhileCaptureIsOn) {
  ZYNQXRNavUtilitiesTrace::WifTraceIN("F");
  ZYNQXRNavUtilitiesTrace::WifTrace("  text");
  ZYNQXRNavUtilitiesTrace::WifTraceVal("  value = ", -12);
  ZYNQXRNavUtilitiesTrace::WifTraceOUT("F");
  EXPECT_THAT(control::TraceLines(), ElementsAre("IN  F", "  text", "  value = -12", "OUT F"));
  // Switching capture off drops new lines but keeps the four already there.
  control::SetTraceCapture(false);
  ZYNQXRNavUtilitiesTrace::WifTrace("dropped");
  EXPECT_EQ(control::TraceLines().size(), 4U);
}

TEST_F(SystemServicesTest, TraceAppendsToTheFileItNames) {
#if defined(__linux__)
  const std::size_t descriptors = OpenDescriptors();
#endif
  const std::filesystem::path file = SettingsDir() / "trace.txt";
  SetEnv("ZYNHOST_TRACE", file.string().c_str());
  control::Reset();  // capture off: only the file
  ZYNQXRNavUtilitiesTrace::WifTraceVal("n = ", 2);
  ZYNQXRNavUtilitiesTrace::WifTrace("done");
  EXPECT_EQ(ReadBytes(file), "n = 2\ndone\n");
  EXPECT_TRUE(control::TraceLines().empty());
  SetEnv("ZYNHOST_TRACE", nullptr);
  control::Reset();  // closes the file
#if defined(__linux__)
  EXPECT_EQ(OpenDescriptors(), descriptors);
#endif
}

// A trace file that cannot be opened (its folder is missing) is said once, on
// standard error, as the host takes the setting; then nothing is traced.
TEST_F(SystemServicesTest, TraceToAFileThatCannotBeOpenedSaysSoOnce) {
  const std::filesystem::path file = SettingsDir() / "missing" / "trace.txt";
  SetEnv("ZYNHOST_TRACE", file.string().c_str());
  testing::internal::CaptureStderr();
  control::Reset();  // capture off: only the file
  ZYNQXRNavUtilitiesTrace::WifTrace("first");
  ZYNQXRNavUtilitiesTrace::WifTraceVal("n = ", 4);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zynhost: trace " + file.string() + ": cannot be opened\n");
  EXPECT_FALSE(std::filesystem::exists(file.parent_path()));
  EXPECT_TRUE(control::TraceLines().empty());
  SetEnv("ZYNHOST_TRACE", nullptr);
  control::Reset();
}

TEST_F(SystemServicesTest, TraceToStandardErrorWritesThere) {
  SetEnv("ZYNHOST_TRACE", "stderr");
  control::Reset();  // capture off: only standard error
  testing::internal::CaptureStderr();
  ZYNQXRNavUtilitiesTrace::WifTraceIN("F");
  ZYNQXRNavUtilitiesTrace::WifTraceVal("n = ", 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "IN  F\nn = 3\n");
  EXPECT_FALSE(std::filesystem::exists("stderr"));
  SetEnv("ZYNHOST_TRACE", nullptr);
  control::Reset();  // lets standard error be, as it is no file of the trace's
  SetEnv("ZYNHOST_TRACE", "stderr");
  control::Reset();
  testing::internal::CaptureStderr();
  ZYNQXRNavUtilitiesTrace::WifTrace("again");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "again\n");
  SetEnv("ZYNHOST_TRACE", nullptr);
  control::Reset();
}

TEST_F(SystemServicesTest, CloudEnvironmentOnlyForExactlyOne) {
  struct Row {
    const char* value;
    unsigned char cloud;
  };
  // "11" and "1 " would pass a comparison of the first character alone, and "true" and "yes" a
  // looser reading of the value. The variable is read on every call, so no restart is needed
  // between rows.
  for (const Row& row : {Row{nullptr, 0}, Row{"1", 1}, Row{"0", 0}, Row{"11", 0}, Row{"1 ", 0},
                         Row{"true", 0}, Row{"yes", 0}}) {
    SCOPED_TRACE(row.value == nullptr ? "unset" : row.value);
    SetEnv("ZYNHOST_CLOUD", row.value);
    EXPECT_EQ(ZYNUNIFinderServices::IsCloudEnvironment(), row.cloud);
  }
  SetEnv("ZYNHOST_CLOUD", nullptr);
}

TEST_F(SystemServicesTest, SeparatorAndUnicornFollowTheEnvironment) {
  EXPECT_EQ(ZYNPLMSettingsBis::Separator == "|", 1);
  EXPECT_EQ(ZYNPLMSettingsBis::SeparatorAsStr == "|", 1);
  EXPECT_EQ(ZYNQXRNavMetadataServices::IsUnicornActivated(), 0);
  SetEnv("ZYNHOST_LIST_SEPARATOR", "::");
  SetEnv("ZYNHOST_UNICORN", "1");
  // The separator is taken over when the host starts, hence the restart. The unicorn switch is
  // read at each call, as the change to "yes" below shows without one.
  RestartHost();
  EXPECT_EQ(ZYNPLMSettingsBis::Separator == "::", 1);
  EXPECT_EQ(ZYNPLMSettingsBis::SeparatorAsStr == "::", 1);
  EXPECT_NE(ZYNQXRNavMetadataServices::IsUnicornActivated(), 0);
  SetEnv("ZYNHOST_UNICORN", "yes");
  EXPECT_EQ(ZYNQXRNavMetadataServices::IsUnicornActivated(), 0);
  SetEnv("ZYNHOST_LIST_SEPARATOR", nullptr);
  RestartHost();
  EXPECT_EQ(ZYNPLMSettingsBis::Separator == "|", 1);
}

TEST_F(SystemServicesTest, AttributeHashKeepsTheLastValuePerName) {
  ZYNPLMSettingsBis::WriteAttrInHash(ZYNString("A|B"), ZYNUnicodeString("|x"));
  ZYNPLMSettingsBis::WriteAttrInHash(ZYNString("A|B"), ZYNUnicodeString("|y"));
  const std::map<std::string, std::string> hash = control::AttributeHash();
  ASSERT_EQ(hash.size(), 1U);
  EXPECT_EQ(hash.at("A|B"), "|y");
  control::Reset();  // a fresh host has an empty hash
  EXPECT_TRUE(control::AttributeHash().empty());
}

HRESULT MakeWidget(const IID& iid, void** object) {
  auto* widget = new Widget(3);
  if (widget == nullptr) return E_OUTOFMEMORY;
  const HRESULT status = widget->QueryInterface(iid, object);
  // Drops the reference from construction. After a successful query the caller's reference
  // remains; after a failed one the widget is destroyed.
  widget->Release();
  return status;
}

TEST_F(SystemServicesTest, ComponentsAreInstantiatedByRegisteredClassName) {
  control::RegisterComponentClass("TestWidgetClass", &MakeWidget);
  void* object = nullptr;
  ASSERT_EQ(ZYNInstantiateComponent("TestWidgetClass", IID_TestWidget, &object), S_OK);
  EXPECT_EQ(static_cast<TestWidgetItf*>(object)->Value(), 3);
  static_cast<TestWidgetItf*>(object)->Release();

  object = nullptr;
  EXPECT_EQ(ZYNInstantiateComponent("TestWidgetClass", IID_TestGadget, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(ZYNInstantiateComponent("NoSuchClass", IID_TestWidget, &object), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(ZYNInstantiateComponent(nullptr, IID_TestWidget, &object), E_INVALIDARG);
  EXPECT_EQ(ZYNInstantiateComponent("TestWidgetClass", IID_TestWidget, nullptr), E_INVALIDARG);
  EXPECT_EQ(object, nullptr);

  // A component that answers success without an interface.
  control::InjectResult("ZYNInstantiateComponent", S_OK, 1);
  EXPECT_EQ(ZYNInstantiateComponent("TestWidgetClass", IID_TestWidget, &object), S_OK);
  EXPECT_EQ(object, nullptr);
  control::UnregisterComponentClass("TestWidgetClass");
  // No memory for the host's own highlight provider.
  control::FailAllocation(1);
  EXPECT_EQ(ZYNInstantiateComponent("ZYNXHiliteProvider", IID_ZYNIXHiliteProvider, &object),
            E_OUTOFMEMORY);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(ZYNInstantiateComponent("TestWidgetClass", IID_TestWidget, &object),
            REGDB_E_CLASSNOTREG);  // unregistered, it is gone
  EXPECT_EQ(object, nullptr);
}

}  // namespace
}  // namespace zyntest

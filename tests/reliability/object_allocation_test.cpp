// tests/reliability/object_allocation_test.cpp - each platform-object allocation fails once.
//
// For each library operation that makes platform base objects (highlight
// paths, the root paths it clones, the providers of document registration,
// the automation repository of a settings object, the session helpers of the
// filtered open service), the operation first runs
// clean, counting its base-object allocations; then once for each k up to that
// count with the k-th allocation failing (it gives null, as the base object's
// allocator does when memory runs out). Each run must end with what the
// operation promises for a missing piece, and leave no reference behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/control/control.h"
#include "host/frame/frame_scene.h"
#include "host/session/session_scene.h"
#include "host/structure/structure_scene.h"
#include "platform/base_unknown_var.h"
#include "platform/frame.h"
#include "platform/path_element.h"
#include "platform/plm_settings_bis.h"
#include "platform/x_manager.h"
#include "platform/zyn_collections.h"
#include "public/imm_filter_async_service.h"
#include "public/imm_x_manager_adapter.h"
#include "public/immersive_vpdm_utilities.h"
#include "public/plm_settings.h"
#include "public/qxr_nav_utilities.h"
#include "tests/navigation/letter_scene.h"
#include "tests/support/host_test.h"
#include "tests/support/test_widget.h"
#include "tests/support/vehicle_structure.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
namespace scene = zynhost::scene;
using Path = std::vector<std::string>;

// The number of base-object allocations `operation` makes.
std::size_t Allocations(const std::function<void()>& operation) {
  const std::size_t before = control::AllocationCount();
  operation();
  return control::AllocationCount() - before;
}

// Runs `operation` once for each k from 1 to `count`, its k-th base-object
// allocation failing, and calls `check(k)` after each run.
void SweepObjects(std::size_t count, const std::function<void()>& operation,
                  const std::function<void(std::size_t)>& check) {
  for (std::size_t k = 1; k <= count; ++k) {
    SCOPED_TRACE("base-object allocation " + std::to_string(k) + " of " + std::to_string(count) +
                 " failed");
    control::FailAllocation(static_cast<int>(k));
    operation();
    control::FailAllocation(0);
    check(k);
  }
}

bool IsSubsequence(const std::vector<Path>& part, const std::vector<Path>& whole) {
  std::size_t at = 0;
  for (const Path& path : whole) {
    if (at < part.size() && part[at] == path) ++at;
  }
  return at == part.size();
}

using ObjectAllocationTest = HostTest;

// The navigator component as the application builds it (a tree with an
// editor side whose active path begins with T, the adapter bound into it),
// asked to highlight Hub.1 (two occurrences) and Seat.1 (one).
TEST_F(ObjectAllocationTest, HighlightSkipsEachPathThatCannotBeAllocated) {
  scene::FrameScene frame;
  scene::StructureScene structure;
  Vehicle vehicle(structure);
  ZYNBaseUnknown* top = frame.Object("T");
  vehicle.Name(top, "T");
  ZYNFrmEditor* editor = frame.Editor({top, vehicle.car});
  frame.AddEditorSide(vehicle.tree, editor);
  auto* adapter = new ZYNEImmXManagerAdapter;
  structure.Bind(vehicle.tree, adapter, IID_ZYNIVpdmXManager,
                 static_cast<ZYNIVpdmXManager*>(adapter));
  frame.Layout();

  ZYNRawCollPV hub;
  hub.Append(vehicle["Hub.1"]);
  ZYNRawCollPV seat;
  seat.Append(vehicle["Seat.1"]);
  ZYNRawCollPV request;
  request.Append(&hub);
  request.Append(&seat);
  auto selection = [&] {
    std::vector<Path> paths;
    ZYNCSO* set = editor->GetCSO();
    for (int i = 1; i <= set->GetSize(); ++i) paths.push_back(vehicle.Names(*set->GetElement(i)));
    return paths;
  };

  HRESULT status = E_FAIL;
  const std::size_t count = Allocations([&] { status = adapter->HighlightObject(request); });
  ASSERT_EQ(status, S_OK);
  const std::vector<Path> full = selection();
  ASSERT_EQ(full.size(), 3U);
  const std::size_t liveBesidesPaths = control::LiveObjects().size() - full.size();

  std::vector<std::size_t> dropped(full.size(), 0);  // per path: runs that lost only it
  SweepObjects(
      count, [&] { status = adapter->HighlightObject(request); },
      [&](std::size_t /*k*/) {
        const std::vector<Path> got = selection();
        EXPECT_TRUE(IsSubsequence(got, full));
        EXPECT_EQ(control::LiveObjects().size(), liveBesidesPaths + got.size());
        // The status is the last lookup's: only a failed lookup of Seat.1, the
        // last entry, changes it, and that lookup then gives no path.
        EXPECT_TRUE(status == S_OK || status == E_OUTOFMEMORY) << status;
        if (status != S_OK) {
          EXPECT_TRUE(got.empty() || got.back() != full.back());
        }
        if (got.size() + 1 != full.size()) return;
        for (std::size_t i = 0; i < full.size(); ++i) {
          std::vector<Path> without = full;
          without.erase(without.begin() + static_cast<std::ptrdiff_t>(i));
          if (got == without) ++dropped[i];
        }
      });
  for (std::size_t i = 0; i < full.size(); ++i) {
    EXPECT_GE(dropped[i], 1U) << "no failed allocation skipped path " << i + 1 << " alone";
  }
  RecordProperty("base_object_failure_points_highlight", static_cast<int>(count));
}

// Root paths clone paths (the base object's allocator): a clone that cannot
// be made is a root path not found, never a crash or a half-written path.
TEST_F(ObjectAllocationTest, RootPathsWithoutMemoryFailOrGiveAWholePath) {
  struct Case {
    const char* name;
    const char* key;
    std::function<HRESULT(ZYNPathElement&, ZYNFrmEditor*)> operation;
  };
  const Case cases[] = {
      {"current root path from the selection", "current_root_path",
       [](ZYNPathElement& root, ZYNFrmEditor* editor) {
         int selectionFlag = 1;
         return ZYNQXRNavUtilities::GetCurrentRootPath(root, editor, selectionFlag);
       }},
      {"root path for opening", "root_path_for_open",
       [](ZYNPathElement& root, ZYNFrmEditor* editor) {
         return ZYNQXRNavUtilities::GetQXRNavRootPathForOpen(root, editor);
       }},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    scene::FrameScene frame;
    Letters letters(frame);
    ZYNFrmEditor* editor = frame.Editor(letters.Of("TA"));
    frame.SetCurrentEditor(editor);
    frame.Select(editor, letters.Of("DB"));
    frame.Select(editor, letters.Of("TCE"));
    frame.SetDocumentPath(letters('D'), letters.Of("DR"));
    ZYNFrmLayout* layout = frame.Layout();
    ZYNFrmWindow* window = frame.Window(layout, editor);
    frame.SetCurrentWindow(layout, window);
    frame.SetRootPathAccepted(window, 1);

    const std::string untouched = "Z";
    auto run = [&](std::string& names) {
      ZYNPathElement root(letters('Z'));
      const HRESULT status = row.operation(root, editor);
      names = letters.Names(root);
      return status;
    };
    std::string clean;
    HRESULT cleanStatus = E_FAIL;
    const std::size_t count = Allocations([&] { cleanStatus = run(clean); });
    ASSERT_EQ(cleanStatus, S_OK);
    ASSERT_GT(count, 0U);
    RecordProperty(std::string("base_object_failure_points_") + row.key, static_cast<int>(count));
    const std::size_t live = control::LiveObjects().size();
    std::string got;
    HRESULT status = S_OK;
    SweepObjects(
        count, [&] { status = run(got); },
        [&](std::size_t /*k*/) {
          EXPECT_TRUE(status == S_OK || status == E_FAIL) << status;
          if (status == S_OK) {
            EXPECT_EQ(got, clean);
          }
          EXPECT_EQ(got.find('?'), std::string::npos) << got;  // only the scene's objects
          EXPECT_EQ(control::LiveObjects().size(), live);
        });
  }
}

// Each call makes its provider: when it cannot be made, the status of its
// creation comes back and no document is entered.
TEST_F(ObjectAllocationTest, DocumentRegistrationWithoutAProviderEntersNothing) {
  auto* document = new Widget;
  HRESULT status = E_FAIL;
  const std::size_t count = Allocations(
      [&] { status = ZYNImmersiveVpdmUtilities::RegisterDocForXManagement(document, 1); });
  ASSERT_EQ(status, S_OK);
  ASSERT_EQ(ZYNImmersiveVpdmUtilities::RegisterDocForXManagement(document, 0), S_OK);
  ASSERT_GT(count, 0U);
  SweepObjects(
      count, [&] { status = ZYNImmersiveVpdmUtilities::RegisterDocForXManagement(document, 1); },
      [&](std::size_t /*k*/) {
        EXPECT_TRUE(FAILED(status)) << status;
        EXPECT_TRUE(scene::RegisteredDocuments().empty());
        EXPECT_EQ(control::LiveObjects().size(), 1U);  // the document alone
      });
  document->Release();
  RecordProperty("base_object_failure_points_registration", static_cast<int>(count));
}

// A settings object whose automation repository cannot be made works on
// without it: writes still reach the repository and the hash.
TEST_F(ObjectAllocationTest, SettingsObjectWithoutItsAutomationRepositoryStillWrites) {
  ZYNPLMSettings* settings = nullptr;
  const std::size_t count = Allocations([&] { settings = ZYNPLMSettings::GetSettings("A", 1); });
  delete settings;
  ASSERT_GT(count, 0U);
  SweepObjects(
      count, [&] { settings = ZYNPLMSettings::GetSettings("A", 1); },
      [&](std::size_t /*k*/) {
        ASSERT_NE(settings, nullptr);
        ZYNUnicodeString separator(";");
        control::ClearJournal();
        EXPECT_EQ(settings->SetSeparator(separator), S_OK);
        EXPECT_EQ(control::AttributeHash().count("Separator"), 1U);
        ZYNUnicodeString read;
        EXPECT_EQ(settings->GetSeparator(read), S_OK);
        EXPECT_EQ(read == ";", 1);
        delete settings;
        EXPECT_EQ(control::LeakReport(), "");
      });
  RecordProperty("base_object_failure_points_settings_object", static_cast<int>(count));
}

// A service whose session helpers cannot be allocated exists, and fails
// every call: it still asks for the identifier first, and nothing else.
TEST_F(ObjectAllocationTest, FilteredOpenWithoutSessionHelpersFailsEveryCall) {
  scene::StructureScene structures;
  ZYNBaseUnknown* car = structures.Build("Car: Axle Body");
  scene::SessionScene session(structures);
  ZYNIAdpPLMIdentificator* identificator = session.Identificator(car);
  ZYNIPLMQueryFilter* filter = session.Filter({});
  struct Outcome {
    HRESULT open = E_FAIL;
    HRESULT opened = E_FAIL;
    bool element = false;
  };
  auto lifetime = [&] {
    Outcome outcome;
    ZYNImmFilterAsyncService service;
    outcome.open = service.OpenInHBQ(filter, identificator, nullptr);
    ZYNBaseUnknown_var element;
    outcome.opened = service.GetOpenedElement(element);
    outcome.element = element.Get() == car;
    return outcome;
  };
  Outcome outcome;
  const std::size_t count = Allocations([&] { outcome = lifetime(); });
  ASSERT_EQ(outcome.open, S_OK);
  ASSERT_EQ(outcome.opened, S_OK);
  ASSERT_TRUE(outcome.element);
  ASSERT_GT(count, 0U);
  const std::size_t live = control::LiveObjects().size();
  std::size_t withoutHelpers = 0;
  SweepObjects(
      count,
      [&] {
        control::ClearJournal();
        outcome = lifetime();
      },
      [&](std::size_t /*k*/) {
        EXPECT_EQ(control::LiveObjects().size(), live);
        if (control::JournalCount("ZYNPLMSessionHelpers::PrepareLoad") == 0) {
          // No helpers: the lookup alone, then nothing.
          ++withoutHelpers;
          EXPECT_EQ(outcome.open, E_FAIL);
          EXPECT_EQ(outcome.opened, E_FAIL);
          EXPECT_FALSE(outcome.element);
          EXPECT_EQ(control::JournalCount("ZYNPLMID::GetPLMIDFromAdpIdentificator"), 1U);
          EXPECT_EQ(control::JournalCount("ZYNSysSettingRepository::GetRepository"), 0U);
          EXPECT_EQ(control::JournalCount("ZYNPLMSessionHelpers::GetRoots"), 0U);
          return;
        }
        // Helpers, and something else missing: an open that succeeded hands
        // its root back.
        EXPECT_TRUE(outcome.open == S_OK || outcome.open == E_FAIL) << outcome.open;
        if (outcome.open == S_OK) {
          EXPECT_EQ(outcome.opened, S_OK);
          EXPECT_TRUE(outcome.element);
        }
      });
  EXPECT_GE(withoutHelpers, 1U);
  RecordProperty("base_object_failure_points_filtered_open", static_cast<int>(count));
}

}  // namespace
}  // namespace zyntest

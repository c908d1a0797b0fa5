// tests/settings/nav_options_test.cpp - the option table, letter case, and the environment caches.
//
// A cache is filled by the first call for its option in the process, so every
// case that involves the environment runs in a fresh process of its own (a
// death-test child in the "threadsafe" style re-runs this executable).
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/control/control.h"
#include "public/qxr_nav_options.h"
#include "tests/support/fresh_process.h"
#include "tests/support/host_test.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
using NavOptionsTest = HostTest;
using NavOptionsDeathTest = HostTest;

struct FixedRow {
  const char* name;
  unsigned char expected;
};

TEST_F(NavOptionsTest, FixedRowsAndUnknownNamesNeverConsultTheEnvironment) {
  const FixedRow rows[] = {
      {"WED_SubscopeCmd", 1},
      {"wed_subscopecmd", 1},
      {"WED_SUBSCOPECMD", 1},
      {"WED_SaveAsNewCmd", 1},
      {"wEd_SaVeAsNeWcMd", 1},
      {"WED_ZoomCmd", 1},
      {"wed_zoomcmd", 1},
      {"PLM_UserColumn", 0},
      {"plm_usercolumn", 0},
      {"WED_ZoomCmd ", 0},
      {"WED_Zoom", 0},
      {"", 0},
      {"WED_ZoomCmdX", 0},
      {"XWED_ZoomCmd", 0},
      {"W\xC3\x89"
       "D_ZoomCmd",
       0},
  };
  SetEnv("PLM_UserColumn", "1");
  for (const FixedRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ZYNQXRNavOptions::IsActive(row.name), row.expected);
  }
  EXPECT_EQ(ZYNQXRNavOptions::IsActive(nullptr), 0);
  EXPECT_EQ(control::JournalCount("ZYNGetEnv"), 0U);
  SetEnv("PLM_UserColumn", nullptr);
}

// The thinnest value a defined variable can have: the empty text, except on
// Windows, where setting a variable to the empty text removes it.
#if defined(_WIN32)
constexpr const char* kThinnestValue = " ";
#else
constexpr const char* kThinnestValue = "";
#endif

TEST_F(NavOptionsDeathTest, DefinedVariableOfAnyValueActivatesItsOption) {
  IN_FRESH_PROCESS({
    SetEnv("PLM_Authoring", "0");
    SetEnv("WED_AllObjectVisu", kThinnestValue);
    SetEnv("TPC_Dev_NewPLM", nullptr);
    SetEnv("PLM_DebugSaveForVB", "yes");
    CHECK_OR_EXIT(ZYNQXRNavOptions::IsActive("PLM_Authoring") == 1);
    CHECK_OR_EXIT(ZYNQXRNavOptions::IsActive("WED_AllObjectVisu") == 1);
    CHECK_OR_EXIT(ZYNQXRNavOptions::IsActive("TPC_Dev_NewPLM") == 0);
    CHECK_OR_EXIT(ZYNQXRNavOptions::IsActive("PLM_DebugSaveForVB") == 1);
    std::exit(0);
  });
}

TEST_F(NavOptionsDeathTest, FirstAnswerHoldsWhateverTheEnvironmentDoesLater) {
  IN_FRESH_PROCESS({
    SetEnv("TPC_Dev_NewPLM", nullptr);
    SetEnv("PLM_Authoring", "1");
    CHECK_OR_EXIT(ZYNQXRNavOptions::IsActive("TPC_Dev_NewPLM") == 0);
    CHECK_OR_EXIT(ZYNQXRNavOptions::IsActive("PLM_Authoring") == 1);
    SetEnv("TPC_Dev_NewPLM", "1");
    SetEnv("PLM_Authoring", nullptr);
    CHECK_OR_EXIT(ZYNQXRNavOptions::IsActive("TPC_Dev_NewPLM") == 0);
    CHECK_OR_EXIT(ZYNQXRNavOptions::IsActive("PLM_Authoring") == 1);
    std::exit(0);
  });
}

TEST_F(NavOptionsDeathTest, FirstCallLooksUpTheCallersSpellingOnceForEveryCase) {
  IN_FRESH_PROCESS({
    control::SetJournalOn(true);
    // Only the caller's spelling is defined (in this order, since Windows
    // takes both names for one).
    SetEnv("WED_AllObjectVisu", nullptr);
    SetEnv("wed_allobjectvisu", "1");
    CHECK_OR_EXIT(ZYNQXRNavOptions::IsActive("wed_allobjectvisu") == 1);
    CHECK_OR_EXIT(ZYNQXRNavOptions::IsActive("WED_ALLOBJECTVISU") == 1);
    CHECK_OR_EXIT(ZYNQXRNavOptions::IsActive("WED_AllObjectVisu") == 1);
    const std::vector<control::JournalEntry> journal = control::Journal();
    CHECK_OR_EXIT(control::JournalCount("ZYNGetEnv") == 1);
    for (const control::JournalEntry& entry : journal) {
      if (entry.call == "ZYNGetEnv") CHECK_OR_EXIT(entry.arguments.at(0) == "wed_allobjectvisu");
    }
    std::exit(0);
  });
}

TEST_F(NavOptionsDeathTest, NullNameLooksNothingUpAndLeavesTheCacheEmpty) {
  IN_FRESH_PROCESS({
    control::SetJournalOn(true);
    SetEnv("PLM_DebugSaveForVB", "1");
    CHECK_OR_EXIT(ZYNQXRNavOptions::IsActive(nullptr) == 0);
    CHECK_OR_EXIT(control::JournalCount("ZYNGetEnv") == 0);
    CHECK_OR_EXIT(ZYNQXRNavOptions::IsActive("PLM_DebugSaveForVB") == 1);
    std::exit(0);
  });
}

}  // namespace
}  // namespace zyntest

// tests/settings/plm_settings_test.cpp - the settings object: current-object rule, lifecycle,
// separator, commit.
#include "public/plm_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "host/control/control.h"
#include "platform/setting_repository.h"
#include "platform/zyn_collections.h"
#include "tests/support/host_test.h"
#include "tests/support/journal_calls.h"
#include "tests/support/row_name.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;

// Checks which object ZYNPLMSettings::GetSettings hands out and what the separator calls and
// Commit do with the repository behind it. The class keeps one current object and its name in
// _RepoName; a call for that name gives the object back, another name replaces it, and deleting
// any settings object forgets it. Tests steer the host through the control functions, which force
// results, raise faults or hide repositories, and then compare statuses with the journal of calls.
// Since a deletion changes what GetSettings returns next, the order of calls and deletes in a test
// is part of what it checks.
static_assert(!std::is_copy_constructible_v<ZYNPLMSettings>);
static_assert(!std::is_copy_assignable_v<ZYNPLMSettings>);
static_assert(!std::is_move_constructible_v<ZYNPLMSettings>);
static_assert(!std::is_move_assignable_v<ZYNPLMSettings>);

// Every test deletes the settings objects it made, so that no reference on an
// automation repository survives it and each test starts with no current object.
class SettingsStoreTest : public HostTest {
 protected:
  // Each constructed object asks once for its automation repository, so counting that call counts
  // constructions. A GetSettings call that returns the current object adds nothing. ClearJournal
  // also wipes this count, so read it before clearing.
  static std::size_t Constructions() {
    return control::JournalCount("ZYNSysInstantiateSettingRepository");
  }
};

using SettingsStoreDeathTest = SettingsStoreTest;

// Kind 0 in the later call neither makes a second object nor rebinds the first: the name alone is
// compared. All the calls return one pointer, hence the single delete at the end.
TEST_F(SettingsStoreTest, SameNameGivesTheCurrentObjectWhateverTheKind) {
  ZYNPLMSettings* first = ZYNPLMSettings::GetSettings("A", 1);
  EXPECT_EQ(ZYNPLMSettings::GetSettings("A", 1), first);
  EXPECT_EQ(ZYNPLMSettings::GetSettings("A", 0), first);
  EXPECT_EQ(Constructions(), 1U);
  EXPECT_EQ(ZYNPLMSettings::_RepoName == "A", 1);
  // Still bound to the settings repository it was made for.
  control::ClearJournal();
  // With the journal just cleared, the counts below belong to this Commit alone. Had the call with
  // kind 0 switched the object over, the save would show under the preference repository.
  EXPECT_EQ(first->Commit(), S_OK);
  EXPECT_EQ(control::JournalCount("ZYNSysSettingRepository::SaveRepository"), 1U);
  EXPECT_EQ(control::JournalCount("ZYNSysPreferenceRepository::SaveRepository"), 0U);
  delete first;
}

// Only the latest name is remembered. Asking for A, B and A again therefore builds three objects,
// each of which needs its own delete.
TEST_F(SettingsStoreTest, AnotherNameMakesANewObjectAndLeavesTheOldOneUsable) {
  ZYNPLMSettings* a = ZYNPLMSettings::GetSettings("A", 1);
  ZYNPLMSettings* b = ZYNPLMSettings::GetSettings("B", 0);
  ZYNPLMSettings* again = ZYNPLMSettings::GetSettings("A", 1);
  EXPECT_NE(a, b);
  // The first object still exists, but B took its place as the current one, so the second request
  // for A cannot find it.
  EXPECT_NE(a, again);
  EXPECT_NE(b, again);
  ZYNUnicodeString separator(";");
  // Written through the first object and read through the third: a separator kept inside the
  // object instead of the repository would fail here.
  EXPECT_EQ(a->SetSeparator(separator), S_OK);
  ZYNUnicodeString read;
  EXPECT_EQ(again->GetSeparator(read), S_OK);  // both objects work on the one repository "A"
  EXPECT_EQ(read == ";", 1);
  delete a;
  delete b;
  delete again;
}

TEST_F(SettingsStoreTest, DefaultObjectIsOnQXRSearchAndIsReturnedForAnyKind) {
  ZYNPLMSettings* settings = ZYNPLMSettings::GetSettings();
  EXPECT_EQ(ZYNPLMSettings::_RepoName == "QXRSearch", 1);
  // The object was made as the settings kind, yet a request for the same name as a preference
  // still returns it.
  EXPECT_EQ(ZYNPLMSettings::GetSettings("QXRSearch", 0), settings);
  EXPECT_EQ(ZYNPLMSettings::GetSettings(), settings);
  delete settings;

  ZYNPLMSettings* preference = ZYNPLMSettings::GetSettings("A", 0);
  // QXRSearch is used only when there is no current object. Here the current one is the preference
  // object "A", and the call without arguments returns it unchanged.
  EXPECT_EQ(ZYNPLMSettings::GetSettings(), preference);  // the name plays no part
  control::ClearJournal();
  EXPECT_EQ(preference->Commit(), S_OK);
  EXPECT_EQ(control::JournalCount("ZYNSysPreferenceRepository::SaveRepository"), 1U);
  delete preference;
}

TEST_F(SettingsStoreTest, AnyDeletionLeavesNoCurrentObject) {
  ZYNPLMSettings* a = ZYNPLMSettings::GetSettings("A", 1);
  delete a;
  // Deletion leaves "Empty" with a capital, while the name before the first construction is
  // "empty"; the last test in this suite checks that other spelling.
  EXPECT_EQ(ZYNPLMSettings::_RepoName == "Empty", 1);
  ZYNPLMSettings* fresh = ZYNPLMSettings::GetSettings("A", 1);
  EXPECT_EQ(Constructions(), 2U);  // a new object, even for the same name

  ZYNPLMSettings* b = ZYNPLMSettings::GetSettings("B", 1);
  // The current object is B's. The deletion does not compare the two, so the next request for B
  // builds a fourth object: A, A, B, B.
  delete fresh;  // not the current object, yet the current object is forgotten
  ZYNPLMSettings* afterwards = ZYNPLMSettings::GetSettings("B", 1);
  EXPECT_EQ(Constructions(), 4U);
  // Both objects carry the name "B" but are separate, so each is deleted once.
  delete b;
  delete afterwards;
}

TEST_F(SettingsStoreTest, CommitSavesTheRepositoryAndPassesItsStatusThrough) {
  ZYNPLMSettings* settings = ZYNPLMSettings::GetSettings("Saved", 1);
  ZYNUnicodeString separator("#");
  ASSERT_EQ(settings->SetSeparator(separator), S_OK);
  EXPECT_EQ(settings->Commit(), S_OK);
  // The repository name becomes the file name, in the "settings" folder below the host's settings
  // directory.
  EXPECT_TRUE(std::filesystem::exists(SettingsDir() / "settings" / "Saved.json"));
  // Set after a successful Commit, so the change of status comes from the save. E_ACCESSDENIED
  // must arrive as it is, not turned into E_FAIL as the separator calls do with a failed result.
  control::InjectResult("ZYNSysSettingRepository::SaveRepository", E_ACCESSDENIED, 1);
  EXPECT_EQ(settings->Commit(), E_ACCESSDENIED);
  delete settings;
}

// GetSettings still returns an object when its repository cannot be had; the failure appears only
// as E_FAIL from each later operation.
TEST_F(SettingsStoreTest, MissingRepositoryFailsEveryOperation) {
  struct Row {
    const char* name;
    unsigned char kind;
  };
  // Hidden under both flag values because the rows below ask for "Hidden" as both kinds.
  control::HideRepository("Hidden", false);
  control::HideRepository("Hidden", true);
  for (const Row& row :
       {Row{"Hidden", 1}, Row{"Hidden", 0}, Row{"", 1}, Row{"", 0}, Row{"../escape", 1}}) {
    SCOPED_TRACE(std::string(row.name) + " kind " + std::to_string(row.kind));
    ZYNPLMSettings* settings = ZYNPLMSettings::GetSettings(row.name, row.kind);
    ZYNUnicodeString value("kept");
    EXPECT_EQ(settings->Commit(), E_FAIL);
    EXPECT_EQ(settings->GetSeparator(value), E_FAIL);
    // A failed read must leave the caller's string as it was.
    EXPECT_EQ(value == "kept", 1);
    EXPECT_EQ(settings->SetSeparator(value), E_FAIL);
    // Needed inside the loop: if the object lived on, the row {"Hidden", 0} would get back the one
    // made for {"Hidden", 1}, and its kind would go untested.
    delete settings;
  }
  // A write that failed must not reach the attribute hash either.
  EXPECT_TRUE(control::AttributeHash().empty());
}

TEST_F(SettingsStoreTest, NullNameIsTheEmptyName) {
  ZYNPLMSettings* settings = ZYNPLMSettings::GetSettings(nullptr, 1);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(ZYNPLMSettings::_RepoName == "", 1);
  // Null is stored as the empty name, so a second null request matches the current object, again
  // whatever its kind.
  EXPECT_EQ(ZYNPLMSettings::GetSettings(nullptr, 0), settings);
  ZYNUnicodeString value;
  EXPECT_EQ(settings->GetSeparator(value), E_FAIL);
  EXPECT_EQ(settings->Commit(), E_FAIL);
  delete settings;
}

// What the repository's read and write return decides the separator's status,
// with its own rule for each kind.
struct SeparatorRow {
  const char* label;
  unsigned char kind;
  // The host call whose result is forced. Its text also picks the method under test, through the
  // search for "Read" in the test body.
  const char* operation;
  // The number the repository call is made to return, before the settings object turns it into a
  // status.
  int result;
  HRESULT expected;
};

// Test names and failure messages show the row by its label.
void PrintTo(const SeparatorRow& row, std::ostream* out) { *out << row.label; }

class SeparatorStatusTest : public SettingsStoreTest,
                            public testing::WithParamInterface<SeparatorRow> {};

TEST_P(SeparatorStatusTest, StatusFollowsTheRepositoryResult) {
  const SeparatorRow& row = GetParam();
  ZYNPLMSettings* settings = ZYNPLMSettings::GetSettings("Sep", row.kind);
  control::InjectResult(row.operation, row.result);
  ZYNUnicodeString separator(";");
  // "ReadAttr" and "ReadPreference" lead to GetSeparator, "WriteAttr" and "WritePreference" to
  // SetSeparator. A new row for a read must have "Read" in its operation, or the wrong method is
  // called.
  const bool isRead = std::string(row.operation).find("Read") != std::string::npos;
  const HRESULT status =
      isRead ? settings->GetSeparator(separator) : settings->SetSeparator(separator);
  EXPECT_EQ(status, row.expected);
  control::ClearFaults();
  delete settings;
}

// The settings kind accepts exactly 1: a result of 0 or 2 gives E_FAIL for reads and writes alike.
// The preference kind rejects negative results only, so 0 and 5 give S_OK on a read and -1 gives
// E_FAIL. The same 0 is thus a success for one kind and a failure for the other.
INSTANTIATE_TEST_SUITE_P(
    Results, SeparatorStatusTest,
    testing::Values(
        SeparatorRow{"SettingsRead1", 1, "ZYNSysSettingRepository::ReadAttr", 1, S_OK},
        SeparatorRow{"SettingsRead0", 1, "ZYNSysSettingRepository::ReadAttr", 0, E_FAIL},
        SeparatorRow{"SettingsRead2", 1, "ZYNSysSettingRepository::ReadAttr", 2, E_FAIL},
        SeparatorRow{"SettingsReadMissing", 1, "ZYNSysSettingRepository::ReadAttr", -1, E_FAIL},
        SeparatorRow{"PreferenceRead1", 0, "ZYNSysPreferenceRepository::ReadPreference", 1, S_OK},
        SeparatorRow{"PreferenceRead0", 0, "ZYNSysPreferenceRepository::ReadPreference", 0, S_OK},
        SeparatorRow{"PreferenceRead5", 0, "ZYNSysPreferenceRepository::ReadPreference", 5, S_OK},
        SeparatorRow{"PreferenceReadMissing", 0, "ZYNSysPreferenceRepository::ReadPreference", -1,
                     E_FAIL},
        SeparatorRow{"SettingsWrite1", 1, "ZYNSysSettingRepository::WriteAttr", 1, S_OK},
        SeparatorRow{"SettingsWrite0", 1, "ZYNSysSettingRepository::WriteAttr", 0, E_FAIL},
        SeparatorRow{"SettingsWrite2", 1, "ZYNSysSettingRepository::WriteAttr", 2, E_FAIL},
        SeparatorRow{"PreferenceWrite0", 0, "ZYNSysPreferenceRepository::WritePreference", 0, S_OK},
        SeparatorRow{"PreferenceWriteMinus1", 0, "ZYNSysPreferenceRepository::WritePreference", -1,
                     E_FAIL},
        SeparatorRow{"PreferenceWriteFailed", 0, "ZYNSysPreferenceRepository::WritePreference", -3,
                     E_FAIL}),
    RowName());

TEST_F(SettingsStoreTest, SeparatorIsReadStraightIntoTheCallersString) {
  ZYNPLMSettings* settings = ZYNPLMSettings::GetSettings("Sep", 1);
  ZYNUnicodeString separator("untouched");
  // An attribute that was not stored is a failure, not an empty separator, and the string passed
  // in keeps its text.
  EXPECT_EQ(settings->GetSeparator(separator), E_FAIL);  // nothing stored yet
  EXPECT_EQ(separator == "untouched", 1);
  ZYNUnicodeString written("\xC2\xA7");  // a non-ASCII separator
  ASSERT_EQ(settings->SetSeparator(written), S_OK);
  EXPECT_EQ(settings->GetSeparator(separator), S_OK);
  EXPECT_EQ(separator == "\xC2\xA7", 1);
  delete settings;
}

TEST_F(SettingsStoreTest, SuccessfulSettingsWriteIsPropagatedToHashAndAutomation) {
  ZYNPLMSettings* settings = ZYNPLMSettings::GetSettings("Prop", 1);
  // Drops the calls made by the construction, so that the list below holds those of SetSeparator
  // alone.
  control::ClearJournal();
  ZYNUnicodeString separator(";");
  ASSERT_EQ(settings->SetSeparator(separator), S_OK);
  EXPECT_EQ(control::AttributeHash().at("Separator"), ";");
  const std::vector<control::JournalEntry> journal = control::Journal();
  std::vector<std::string> calls;
  for (const control::JournalEntry& entry : journal) calls.push_back(entry.call);
  // The order matters: the repository is written first, and its result decides whether the hash
  // and then the automation repository are told.
  EXPECT_THAT(calls, testing::ElementsAre("ZYNSysSettingRepository::WriteAttr",
                                          "ZYNPLMSettingsBis::WriteAttrInHash",
                                          "ZYNIASettingRepository::SetAttrVariant"));
  // The last entry is the SetAttrVariant call, as the list above requires, so this looks at the
  // attribute name handed to automation.
  EXPECT_THAT(journal.back().arguments, testing::Contains("Separator"));
  EXPECT_EQ(control::LiveBSTRCount(), 0U);  // the name and the value were freed
  delete settings;
}

TEST_F(SettingsStoreTest, FailedOrPreferenceWriteIsNotPropagated) {
  ZYNPLMSettings* settings = ZYNPLMSettings::GetSettings("Prop", 1);
  // For the settings kind 0 is a failed write, so this one must stop before the hash.
  control::InjectResult("ZYNSysSettingRepository::WriteAttr", 0, 1);
  ZYNUnicodeString separator(";");
  EXPECT_EQ(settings->SetSeparator(separator), E_FAIL);
  delete settings;
  ZYNPLMSettings* preference = ZYNPLMSettings::GetSettings("Pref", 0);
  EXPECT_EQ(preference->SetSeparator(separator), S_OK);
  delete preference;
  // The journal is not cleared in between, so these zero counts cover both the failed settings
  // write and the successful preference write.
  EXPECT_EQ(control::JournalCount("ZYNPLMSettingsBis::WriteAttrInHash"), 0U);
  EXPECT_EQ(control::JournalCount("ZYNIASettingRepository::SetAttrVariant"), 0U);
}

TEST_F(SettingsStoreTest, WriteWithoutAutomationRepositoryStillReachesTheHash) {
  // Must come before GetSettings, because the automation repository is requested during
  // construction. Its failure does not stop the object from being made or from writing.
  control::InjectResult("ZYNSysInstantiateSettingRepository", E_FAIL, 1);
  ZYNPLMSettings* settings = ZYNPLMSettings::GetSettings("NoAutomation", 1);
  ZYNUnicodeString separator(";");
  EXPECT_EQ(settings->SetSeparator(separator), S_OK);
  EXPECT_EQ(control::AttributeHash().count("Separator"), 1U);
  EXPECT_EQ(control::JournalCount("ZYNIASettingRepository::SetAttrVariant"), 0U);
  delete settings;
}

TEST_F(SettingsStoreTest, RaisingConstructionLeavesTheCurrentObjectAndNameInStep) {
  ZYNPLMSettings* a = ZYNPLMSettings::GetSettings("A", 1);
  // By the time this call raises, the construction has already obtained the automation repository,
  // which makes the cleanup worth checking.
  control::InjectRaise("ZYNSysSettingRepository::GetRepository");
  EXPECT_THROW(ZYNPLMSettings::GetSettings("B", 1), zynhost::InjectedFault);
  // The failed construction released the automation repository it had taken
  // (the leak check at teardown sees it) and changed neither name nor object.
  EXPECT_EQ(ZYNPLMSettings::_RepoName == "A", 1);
  // Checking the name alone is not enough: if the name and the object had come apart, this would
  // return a different pointer or build a new object.
  EXPECT_EQ(ZYNPLMSettings::GetSettings("A", 1), a);
  ZYNPLMSettings* b = ZYNPLMSettings::GetSettings("B", 1);  // a retry builds B
  EXPECT_NE(b, a);
  EXPECT_EQ(ZYNPLMSettings::_RepoName == "B", 1);
  delete a;
  delete b;
}

TEST_F(SettingsStoreTest, ConstructionAndCommitPassWhatThePlatformExpects) {
  struct Row {
    const char* label;
    // A function rather than a ready object, so that the construction happens after the journal is
    // cleared for the row.
    std::function<ZYNPLMSettings*()> get;
    std::vector<std::string> calls;
  };
  // Each list is the complete, ordered journal of one construction and one Commit. Both kinds ask
  // for the automation repository first, then for their own. The two null-name rows have no
  // SaveRepository call, because without a repository Commit fails before saving.
  const Row rows[] = {
      {"default object: the settings repository QXRSearch",
       [] { return ZYNPLMSettings::GetSettings(); },
       {"ZYNSysInstantiateSettingRepository(QXRSearch)",
        "ZYNSysSettingRepository::GetRepository(QXRSearch, 0)",
        "ZYNSysSettingRepository::SaveRepository(QXRSearch, null)"}},
      {"null name of the settings kind",
       [] { return ZYNPLMSettings::GetSettings(nullptr, 1); },
       {"ZYNSysInstantiateSettingRepository()", "ZYNSysSettingRepository::GetRepository(, 0)"}},
      {"null name of the preference kind",
       [] { return ZYNPLMSettings::GetSettings(nullptr, 0); },
       {"ZYNSysInstantiateSettingRepository()",
        "ZYNSysPreferenceRepository::GetPreferenceRepository()"}},
      {"a preference repository",
       [] { return ZYNPLMSettings::GetSettings("P", 0); },
       {"ZYNSysInstantiateSettingRepository(P)",
        "ZYNSysPreferenceRepository::GetPreferenceRepository(P)",
        "ZYNSysPreferenceRepository::SaveRepository(P, null)"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    control::ClearJournal();
    ZYNPLMSettings* settings = row.get();
    // The status is left unchecked because it differs between rows: the null names give E_FAIL.
    settings->Commit();
    // Compared before the delete, so that nothing a deletion may record can enter the list.
    EXPECT_THAT(JournalCalls(), testing::ElementsAreArray(row.calls));
    delete settings;
  }
}

// Kind 2 must take the settings path in every operation, not just in the construction; a test for
// exactly 1 in one of them would show up as a preference call.
TEST_F(SettingsStoreTest, AnyNonZeroKindIsTheSettingsKind) {
  ZYNPLMSettings* settings = ZYNPLMSettings::GetSettings("Two", 2);
  ZYNUnicodeString separator(";");
  EXPECT_EQ(settings->SetSeparator(separator), S_OK);
  EXPECT_EQ(settings->GetSeparator(separator), S_OK);
  ZYNListValZYNString keys;
  keys.Append(ZYNString("A"));
  keys.Append(ZYNString("B"));
  EXPECT_EQ(settings->SetAttrsList(keys, keys), S_OK);
  ZYNListValZYNString values;
  EXPECT_EQ(settings->GetAttrsList(keys, values), S_OK);
  EXPECT_EQ(settings->Commit(), S_OK);
  for (const control::JournalEntry& entry : control::Journal()) {
    EXPECT_FALSE(entry.call.starts_with("ZYNSysPreferenceRepository::")) << entry.call;
  }
  // One write from SetSeparator and one from SetAttrsList: the two keys are joined into a single
  // attribute, so the list costs one call, not two. The reads add up the same way.
  EXPECT_EQ(control::JournalCount("ZYNSysSettingRepository::WriteAttr"), 2U);
  EXPECT_EQ(control::JournalCount("ZYNSysSettingRepository::ReadAttr"), 2U);
  EXPECT_EQ(control::JournalCount("ZYNSysSettingRepository::SaveRepository"), 1U);
  delete settings;
}

TEST_F(SettingsStoreTest, DeletingAnotherObjectForgetsTheCurrentOneForTheDefaultToo) {
  ZYNPLMSettings* old = ZYNPLMSettings::GetSettings("A", 1);
  ZYNPLMSettings* current = ZYNPLMSettings::GetSettings("B", 1);
  delete old;
  // B's object still exists but is no longer current, so the call without arguments falls back to
  // QXRSearch instead of returning it.
  ZYNPLMSettings* fresh = ZYNPLMSettings::GetSettings();
  EXPECT_NE(fresh, current);
  EXPECT_EQ(ZYNPLMSettings::_RepoName == "QXRSearch", 1);
  delete current;
  delete fresh;
}

TEST_F(SettingsStoreDeathTest, NameIsEmptyInLowerCaseFromLoadUntilTheFirstConstruction) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: the library just loaded
  // The child reports through its exit code, 0 only if both comparisons held. The first one must
  // be made before GetSettings, which changes the name; in a process where earlier tests had
  // deleted objects it would find "Empty".
  EXPECT_EXIT(
      {
        const bool fresh = ZYNPLMSettings::_RepoName == "empty";
        ZYNPLMSettings* settings = ZYNPLMSettings::GetSettings();
        const bool named = ZYNPLMSettings::_RepoName == "QXRSearch";
        delete settings;
        std::exit(fresh && named ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zyntest

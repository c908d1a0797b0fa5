// tests/settings/attribute_lists_test.cpp - the five attribute-list forms: names, values, parsing,
// statuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host/control/control.h"
#include "platform/plm_settings_bis.h"
#include "platform/setting_repository.h"
#include "platform/zyn_collections.h"
#include "public/plm_settings.h"
#include "tests/support/host_test.h"
#include "tests/support/row_name.h"
#include "tests/support/text_lists.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
using testing::ElementsAre;
using testing::ElementsAreArray;
using Strings = std::vector<std::string>;

// The stored text of an attribute, read straight from the platform.
std::string Stored(const char* repository, const std::string& attribute) {
  ZYNSysSettingRepository* repo = ZYNSysSettingRepository::GetRepository(repository, 0);
  // ReadAttr's result is ignored, so this starting text tells the caller that the repository holds
  // no such attribute: a read that finds nothing leaves it in place.
  ZYNUnicodeString value("<missing>");
  if (repo == nullptr) return "<no repository>";
  repo->ReadAttr(attribute.c_str(), &value);
  return static_cast<const char*>(value);
}

// Writes past the settings object, so a test can plant texts that SetAttrsList would refuse. The
// repository must not be hidden at this point, because the pointer is used unchecked. A failed
// ASSERT_EQ leaves only this helper; the calling test is marked failed but runs on.
void Store(const char* repository, const std::string& attribute, const char* text) {
  ZYNUnicodeString value(text);
  ASSERT_EQ(
      ZYNSysSettingRepository::GetRepository(repository, 0)->WriteAttr(attribute.c_str(), &value),
      1);
}

// Owns at most one settings object at a time. Tests reach it through Settings(), and TearDown
// deletes the last one before the base class tears down the host.
class AttributeListTest : public HostTest {
 protected:
  void TearDown() override {
    delete settings_;
    // Undoes the switch that the key-part test turns on. Doing it here also covers a test body
    // that returns early at one of its ASSERT lines.
    SetEnv("ZYNHOST_UNICORN", nullptr);
    HostTest::TearDown();
  }
  // Kind 1 makes an object over the settings repository, kind 0 one over the preference
  // repository. Each call deletes the object of the call before, so a reference kept from an
  // earlier call dangles.
  ZYNPLMSettings& Settings(const char* repository = "Lists", unsigned char kind = 1) {
    delete settings_;
    // Cleared before the new object is asked for: if GetSettings throws, TearDown then deletes
    // null instead of deleting the old object a second time.
    settings_ = nullptr;
    settings_ = ZYNPLMSettings::GetSettings(repository, kind);
    return *settings_;
  }

 private:
  ZYNPLMSettings* settings_ = nullptr;
};

// --- Name building, value building and parsing, for each separator ---------

struct FormatRow {
  const char* label;
  const char* separator;
};

// Test names and failure messages show the row by its label.
void PrintTo(const FormatRow& row, std::ostream* out) { *out << row.label; }

// Runs each test once per separator. SetUp gives the platform the row's separator before the test
// body creates its settings object, and sep_ lets the body build the expected names and texts from
// the same value.
class AttributeListFormatTest : public AttributeListTest,
                                public testing::WithParamInterface<FormatRow> {
 protected:
  void SetUp() override {
    AttributeListTest::SetUp();
    control::SetListSeparator(GetParam().separator);
    sep_ = GetParam().separator;
  }
  std::string sep_;
};

// A space, two-byte and four-byte UTF-8 sequences must all survive the round trip. No element may
// contain one of the separators under test, or the write would return E_INVALIDARG.
const Strings kElements = {"x", "y z", "\xC3\xA9t\xC3\xA9", "\xF0\x9F\x9A\x97"};  // é and an emoji

// The name has separators only between its parts, while the value has one before each element:
// with "|" the name is "A|B|C" and the text starts "|x|y z|".
TEST_P(AttributeListFormatTest, ListFormRoundTripsUnderTheJoinedName) {
  ZYNPLMSettings& settings = Settings();
  ASSERT_EQ(settings.SetAttrsList(NarrowList({"A", "B", "C"}), NarrowList(kElements)), S_OK);
  const std::string name = "A" + sep_ + "B" + sep_ + "C";
  EXPECT_EQ(Stored("Lists", name),
            sep_ + "x" + sep_ + "y z" + sep_ + kElements[2] + sep_ + kElements[3]);
  EXPECT_EQ(control::AttributeHash().count(name), 1U);
  // The out list starts with an element of its own, so the final comparison also shows that the
  // read replaces the content and does not append to it.
  ZYNListValZYNString values = NarrowList({"stale"});
  EXPECT_EQ(settings.GetAttrsList(NarrowList({"A", "B", "C"}), values), S_OK);
  EXPECT_THAT(TextsOf(values), ElementsAreArray(kElements));
}

// One write is read back twice: through the object's own repository, and through the four-string
// form that names the same repository. Both must build the same joined name to find the value.
TEST_P(AttributeListFormatTest, ThreeStringFormsRoundTripUnderTheJoinedName) {
  ZYNPLMSettings& settings = Settings();
  ASSERT_EQ(settings.SetAttrsList("P", "Q", "R", UnicodeList(kElements)), S_OK);
  const std::string name = "P" + sep_ + "Q" + sep_ + "R";
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test: the text begins with the separator and the first element.
  EXPECT_EQ(Stored("Lists", name).rfind(sep_ + "x", 0), 0U);
  EXPECT_EQ(control::AttributeHash().count(name), 1U);
  ZYNListValZYNUnicodeString values;
  EXPECT_EQ(settings.GetAttrsList("P", "Q", "R", values), S_OK);
  EXPECT_THAT(TextsOf(values), ElementsAreArray(kElements));
  ZYNListValZYNUnicodeString named;
  EXPECT_EQ(settings.GetAttrsList("Lists", "P", "Q", "R", named), S_OK);
  EXPECT_THAT(TextsOf(named), ElementsAreArray(kElements));
}

// An empty list is stored as a marker text without a leading separator. The read must turn that
// marker back into no elements, and not into one element with the marker's text.
TEST_P(AttributeListFormatTest, EmptyListIsStoredAsNullWantedAndReadsBackEmpty) {
  ZYNPLMSettings& settings = Settings();
  ASSERT_EQ(settings.SetAttrsList(NarrowList({"K", "L"}), NarrowList({})), S_OK);
  EXPECT_EQ(Stored("Lists", "K" + sep_ + "L"), "Null Wanted");
  ZYNListValZYNString values = NarrowList({"stale"});
  EXPECT_EQ(settings.GetAttrsList(NarrowList({"K", "L"}), values), S_OK);
  EXPECT_EQ(values.Size(), 0);
}

TEST_P(AttributeListFormatTest, StoredTextsParseAsTheReadsDefine) {
  ZYNPLMSettings& settings = Settings();
  struct Case {
    std::string stored;
    Strings expected;
  };
  const std::vector<Case> cases = {
      {"*", {}},
      {"", {}},
      {"x", {"x"}},  // one character, the shortest text that holds an element
      {sep_ + "a" + sep_ + "Null Wanted" + sep_ + "b", {"a", "b"}},  // values stored earlier
      {"a" + sep_ + "b", {"a", "b"}},                                // no leading separator
      {sep_ + sep_ + "a" + sep_ + sep_ + "b", {"a", "b"}},           // adjacent separators
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("stored: " + c.stored);
    Store("Lists", "S" + sep_ + "T" + sep_ + "U", c.stored.c_str());
    ZYNListValZYNUnicodeString values = UnicodeList({"stale"});
    EXPECT_EQ(settings.GetAttrsList("S", "T", "U", values), S_OK);
    EXPECT_THAT(TextsOf(values), ElementsAreArray(c.expected));
  }
}

// The rows differ in length: one character in one byte, two characters, and one character that
// takes two bytes in UTF-8. Code that skips a single byte or character after each match would fail
// on one of the longer ones.
INSTANTIATE_TEST_SUITE_P(Separators, AttributeListFormatTest,
                         testing::Values(FormatRow{"Bar", "|"}, FormatRow{"DoubleColon", "::"},
                                         FormatRow{"Section", "\xC2\xA7"}),
                         RowName());

// --- Lists that would not read back as written ----------------------------

struct RefusedRow {
  const char* label;
  const char* separator;
  Strings values;
};

// Test names and failure messages show the row by its label.
void PrintTo(const RefusedRow& row, std::ostream* out) { *out << row.label; }

// Each row pairs a separator with a list whose joined text could not be split back into the same
// elements.
class RefusedListTest : public AttributeListTest, public testing::WithParamInterface<RefusedRow> {};

TEST_P(RefusedListTest, BothWriteFormsRefuseBeforeWritingAnything) {
  const RefusedRow& row = GetParam();
  control::SetListSeparator(row.separator);
  ZYNPLMSettings& settings = Settings();
  // Emptied after the settings object is made, so the zero counts below speak only of the two
  // refused writes. They show that the values are tested before the repository, the hash or the
  // automation repository is touched.
  control::ClearJournal();
  EXPECT_EQ(settings.SetAttrsList(NarrowList({"A", "B"}), NarrowList(row.values)), E_INVALIDARG);
  EXPECT_EQ(settings.SetAttrsList("A", "B", "C", UnicodeList(row.values)), E_INVALIDARG);
  EXPECT_EQ(control::JournalCount("ZYNSysSettingRepository::WriteAttr"), 0U);
  EXPECT_EQ(control::JournalCount("ZYNPLMSettingsBis::WriteAttrInHash"), 0U);
  EXPECT_EQ(control::JournalCount("ZYNIASettingRepository::SetAttrVariant"), 0U);
}

// Examples with "|": x, "", y would be stored as "|x||y" and read back as x, y; the single element
// "x|y" would come back as two; a "Null Wanted" element would be dropped. An empty separator
// cannot divide anything, and "u" occurs inside the marker that stands for an empty list.
INSTANTIATE_TEST_SUITE_P(
    Lists, RefusedListTest,
    testing::Values(RefusedRow{"EmptyElement", "|", {"x", "", "y"}},
                    RefusedRow{"ElementHoldsSeparator", "|", {"x|y"}},
                    RefusedRow{"ElementHoldsLongSeparator", "::", {"a::b", "c"}},
                    RefusedRow{"NullWantedElement", "|", {"x", "Null Wanted", "y"}},
                    RefusedRow{"EmptySeparator", "", {"x", "y"}},
                    RefusedRow{"EmptySeparatorOneElement", "", {"x"}},
                    RefusedRow{"SeparatorInNullWanted", "u", {}}),
    RowName());

// The write forms test the values before they look up the repository. An empty element therefore
// gives E_INVALIDARG even though the repository is hidden, and only an acceptable list gets as far
// as E_FAIL.
TEST_F(AttributeListTest, RefusalWinsOverAMissingRepository) {
  control::HideRepository("Lists");
  ZYNPLMSettings& settings = Settings();
  EXPECT_EQ(settings.SetAttrsList(NarrowList({"A", "B"}), NarrowList({""})), E_INVALIDARG);
  EXPECT_EQ(settings.SetAttrsList(NarrowList({"A", "B"}), NarrowList({"x"})), E_FAIL);
  EXPECT_EQ(settings.SetAttrsList("A", "B", "C", UnicodeList({""})), E_INVALIDARG);
  EXPECT_EQ(settings.SetAttrsList("A", "B", "C", UnicodeList({"x"})), E_FAIL);
}

// --- Statuses ----------------------------------------------------------------

// One row per line of the failure table: the form, the object's kind, the
// injected repository result (or a hidden repository), and the outcome.
enum class Form { kListRead, kFourRead, kThreeRead, kListWrite, kThreeWrite };

// The result field counts only when operation is set; with a null operation the host answers by
// itself.
struct StatusRow {
  const char* label;
  Form form;
  unsigned char kind;
  const char* operation;  // null: no injection
  int result;
  bool hide;  // the repository of the object's kind (or the named one) is missing
  HRESULT expected;
  // True when the earlier "stale" element must be gone after the call, whether or not new values
  // took its place. The write forms have no out list, so their rows carry false and it is not
  // checked.
  bool listEmptied;
};

// Test names and failure messages show the row by its label.
void PrintTo(const StatusRow& row, std::ostream* out) { *out << row.label; }

class AttributeListStatusTest : public AttributeListTest,
                                public testing::WithParamInterface<StatusRow> {};

TEST_P(AttributeListStatusTest, StatusAndOutListFollowTheTable) {
  const StatusRow& row = GetParam();
  // The second argument picks the preference repository of that name. The four-string read goes to
  // a settings repository whatever the object's kind, so for that form the settings one is hidden.
  if (row.hide) control::HideRepository("Lists", row.kind == 0 && row.form != Form::kFourRead);
  ZYNPLMSettings& settings = Settings("Lists", row.kind);
  // Planted before the injection, because a row that makes WriteAttr fail would make this write
  // fail too.
  Store("Other", "A|B|C", "|v");
  if (row.operation != nullptr) control::InjectResult(row.operation, row.result);
  ZYNListValZYNString narrow = NarrowList({"stale"});
  ZYNListValZYNUnicodeString unicode = UnicodeList({"stale"});
  HRESULT status = S_OK;
  switch (row.form) {
    case Form::kListRead:
      status = settings.GetAttrsList(NarrowList({"A", "B", "C"}), narrow);
      break;
    case Form::kFourRead:
      // The hidden repository is "Lists", so the missing-repository row has to name that one; the
      // other rows read the value planted in "Other".
      status = settings.GetAttrsList(row.hide ? "Lists" : "Other", "A", "B", "C", unicode);
      break;
    case Form::kThreeRead:
      status = settings.GetAttrsList("A", "B", "C", unicode);
      break;
    case Form::kListWrite:
      status = settings.SetAttrsList(NarrowList({"A", "B"}), NarrowList({"x"}));
      break;
    case Form::kThreeWrite:
      status = settings.SetAttrsList("A", "B", "C", UnicodeList({"x"}));
      break;
  }
  control::ClearFaults();
  EXPECT_EQ(status, row.expected);
  if (row.form == Form::kListRead) {
    EXPECT_EQ(narrow.Size() == 0, row.listEmptied);
  }
  if (row.form == Form::kFourRead || row.form == Form::kThreeRead) {
    // These lists count from 1, and the element is looked at only when there is exactly one.
    // FourReadResult1 ends with the single element v, which still counts as emptied because
    // "stale" is gone.
    EXPECT_EQ(unicode.Size() != 1 || unicode[1] != "stale", row.listEmptied);
  }
}

// The host finds the call to interfere with by this text, so each constant must spell the name
// exactly as the host records it.
constexpr const char* kReadAttr = "ZYNSysSettingRepository::ReadAttr";
constexpr const char* kWriteAttr = "ZYNSysSettingRepository::WriteAttr";
constexpr const char* kReadPref = "ZYNSysPreferenceRepository::ReadPreference";
constexpr const char* kWritePref = "ZYNSysPreferenceRepository::WritePreference";

// Only the repository result 1 becomes S_OK; 0 and also 2 become E_FAIL, so a nonzero test would
// be wrong here. When the repository is missing, the list read empties its out list but the
// four-string read leaves it alone.
INSTANTIATE_TEST_SUITE_P(
    FailureTable, AttributeListStatusTest,
    testing::Values(
        StatusRow{"ListReadMissingRepo", Form::kListRead, 1, nullptr, 0, true, E_FAIL, true},
        StatusRow{"ListReadResult0", Form::kListRead, 1, kReadAttr, 0, false, E_FAIL, true},
        StatusRow{"ListReadResult2", Form::kListRead, 1, kReadAttr, 2, false, E_FAIL, true},
        StatusRow{"ListReadPrefMissingRepo", Form::kListRead, 0, nullptr, 0, true, E_FAIL, true},
        StatusRow{"ListReadPrefResult0", Form::kListRead, 0, kReadPref, 0, false, E_FAIL, true},
        StatusRow{"FourReadRepoMissing", Form::kFourRead, 1, nullptr, 0, true, E_FAIL, false},
        StatusRow{"FourReadResult1", Form::kFourRead, 0, nullptr, 0, false, S_OK, true},
        StatusRow{"FourReadResult0", Form::kFourRead, 1, kReadAttr, 0, false, E_FAIL, true},
        StatusRow{"ThreeReadResult0", Form::kThreeRead, 1, kReadAttr, 0, false, E_FAIL, true},
        StatusRow{"ThreeReadPrefResult1", Form::kThreeRead, 0, kReadPref, 1, false, S_OK, true},
        StatusRow{"ListWriteResult0", Form::kListWrite, 1, kWriteAttr, 0, false, E_FAIL, false},
        StatusRow{"ListWriteMissingRepo", Form::kListWrite, 1, nullptr, 0, true, E_FAIL, false},
        StatusRow{"ListWritePrefResult1", Form::kListWrite, 0, kWritePref, 1, false, S_OK, false},
        StatusRow{"ListWritePrefResult0", Form::kListWrite, 0, kWritePref, 0, false, E_FAIL, false},
        StatusRow{"ThreeWriteResult0", Form::kThreeWrite, 1, kWriteAttr, 0, false, E_FAIL, false},
        StatusRow{"ThreeWriteMissingRepo", Form::kThreeWrite, 1, nullptr, 0, true, E_FAIL, false},
        StatusRow{"ThreeWritePrefResult2", Form::kThreeWrite, 0, kWritePref, 2, false, E_FAIL,
                  false},
        StatusRow{"ThreeWritePrefMissing", Form::kThreeWrite, 0, nullptr, 0, true, E_FAIL, false}),
    RowName());

// The hash and the automation repository are updated only after the repository has accepted the
// value, so neither may hold a text that was not stored. The one injection serves both writes.
TEST_F(AttributeListTest, FailedWritesRunNoPropagation) {
  ZYNPLMSettings& settings = Settings();
  control::InjectResult(kWriteAttr, 0);
  EXPECT_EQ(settings.SetAttrsList(NarrowList({"A", "B"}), NarrowList({"x"})), E_FAIL);
  EXPECT_EQ(settings.SetAttrsList("A", "B", "C", UnicodeList({"x"})), E_FAIL);
  EXPECT_EQ(control::JournalCount("ZYNPLMSettingsBis::WriteAttrInHash"), 0U);
  EXPECT_EQ(control::JournalCount("ZYNIASettingRepository::SetAttrVariant"), 0U);
}

// Both write forms update the hash, but only the form that takes a key list also sets the
// automation variant. The count is 0 after the first write and 1 after the second.
TEST_F(AttributeListTest, OnlyTheListWriteReachesTheAutomationRepository) {
  ZYNPLMSettings& settings = Settings();
  control::ClearJournal();
  ASSERT_EQ(settings.SetAttrsList("A", "B", "C", UnicodeList({"x"})), S_OK);
  EXPECT_EQ(control::JournalCount("ZYNPLMSettingsBis::WriteAttrInHash"), 1U);
  EXPECT_EQ(control::JournalCount("ZYNIASettingRepository::SetAttrVariant"), 0U);
  ASSERT_EQ(settings.SetAttrsList(NarrowList({"A", "B"}), NarrowList({"x"})), S_OK);
  EXPECT_EQ(control::JournalCount("ZYNIASettingRepository::SetAttrVariant"), 1U);
  // The strings made for the automation call must have been released by the time the write
  // returns.
  EXPECT_EQ(control::LiveBSTRCount(), 0U);
}

// --- Argument tests ------------------------------------------------------

TEST_F(AttributeListTest, KeyListsNeedTwoPartsAndLeaveTheOutListAlone) {
  ZYNPLMSettings& settings = Settings();
  ZYNListValZYNString values = NarrowList({"kept"});
  // Zero or one key part is refused by read and write alike. The refusal comes before the out list
  // is emptied, unlike a failed repository read, so "kept" is still there at the end.
  EXPECT_EQ(settings.GetAttrsList(NarrowList({"only"}), values), E_INVALIDARG);
  EXPECT_EQ(settings.GetAttrsList(NarrowList({}), values), E_INVALIDARG);
  EXPECT_EQ(settings.SetAttrsList(NarrowList({"only"}), NarrowList({"x"})), E_INVALIDARG);
  EXPECT_THAT(TextsOf(values), ElementsAre("kept"));
}

TEST_F(AttributeListTest, KeyPartTestsDependOnTheMetadataSwitch) {
  ZYNPLMSettings& settings = Settings();
  ZYNListValZYNUnicodeString values = UnicodeList({"kept"});
  // With the switch off, the second and the third part must both be non-empty, in the three-string
  // and the four-string form. The refused reads leave the out list as it was.
  EXPECT_EQ(settings.GetAttrsList("A", "", "C", values), E_INVALIDARG);
  EXPECT_EQ(settings.GetAttrsList("A", "B", "", values), E_INVALIDARG);
  EXPECT_EQ(settings.GetAttrsList("Lists", "A", "", "C", values), E_INVALIDARG);
  EXPECT_EQ(settings.SetAttrsList("A", "", "C", UnicodeList({"x"})), E_INVALIDARG);
  EXPECT_THAT(TextsOf(values), ElementsAre("kept"));
  // The first part is never tested.
  EXPECT_EQ(settings.SetAttrsList("", "B", "C", UnicodeList({"x"})), S_OK);
  // An empty first part still gets its separator, so the joined name starts with one.
  EXPECT_EQ(Stored("Lists", "|B|C"), "|x");

  // The settings object already exists when the switch is turned on, so the switch has to be
  // consulted by each call and not remembered from construction. It relaxes the second part only:
  // "A||C" is accepted, while an empty third part is still refused at the end.
  SetEnv("ZYNHOST_UNICORN", "1");
  ASSERT_EQ(settings.SetAttrsList("A", "", "C", UnicodeList({"u"})), S_OK);
  EXPECT_EQ(Stored("Lists", "A||C"), "|u");
  EXPECT_EQ(settings.GetAttrsList("A", "", "C", values), S_OK);
  EXPECT_THAT(TextsOf(values), ElementsAre("u"));
  EXPECT_EQ(settings.GetAttrsList("A", "", "", values), E_INVALIDARG);
}

// Every three-part form tests the same parts the same way: the second may be
// empty only with the switch on, the third never.
TEST_F(AttributeListTest, EveryThreePartFormTestsTheSecondAndThirdPartsAlike) {
  ZYNPLMSettings& settings = Settings();
  Store("Lists", "A|B|C", "|x");
  struct PartForm {
    const char* name;
    HRESULT (*call)(ZYNPLMSettings&, const char*, const char*);
  };
  const PartForm forms[] = {
      {"three-part read",
       [](ZYNPLMSettings& s, const char* second, const char* third) {
         ZYNListValZYNUnicodeString values;
         return s.GetAttrsList("A", second, third, values);
       }},
      {"four-part read",
       [](ZYNPLMSettings& s, const char* second, const char* third) {
         ZYNListValZYNUnicodeString values;
         return s.GetAttrsList("Lists", "A", second, third, values);
       }},
      {"three-part write", [](ZYNPLMSettings& s, const char* second, const char* third) {
         return s.SetAttrsList("A", second, third, UnicodeList({"x"}));
       }}};
  for (const bool unicorn : {false, true}) {
    SetEnv("ZYNHOST_UNICORN", unicorn ? "1" : nullptr);
    for (const PartForm& form : forms) {
      for (const auto& [second, third] : {std::pair{"", "C"}, std::pair{"B", ""}}) {
        SCOPED_TRACE(std::string(form.name) + ", second \"" + second + "\", third \"" + third +
                     "\", switch " + (unicorn ? "on" : "off"));
        const bool refused = *third == '\0' || (*second == '\0' && !unicorn);
        const HRESULT status = form.call(settings, second, third);
        if (refused) {
          EXPECT_EQ(status, E_INVALIDARG);
        } else {
          EXPECT_NE(status, E_INVALIDARG);
        }
      }
    }
  }
  SetEnv("ZYNHOST_UNICORN", nullptr);
}

// The switch is tested for being nonzero, so 2 counts as on. Repository results follow the other
// rule, where 1 alone means success.
TEST_F(AttributeListTest, AnyNonZeroMetadataSwitchRelaxesTheSecondPart) {
  ZYNPLMSettings& settings = Settings();
  control::InjectResult("ZYNQXRNavMetadataServices::IsUnicornActivated", 2);
  EXPECT_EQ(settings.SetAttrsList("A", "", "C", UnicodeList({"u"})), S_OK);
  ZYNListValZYNUnicodeString values;
  EXPECT_EQ(settings.GetAttrsList("A", "", "C", values), S_OK);
  EXPECT_THAT(TextsOf(values), ElementsAre("u"));
}

// The object is of the preference kind, yet the value is found where Store put it, in a settings
// repository.
TEST_F(AttributeListTest, FourStringReadUsesTheNamedSettingsRepositoryWhateverTheKind) {
  Store("Elsewhere", "A|B|C", "|e");
  ZYNPLMSettings& preference = Settings("Lists", 0);
  ZYNListValZYNUnicodeString values;
  EXPECT_EQ(preference.GetAttrsList("Elsewhere", "A", "B", "C", values), S_OK);
  EXPECT_THAT(TextsOf(values), ElementsAre("e"));
  // The repository is looked up first: refused key parts give E_FAIL without it.
  control::HideRepository("Gone");
  EXPECT_EQ(preference.GetAttrsList("Gone", "A", "", "", values), E_FAIL);
  // The element is left over from the read above: with no repository the call returns before it
  // touches the out list.
  EXPECT_THAT(TextsOf(values), ElementsAre("e"));
}

// Keys and values are the same object here, so the read must join the name before it empties the
// out list; otherwise no key parts would be left to join. Three values against two keys make any
// leftover key visible.
TEST_F(AttributeListTest, OneListAsKeysAndValuesReadsTheStoredValues) {
  ZYNPLMSettings& settings = Settings();
  ASSERT_EQ(settings.SetAttrsList(NarrowList({"A", "B"}), NarrowList({"v1", "v2", "v3"})), S_OK);
  ZYNListValZYNString both = NarrowList({"A", "B"});
  EXPECT_EQ(settings.GetAttrsList(both, both), S_OK);
  EXPECT_THAT(TextsOf(both), ElementsAre("v1", "v2", "v3"));
}

// A write through a preference object goes to the preference repository alone and does not update
// the hash.
TEST_F(AttributeListTest, PreferenceListsRoundTripThroughThePreferenceRepository) {
  ZYNPLMSettings& settings = Settings("Prefs", 0);
  ASSERT_EQ(settings.SetAttrsList(NarrowList({"A", "B"}), NarrowList({"p", "q"})), S_OK);
  ZYNListValZYNString values;
  EXPECT_EQ(settings.GetAttrsList(NarrowList({"A", "B"}), values), S_OK);
  EXPECT_THAT(TextsOf(values), ElementsAre("p", "q"));
  EXPECT_EQ(control::JournalCount("ZYNPLMSettingsBis::WriteAttrInHash"), 0U);
  EXPECT_EQ(Stored("Prefs", "A|B"), "<missing>");  // not in the settings repository of that name
}

TEST_F(AttributeListTest, HashHoldsTheStoredTextUnderTheNarrowName) {
  // The list write joins the narrow name with SeparatorAsStr, the three-string
  // write with the narrow form of Separator: let them differ to tell which.
  control::SetListSeparator("|");
  // Only this member changes, so a "#" in a hash name shows which of the two separators joined it.
  ZYNPLMSettingsBis::SeparatorAsStr = "#";
  ZYNPLMSettings& settings = Settings();
  ASSERT_EQ(settings.SetAttrsList(NarrowList({"A", "B", "C"}), NarrowList({"x", "y"})), S_OK);
  ASSERT_EQ(settings.SetAttrsList("D", "E", "F", UnicodeList({"u"})), S_OK);
  ASSERT_EQ(settings.SetAttrsList(NarrowList({"G", "H"}), NarrowList({})), S_OK);
  // The member is static and outlives the settings object, so both separators are made equal
  // again.
  control::SetListSeparator("|");
  // The whole hash is compared, so exactly three entries exist. Only the names of the list writes
  // carry "#"; the values are joined with "|" in both forms.
  EXPECT_THAT(control::AttributeHash(),
              ElementsAre(std::pair<const std::string, std::string>{"A#B#C", "|x|y"},
                          std::pair<const std::string, std::string>{"D|E|F", "|u"},
                          std::pair<const std::string, std::string>{"G#H", "Null Wanted"}));
  // In the repository the same list write uses the ordinary separator for the name; "#" affects
  // the hash alone.
  EXPECT_EQ(Stored("Lists", "A|B|C"), "|x|y");
}

// A failing result does not stop the parse: the call returns E_FAIL, but the out list holds the
// elements of whatever text the repository handed over.
TEST_F(AttributeListTest, FailedReadStillParsesWhatTheRepositoryLeft) {
  constexpr const char* kLeft = "|p|q";
  for (const unsigned char kind : {1, 0}) {
    SCOPED_TRACE(kind == 0 ? "preference" : "settings");
    ZYNPLMSettings& settings = Settings("Lists", kind);
    const std::string read = kind == 0 ? kReadPref : kReadAttr;
    ZYNListValZYNString narrow = NarrowList({"stale"});
    // The injected answer carries both a failing result and a text, so the elements p and q can
    // only come from that text.
    control::InjectAnswer(read, control::WithText(0, kLeft), 1);
    EXPECT_EQ(settings.GetAttrsList(NarrowList({"A", "B"}), narrow), E_FAIL);
    EXPECT_THAT(TextsOf(narrow), ElementsAre("p", "q"));
    ZYNListValZYNUnicodeString unicode = UnicodeList({"stale"});
    control::InjectAnswer(read, control::WithText(2, kLeft), 1);
    EXPECT_EQ(settings.GetAttrsList("A", "B", "C", unicode), E_FAIL);
    EXPECT_THAT(TextsOf(unicode), ElementsAre("p", "q"));
  }
  ZYNPLMSettings& settings = Settings("Lists", 0);
  Store("Other", "A|B|C", "|v");
  ZYNListValZYNUnicodeString unicode;
  // Here the real read runs first and its result is then replaced by 0, so the list receives the
  // planted v together with E_FAIL.
  control::InjectAnswer(kReadAttr, control::AfterWork(0), 1);
  EXPECT_EQ(settings.GetAttrsList("Other", "A", "B", "C", unicode), E_FAIL);
  EXPECT_THAT(TextsOf(unicode), ElementsAre("v"));
}

}  // namespace
}  // namespace zyntest

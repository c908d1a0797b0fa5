// tests/host/repository_test.cpp - repository lookup, names, reads and writes, and refused files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "host/control/control.h"
#include "host/os/os.h"
#include "platform/automation_repository.h"
#include "platform/setting_repository.h"
#include "platform/zyn_unicode_string.h"
#include "tests/support/files.h"
#include "tests/support/host_test.h"
#include "tests/support/row_name.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
namespace fs = std::filesystem;
using RepositoryTest = HostTest;

// Goes through std::u8string so that the path constructor takes the bytes as UTF-8. A plain
// std::string would be read in the platform's own narrow encoding, which on Windows need not be
// UTF-8, and a name such as "\xC3\x9C" "ber" could then stand for another file.
fs::path Utf8Path(const std::string& text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

// Each call is a fresh lookup, and the result may be null: for a refused name, a hidden repository
// or a refused file. Tests call it again after RestartHost and do not reuse a pointer from before.
ZYNSysSettingRepository* Settings(const char* name) {
  return ZYNSysSettingRepository::GetRepository(name, 0);
}

// Drops the result of ReadAttr and lets the text speak: a failed read leaves the string alone, so
// "<untouched>" coming back means that the attribute was not read. It cannot tell a failure from
// an attribute that really holds that text, so no test stores it.
std::string ReadText(ZYNSysSettingRepository* repository, const char* attribute) {
  ZYNUnicodeString value("<untouched>");
  repository->ReadAttr(attribute, &value);
  return value.ConvertToChar();
}

// --- Names ------------------------------------------------------------------

TEST_F(RepositoryTest, RefusedNamesGiveNoRepositoryAndTouchNoFile) {
  struct Row {
    const char* label;
    const char* name;
  };
  // The hex escapes are raw UTF-8 bytes. "\xC2\x80" and "\xC2\x9F" are the two ends of the C1
  // range, U+0080 to U+009F, and "\x7F" is the control character just before it. "\xFF" can begin
  // no UTF-8 sequence.
  const Row rows[] = {
      {"null", nullptr},
      {"empty", ""},
      {"dot", "."},
      {"dot dot", ".."},
      {"leading dot", ".hidden"},
      {"parent", "../escape"},
      {"slash", "a/b"},
      {"backslash", "a\\b"},
      {"tab", "a\tb"},
      {"newline", "a\n"},
      {"delete", "a\x7F"},
      {"C1 control", "a\xC2\x85"},
      {"first C1 control", "a\xC2\x80"},
      {"last C1 control", "a\xC2\x9F"},
      {"not UTF-8", "a\xFF"},
      // Names no file can have on 64-bit Windows, refused everywhere so that
      // a settings folder moves between systems unchanged.
      {"device", "CON"},
      {"device in lower case", "nul"},
      {"device in lower case from its first letter", "aux"},
      {"device with an extension", "Aux.txt"},
      {"device before a space", "PRN .x"},
      {"serial port", "COM1"},
      {"serial port 0", "COM0"},
      {"serial port with an extension", "com9.settings"},
      {"superscript serial port", "COM\xC2\xB9"},
      {"parallel port", "LPT5"},
      {"console input", "CONIN$"},
      {"colon", "a:b"},
      {"star", "a*b"},
      {"question mark", "a?b"},
      {"quote", "a\"b"},
      {"less than", "a<b"},
      {"greater than", "a>b"},
      {"bar", "a|b"},
      {"trailing dot", "trailing."},
      {"trailing space", "trailing "},
  };
  // The same name goes through the three ways in: the settings lookup, the preference lookup and
  // the automation call. The first two can only answer with null, the third has an HRESULT to say
  // that the argument is at fault.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(ZYNSysSettingRepository::GetRepository(row.name, 0), nullptr);
    EXPECT_EQ(ZYNSysPreferenceRepository::GetPreferenceRepository(row.name), nullptr);
    // Starts as null, so the check after the call shows that a refused name hands out no object
    // that somebody would have to release.
    ZYNIASettingRepository* automation = nullptr;
    EXPECT_EQ(ZYNSysInstantiateSettingRepository(row.name, &automation), E_INVALIDARG);
    EXPECT_EQ(automation, nullptr);
  }
  // Names whose file fits the file-name limit of 255 bytes but whose lock
  // (".N.json.lock") or temporary file (".N.json.tmp") does not.
  for (const std::size_t length : {245, 248, 250, 251}) {
    // The lock name adds 11 bytes to N and the temporary name 10. At 245 only the lock is too long
    // (256 bytes), at 248 both are (259 and 258), at 250 the file itself still takes exactly 255,
    // and at 251 even "N.json" has 256.
    SCOPED_TRACE(length);
    EXPECT_EQ(Settings(std::string(length, 'n').c_str()), nullptr);
  }
  EXPECT_THAT(FilesUnder(SettingsDir()), testing::IsEmpty());
  // Repositories lie one folder down, in "settings" or "preferences", so "../escape" would land
  // here if it were used as a path. The next check covers one level further up.
  EXPECT_FALSE(fs::exists(SettingsDir() / "escape.json"));
  EXPECT_FALSE(fs::exists(SettingsDir().parent_path() / "escape.json"));
}

TEST_F(RepositoryTest, AcceptedNamesAreSavedUnderTheirOwnName) {
  const std::string longest(244, 'n');  // its lock file's name is 255 bytes long
  // Near misses of the refused names. "CONSOLE", "xNUL" and "nul_" only contain a device name,
  // "COM10" has a digit too many, and '-' and ';' stand close to the digits on either side. U+00A0
  // is the first character after the C1 controls. The literal with "ber" is split because b and e
  // are hex digits and would be taken into the escape before them.
  for (const std::string& name :
       {std::string("A"), std::string("with space"), std::string("dotted.name"),
        std::string("\xC3\x9C"
                    "ber"),
        std::string("CONSOLE"), std::string("COM10"), std::string("COM-"), std::string("LPT;"),
        std::string("tilde~"), std::string("no-break\xC2\xA0space"), std::string("xNUL"),
        std::string("LPT"), std::string("nul_"), longest}) {
    SCOPED_TRACE(name);
    ZYNSysSettingRepository* repository = Settings(name.c_str());
    ASSERT_NE(repository, nullptr);
    // Saving a repository without attributes still makes a file, which is what lets the next line
    // check the name on disk.
    EXPECT_EQ(repository->SaveRepository(), S_OK);
    EXPECT_TRUE(fs::exists(SettingsDir() / "settings" / Utf8Path(name + ".json")));
  }
}

// --- Lookup and creation ------------------------------------------------------

TEST_F(RepositoryTest, EachKindAndNameIsOneRepositoryCreatedOnDemand) {
  ZYNSysSettingRepository* settings = Settings("A");
  ZYNSysPreferenceRepository* preferences =
      ZYNSysPreferenceRepository::GetPreferenceRepository("A");
  ASSERT_NE(settings, nullptr);
  ASSERT_NE(preferences, nullptr);
  // The same pointer is expected, not merely equal contents: code that looks a name up twice
  // shares one set of attributes.
  EXPECT_EQ(Settings("A"), settings);
  EXPECT_EQ(ZYNSysPreferenceRepository::GetPreferenceRepository("A"), preferences);
  EXPECT_NE(Settings("a"), settings);  // names are compared exactly

  ZYNUnicodeString value("in settings");
  ASSERT_EQ(settings->WriteAttr("Key", &value), 1);
  ZYNUnicodeString other("untouched");
  EXPECT_LT(preferences->ReadPreference("Key", &other), 0);    // the kinds are apart
  EXPECT_THAT(FilesUnder(SettingsDir()), testing::IsEmpty());  // nothing written before a save

  // Nothing was stored in the preferences, yet their save succeeds too and writes an empty object.
  // The two files share the name "A" and are told apart by their folder alone.
  EXPECT_EQ(settings->SaveRepository(), S_OK);
  EXPECT_EQ(preferences->SaveRepository(), S_OK);
  EXPECT_EQ(ReadBytes(SettingsDir() / "settings" / "A.json"), "{\n  \"Key\": \"in settings\"\n}\n");
  EXPECT_EQ(ReadBytes(SettingsDir() / "preferences" / "A.json"), "{}\n");
}

TEST_F(RepositoryTest, HiddenRepositoryIsMissingUntilReset) {
  // Without a second argument the settings repository is the one hidden, and the preferences of
  // the same name stay reachable. Passing true, as below, hides the preferences.
  control::HideRepository("A");
  EXPECT_EQ(Settings("A"), nullptr);
  EXPECT_NE(ZYNSysPreferenceRepository::GetPreferenceRepository("A"), nullptr);
  control::HideRepository("A", true);
  EXPECT_EQ(ZYNSysPreferenceRepository::GetPreferenceRepository("A"), nullptr);
  // Hiding lasts until the host is reset. Both kinds come back at once, with no call that undoes
  // the hiding by name.
  RestartHost();
  EXPECT_NE(Settings("A"), nullptr);
  EXPECT_NE(ZYNSysPreferenceRepository::GetPreferenceRepository("A"), nullptr);
}

TEST_F(RepositoryTest, SettingsFolderIsReadAtTheFirstLookupAfterAReset) {
  // By the end of this call the folder is known to the host, so the change of the variable two
  // lines down comes too late for the save that follows.
  EXPECT_EQ(control::SettingsFolder(), SettingsDir().string());
  const fs::path elsewhere = SettingsDir() / "elsewhere";
  // The new folder lies inside the test's own one and does not exist yet. The save after the
  // restart has to create it along with its "settings" folder.
  SetEnv("ZYNHOST_SETTINGS_DIR", elsewhere.string().c_str());
  ASSERT_EQ(Settings("A")->SaveRepository(), S_OK);  // the folder known before the change
  EXPECT_TRUE(fs::exists(SettingsDir() / "settings" / "A.json"));
  RestartHost();
  EXPECT_EQ(control::SettingsFolder(), elsewhere.string());
  ASSERT_EQ(Settings("A")->SaveRepository(), S_OK);
  EXPECT_TRUE(fs::exists(elsewhere / "settings" / "A.json"));
  // The environment belongs to the whole process, so the variable must not be left pointing at
  // this test's second folder.
  SetEnv("ZYNHOST_SETTINGS_DIR", SettingsDir().string().c_str());
}

TEST_F(RepositoryTest, DefaultSettingsFolderFollowsTheConfigurationHome) {
  struct Row {
    const char* configHome;  // null: unset
    const char* home;
    const char* expected;
  };
#if defined(_WIN32)
  // %APPDATA%, else the roaming folder of the profile. (A variable cannot be
  // set to the empty text there: setting that removes it.)
  const char* const configVariable = "APPDATA";
  const char* const homeVariable = "USERPROFILE";
  // The second row has no APPDATA, so the path is put together from the profile folder and
  // "AppData\\Roaming". In both rows "zynhost" is added as the last part.
  const Row rows[] = {
      {"C:\\Data", "C:\\Users\\u", "C:\\Data\\zynhost"},
      {nullptr, "C:\\Users\\u", "C:\\Users\\u\\AppData\\Roaming\\zynhost"},
  };
#else
  const char* const configVariable = "XDG_CONFIG_HOME";
  const char* const homeVariable = "HOME";
  // A configuration home counts only when it is an absolute path. Unset, empty and "relative" all
  // lead to ".config" below the home folder, so the last three rows expect the same result.
  const Row rows[] = {
      {"/config", "/home/u", "/config/zynhost"},
      {nullptr, "/home/u", "/home/u/.config/zynhost"},
      {"", "/home/u", "/home/u/.config/zynhost"},
      {"relative", "/home/u", "/home/u/.config/zynhost"},
  };
#endif
  // Copied into strings because a later change of the environment may invalidate what getenv
  // returned. The raw pointer kept for the configuration variable is compared with null further
  // down but not read again, which tells an unset variable from an empty one when it is put back.
  const std::string savedHome = getenv(homeVariable) == nullptr ? "" : getenv(homeVariable);
  const char* savedConfig = getenv(configVariable);
  const std::string savedConfigText = savedConfig == nullptr ? "" : savedConfig;
  // The variable for the settings folder takes precedence over the default, so it has to be gone
  // before any row can see the default.
  SetEnv("ZYNHOST_SETTINGS_DIR", nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected);
    SetEnv(configVariable, row.configHome);
    SetEnv(homeVariable, row.home);
    // The folder is worked out once and then kept, so each row needs a restart between setting the
    // variables and asking for the folder. Without it the first row's answer would be given for
    // the others too.
    RestartHost();
    EXPECT_EQ(control::SettingsFolder(), row.expected);
#if !defined(_WIN32)
    // A settings folder of the empty text is no folder: the default again.
    SetEnv("ZYNHOST_SETTINGS_DIR", "");
    RestartHost();
    EXPECT_EQ(control::SettingsFolder(), row.expected);
    // Unset again so that the next row starts from the same state as the first one did.
    SetEnv("ZYNHOST_SETTINGS_DIR", nullptr);
#endif
  }
  SetEnv(homeVariable, savedHome.c_str());
  SetEnv(configVariable, savedConfig == nullptr ? nullptr : savedConfigText.c_str());
  SetEnv("ZYNHOST_SETTINGS_DIR", SettingsDir().string().c_str());
  // Makes the host forget the folder of the last row, now that the variables are back in place.
  RestartHost();
}

// --- Reads and writes -----------------------------------------------------------

TEST_F(RepositoryTest, TextReadsGiveOneOrANegativeValueAndLeaveTheStringAlone) {
  ZYNSysSettingRepository* settings = Settings("A");
  ZYNSysPreferenceRepository* preferences =
      ZYNSysPreferenceRepository::GetPreferenceRepository("A");
  const unsigned int numbers[] = {1, 2};
  // Stored as an array so that the text read below meets an attribute that exists but is of the
  // other kind.
  ASSERT_EQ(settings->WriteAttr("Numbers", numbers, 2), 1);

  ZYNUnicodeString value("kept");
  EXPECT_LT(settings->ReadAttr("Missing", &value), 0);
  EXPECT_LT(settings->ReadAttr("Numbers", &value), 0);  // not a text
  EXPECT_LT(settings->ReadAttr(nullptr, &value), 0);
  // The cast gives the null pointer a type, so that the text form of the overloaded ReadAttr is
  // the one called. The same cast is used for WriteAttr in the tests below.
  EXPECT_LT(settings->ReadAttr("Missing", static_cast<ZYNUnicodeString*>(nullptr)), 0);
  EXPECT_LT(preferences->ReadPreference("Missing", &value), 0);
  EXPECT_LT(preferences->ReadPreference(nullptr, &value), 0);
  // One check covers the failed reads above that were given the string: had one of them written to
  // it, "kept" would be gone.
  EXPECT_EQ(value == "kept", 1);

  // Holds what a JSON text must escape (quote, backslash, newline) next to characters of three and
  // four UTF-8 bytes. The last one lies beyond U+FFFF and takes two units in UTF-16, so a
  // conversion that works unit by unit would show here.
  ZYNUnicodeString written("a \"quoted\" \\ value\nwith \xE2\x82\xAC and \xF0\x9F\x99\x82");
  EXPECT_EQ(settings->WriteAttr("Text", &written), 1);
  EXPECT_EQ(preferences->WritePreference("Text", &written), 1);
  EXPECT_EQ(settings->ReadAttr("Text", &value), 1);
  EXPECT_EQ(value == written, 1);
  ZYNUnicodeString preference;
  EXPECT_EQ(preferences->ReadPreference("Text", &preference), 1);
  EXPECT_EQ(preference == written, 1);

  ZYNUnicodeString empty("");
  // The attribute now exists with an empty text, so the read gives 1 and empties the string. A
  // missing attribute would have left the old text standing.
  EXPECT_EQ(settings->WriteAttr("Text", &empty), 1);  // an empty text is a value like any other
  EXPECT_EQ(settings->ReadAttr("Text", &value), 1);
  EXPECT_EQ(value.GetLengthInChar(), 0);
}

// The journal shows each result: a failed read says why by its value.
TEST_F(RepositoryTest, FailedReadsTellWhyByTheirNegativeValue) {
  ZYNSysSettingRepository* settings = Settings("A");
  const unsigned int numbers[] = {1};
  ASSERT_EQ(settings->WriteAttr("Numbers", numbers, 1), 1);
  ZYNUnicodeString text("t");
  ASSERT_EQ(settings->WriteAttr("Text", &text), 1);
  ZYNUnicodeString value;
  unsigned int read[1] = {};
  struct Row {
    const char* label;
    std::function<int()> call;
    int result;
  };
  // The calls are stored and run later, in the loop, and they capture by reference, so the
  // repository and both buffers must outlive the table. The values are exact here: -1 for a
  // missing attribute, -2 for one of the other kind, -3 for a null or empty name. The other tests
  // rely only on the sign.
  const Row rows[] = {
      {"missing text", [&] { return settings->ReadAttr("Missing", &value); }, -1},
      {"missing numbers", [&] { return settings->ReadAttr("Missing", read, 1); }, -1},
      {"numbers read as a text", [&] { return settings->ReadAttr("Numbers", &value); }, -2},
      {"a text read as numbers", [&] { return settings->ReadAttr("Text", read, 1); }, -2},
      {"no name", [&] { return settings->ReadAttr(nullptr, &value); }, -3},
      {"empty name", [&] { return settings->ReadAttr("", read, 1); }, -3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(row.call(), row.result);
  }
}

TEST_F(RepositoryTest, WritesRefuseBadArguments) {
  ZYNSysSettingRepository* settings = Settings("A");
  ZYNSysPreferenceRepository* preferences =
      ZYNSysPreferenceRepository::GetPreferenceRepository("A");
  ZYNUnicodeString value("v");
  const unsigned int numbers[] = {1};
  EXPECT_LT(settings->WriteAttr(nullptr, &value), 0);
  EXPECT_LT(settings->WriteAttr("", &value), 0);
  EXPECT_LT(settings->WriteAttr("\xFF", &value), 0);  // a name the file cannot hold
  EXPECT_LT(settings->WriteAttr("A", static_cast<ZYNUnicodeString*>(nullptr)), 0);
  // A negative count is refused even though the pointer is good, and on the next line a null
  // pointer is refused because the count says there is a number to fetch.
  EXPECT_LT(settings->WriteAttr("A", numbers, -1), 0);
  EXPECT_LT(settings->WriteAttr("A", nullptr, 1), 0);
  EXPECT_LT(preferences->WritePreference(nullptr, &value), 0);
  EXPECT_LT(preferences->WritePreference("A", nullptr), 0);
  // Saving after all the refused calls shows that none of them left an attribute behind, not even
  // an empty one under the name "A".
  ASSERT_EQ(settings->SaveRepository(), S_OK);
  EXPECT_EQ(ReadBytes(SettingsDir() / "settings" / "A.json"), "{}\n");
}

TEST_F(RepositoryTest, ArrayReadFillsAtMostTheCountAndKeepsTheRest) {
  ZYNSysSettingRepository* settings = Settings("A");
  // 4294967295 is 2^32 - 1, the largest number an element can hold. The 0 beside it makes sure
  // that a zero counts as a number and does not end the array.
  const unsigned int stored[] = {0, 7, 4294967295U};
  ASSERT_EQ(settings->WriteAttr("Three", stored, 3), 1);
  ASSERT_EQ(settings->WriteAttr("None", stored, 0), 1);
  ASSERT_EQ(settings->WriteAttr("Nowhere", nullptr, 0), 1);  // no numbers need no room
  ZYNUnicodeString text("t");
  ASSERT_EQ(settings->WriteAttr("Text", &text), 1);

  struct Row {
    const char* attribute;
    int count;
    int result;  // 1, or -1 for any negative value
    std::array<unsigned int, 5> expected;
  };
  constexpr unsigned int k = 99;  // what the caller put there
  // The result is 1 whether the stored array is shorter or longer than the room given, so it does
  // not say how many numbers came. "Three" read with count 2 gives 0 and 7 and leaves the rest at
  // 99, and with count 5 it gives three numbers and leaves the last two. A count of 0 is refused
  // on reading, although an array of 0 numbers may be written.
  for (const Row& row :
       {Row{"Three", 3, 1, {0, 7, 4294967295U, k, k}}, Row{"Three", 2, 1, {0, 7, k, k, k}},
        Row{"Three", 5, 1, {0, 7, 4294967295U, k, k}}, Row{"None", 3, 1, {k, k, k, k, k}},
        Row{"Nowhere", 3, 1, {k, k, k, k, k}}, Row{"Missing", 3, -1, {k, k, k, k, k}},
        Row{"Text", 3, -1, {k, k, k, k, k}}, Row{"Three", 0, -1, {k, k, k, k, k}}}) {
    SCOPED_TRACE(std::string(row.attribute) + " count " + std::to_string(row.count));
    // Longer than any count in the table, so that a write past the count lands inside the array
    // and shows up in the comparison.
    std::array<unsigned int, 5> values = {k, k, k, k, k};
    const int result = settings->ReadAttr(row.attribute, values.data(), row.count);
    // Folds the negative results into -1. Which negative value belongs to which failure is the
    // matter of another test.
    EXPECT_EQ(result < 0 ? -1 : result, row.result);
    EXPECT_EQ(values, row.expected);
  }
}

TEST_F(RepositoryTest, WritesLiveInMemoryUntilSavedAndSurviveAReset) {
  ZYNUnicodeString value("first");
  ASSERT_EQ(Settings("A")->WriteAttr("Lost", &value), 1);
  // A restart without a save: the repository is built anew from its file, and as there is none,
  // the attribute is gone.
  RestartHost();
  EXPECT_EQ(ReadText(Settings("A"), "Lost"), "<untouched>");

  ZYNUnicodeString text("caf\xC3\xA9 \"x\"\t\\");
  const unsigned int numbers[] = {0, 4294967295U};
  ASSERT_EQ(Settings("A")->WriteAttr("Text", &text), 1);
  ASSERT_EQ(Settings("A")->WriteAttr("Numbers", numbers, 2), 1);
  ASSERT_EQ(Settings("A")->SaveRepository(), S_OK);
  RestartHost();
  EXPECT_EQ(ReadText(Settings("A"), "Text"), "caf\xC3\xA9 \"x\"\t\\");
  // Starts with ones so that the 0 read back is known to come from the file and not from the
  // initial value.
  unsigned int read[2] = {1, 1};
  EXPECT_EQ(Settings("A")->ReadAttr("Numbers", read, 2), 1);
  EXPECT_EQ(read[0], 0U);
  EXPECT_EQ(read[1], 4294967295U);
}

TEST_F(RepositoryTest, FileWrittenByHandIsReadInItsOrder) {
  // Starts with a UTF-8 byte order mark and has irregular spacing, an escaped character and a name
  // given twice, none of which SaveRepository writes itself.
  WriteBytes(SettingsDir() / "settings" / "Hand.json",
             "\xEF\xBB\xBF{ \"z\": \"last\", \"a\": [1, 2],\n\"esc\": \"\\u00e9\\n\", \"n\": [3], "
             "\"z\": \"again\" }");
  ZYNSysSettingRepository* repository = Settings("Hand");
  ASSERT_NE(repository, nullptr);
  EXPECT_EQ(ReadText(repository, "z"), "again");  // a repeated member: the last one counts
  EXPECT_EQ(ReadText(repository, "esc"), "\xC3\xA9\n");
  unsigned int numbers[2] = {};
  EXPECT_EQ(repository->ReadAttr("a", numbers, 2), 1);
  EXPECT_EQ(numbers[1], 2U);
  // The array before it in the file holds two numbers. Room for two and a 9 in the second place
  // would reveal a read that runs on into numbers that are not its own.
  unsigned int later[2] = {0, 9};  // each array holds its own numbers only
  EXPECT_EQ(repository->ReadAttr("n", later, 2), 1);
  EXPECT_THAT(later, testing::ElementsAre(3U, 9U));
  ZYNUnicodeString value("new");
  ASSERT_EQ(repository->WriteAttr("b", &value), 1);
  ASSERT_EQ(repository->SaveRepository(), S_OK);
  EXPECT_EQ(
      ReadBytes(SettingsDir() / "settings" / "Hand.json"),
      "{\n  \"z\": \"again\",\n  \"a\": [1,2],\n  \"esc\": \"\xC3\xA9\\n\",\n  \"n\": [3],\n  "
      "\"b\": \"new\"\n}\n");
}

// Files without a byte order mark are read by the fast path: in the file's
// own bytes when they hold no backslash, else from a copy (escapes, a name
// given twice). Each attribute reads back the same after the load, after a
// save (now a place in the saved bytes, or copied aside when escaped), after
// a rewrite, and from the saved file on a fresh host.
TEST_F(RepositoryTest, AttributesReadTheSameAfterLoadSaveAndRewrite) {
  struct Row {
    const char* label;
    std::string bytes;
    const char* repeated;  // a name given twice: the later text counts
    const char* repeatedText;
    const char* other;
    const char* otherText;
    std::string saved;
  };
  const Row rows[] = {
      {"plain", R"({"z": "1", "n": [7, 8], "a": "x y", "z": "2"})", "z", "2", "a", "x y",
       "{\n  \"z\": \"2\",\n  \"n\": [7,8],\n  \"a\": \"x y\",\n  \"added\": \"new\"\n}\n"},
      // "ab\"": the escaped quote stands where a plain text's closing one would.
      {"escaped", R"({"z\u0041": "caf\u00e9", "n": [7, 8], "q": "ab\"", "zA": "3"})", "zA", "3",
       "q", "ab\"",
       "{\n  \"zA\": \"3\",\n  \"n\": [7,8],\n  \"q\": \"ab\\\"\",\n  \"added\": \"new\"\n}\n"},
  };
  const fs::path file = SettingsDir() / "settings" / "Fast.json";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    WriteBytes(file, row.bytes);
    // Both rows use the same file name, so the repository of the row before must be dropped or the
    // lookup would return it without reading the new bytes.
    RestartHost();
    // Takes the second text as a parameter because the test changes it halfway. An ASSERT inside
    // leaves only this lambda and not the test, and needs it to return nothing.
    const auto expectAll = [&](ZYNSysSettingRepository* repository, const char* otherText) {
      ASSERT_NE(repository, nullptr);
      EXPECT_EQ(ReadText(repository, row.repeated), row.repeatedText);
      EXPECT_EQ(ReadText(repository, row.other), otherText);
      // One place more than the file has numbers: the 9 must survive, which shows that the array
      // still ends where it should.
      unsigned int numbers[3] = {0, 0, 9};
      EXPECT_EQ(repository->ReadAttr("n", numbers, 3), 1);
      EXPECT_THAT(numbers, testing::ElementsAre(7U, 8U, 9U));
    };
    ZYNSysSettingRepository* repository = Settings("Fast");
    expectAll(repository, row.otherText);
    ZYNUnicodeString value("new");
    ASSERT_EQ(repository->WriteAttr("added", &value), 1);
    ASSERT_EQ(repository->SaveRepository(), S_OK);
    EXPECT_EQ(ReadBytes(file), row.saved);
    // The same pointer is used on purpose. After a save the repository may keep its texts in other
    // memory than before, and the reads must not notice.
    expectAll(repository, row.otherText);
    EXPECT_EQ(ReadText(repository, "added"), "new");

    value = "again";
    // Replaces a text that has been both loaded and saved. The first round of checks sees the new
    // one in memory only, the second one after a save and a restart.
    ASSERT_EQ(repository->WriteAttr(row.other, &value), 1);
    expectAll(repository, "again");
    ASSERT_EQ(repository->SaveRepository(), S_OK);
    RestartHost();
    expectAll(Settings("Fast"), "again");
    EXPECT_EQ(ReadText(Settings("Fast"), "added"), "new");
  }
}

TEST_F(RepositoryTest, NameRepeatedEarlyInTheFileLeavesTheLaterNamesInTheirPlaces) {
  // Read by the fast path, and by the first library (a byte order mark).
  for (const std::string& start : {std::string(), std::string("\xEF\xBB\xBF")}) {
    SCOPED_TRACE(start.empty() ? "plain" : "byte order mark");
    // The repeat comes right at the start, so that every other name stands behind it. If dropping
    // the second "z" shifted the entries, "a", "b" or "n" would give a neighbour's value.
    WriteBytes(SettingsDir() / "settings" / "Twice.json",
               start + R"({"z": "1", "z": "2", "a": "x", "m": [1], "n": [2], "b": "y"})");
    RestartHost();
    ZYNSysSettingRepository* repository = Settings("Twice");
    ASSERT_NE(repository, nullptr);
    EXPECT_EQ(ReadText(repository, "b"), "y");
    EXPECT_EQ(ReadText(repository, "a"), "x");
    EXPECT_EQ(ReadText(repository, "z"), "2");
    // "m" comes just before "n" and holds a 1. Reading 2 and keeping the 9 shows that "n" has
    // neither its neighbour's numbers nor a wrong length.
    unsigned int numbers[2] = {0, 9};  // each array holds its own numbers only
    EXPECT_EQ(repository->ReadAttr("n", numbers, 2), 1);
    EXPECT_THAT(numbers, testing::ElementsAre(2U, 9U));
  }
}

// Thousands of attributes, read out of order: the index finds each, whether
// its name lies in the file's bytes or had to be unescaped, misses names it
// lacks that share a length with those it holds, and keeps finding them once
// a save moved every name into the saved bytes and writes made it grow.
TEST_F(RepositoryTest, LargeTableFindsEveryNameInAnyOrderAcrossSavesAndGrowth) {
  constexpr int kInFile = 3000;
  constexpr int kInAll = 5000;
  // Writes i from the last digit to the first into a text of fixed length, so 42 gives "k0042".
  // Four digits are enough for numbers below 10000; larger ones would lose their front digits and
  // collide.
  const auto name = [](int i) {
    std::string text = "k0000";
    for (int at = 4, rest = i; at > 0; --at, rest /= 10)
      text[at] = static_cast<char>('0' + rest % 10);
    return text;
  };
  // The one exception is k0001, which the file repeats at its end with the text "later". Every
  // other name has its own text, so a mix-up of two entries cannot pass unnoticed.
  const auto text = [&](int i) { return i == 1 ? std::string("later") : "v" + name(i); };
  std::string bytes = "{";
  for (int i = 0; i < kInFile; ++i) {
    // Every fifth name is escaped, so that it is unescaped into the arena.
    const std::string written = i % 5 == 0 ? "\\u006b" + name(i).substr(1) : name(i);
    // Each entry ends in a comma, and this relies on the repeated k0001 after the loop to close
    // the list. The file therefore has 3001 members for 3000 names.
    bytes += "\"" + written + "\": \"v" + name(i) + "\",\n";
  }
  bytes += R"("k0001": "later"})";
  WriteBytes(SettingsDir() / "settings" / "Large.json", bytes);
  RestartHost();
  ZYNSysSettingRepository* repository = Settings("Large");
  ASSERT_NE(repository, nullptr);
  // Captures by reference, so it follows the variable when the repository is looked up again after
  // the last restart.
  const auto expectAll = [&](int count) {
    // 7 and the counts share no factor: every name once, far from its neighbours.
    for (int step = 0; step < count; ++step) {
      // With a count of 3000 the order runs 0, 7, 14 and so on, and after 2996 it goes on with 3.
      // The product is taken in long long before the remainder.
      const int i = static_cast<int>((static_cast<long long>(step) * 7) % count);
      // An ASSERT, so that a broken index ends the pass at its first miss and does not report
      // thousands of them.
      ASSERT_EQ(ReadText(repository, name(i).c_str()), text(i)) << name(i);
    }
    // "j0001" and "K0001" differ from a stored name in the first character only, "k9999" lies
    // beyond the numbers in use, and "k000" is the beginning of many names but equal to none.
    for (const char* absent : {"j0001", "k9999", "K0001", "k000"}) {
      EXPECT_EQ(ReadText(repository, absent), "<untouched>") << absent;
    }
  };
  expectAll(kInFile);
  ASSERT_EQ(repository->SaveRepository(), S_OK);
  expectAll(kInFile);
  // Adds 2000 names straight after a save, so the growth has to carry over entries that now point
  // into the saved bytes.
  for (int i = kInFile; i < kInAll; ++i) {
    ZYNUnicodeString value(text(i).c_str());
    ASSERT_EQ(repository->WriteAttr(name(i).c_str(), &value), 1);
  }
  expectAll(kInAll);
  ASSERT_EQ(repository->SaveRepository(), S_OK);
  // The last round reads a file that holds loaded and added names alike, all in the form the save
  // gave them.
  RestartHost();
  repository = Settings("Large");
  expectAll(kInAll);
}

TEST_F(RepositoryTest, LargeTableGivesItsMemoryBackWhenTheStoreIsReset) {
  // Enough attributes for the table's entries and index to be mapped apart.
  constexpr int kAttributes = 400000;
  std::string bytes = "{";
  // The names are the plain numbers with an empty text each, which keeps the bytes few in relation
  // to the entries. The comma after the last one is made good by the "last" entry.
  for (int i = 0; i < kAttributes; ++i) bytes += "\"" + std::to_string(i) + "\":\"\",";
  bytes += R"("last": "x"})";
  WriteBytes(SettingsDir() / "settings" / "Huge.json", bytes);
  // Taken before the lookup, as the base that both later readings are compared with.
  const std::size_t before = zynhost::os::TableMemoryMappedApart();
  ZYNSysSettingRepository* repository = Settings("Huge");
  ASSERT_NE(repository, nullptr);
  EXPECT_EQ(ReadText(repository, "last"), "x");
  // If the figure has not risen although the file is loaded, there is nothing whose return could
  // be seen, and an equal figure after the restart would prove nothing. The test is then skipped
  // and not passed.
  if (zynhost::os::TableMemoryMappedApart() == before) {
    GTEST_SKIP() << "this system maps no table memory apart";
  }
  RestartHost();
  // Compared with the first reading and not with 0, as memory mapped before this test is no
  // concern of it.
  EXPECT_EQ(zynhost::os::TableMemoryMappedApart(), before);
}

TEST_F(RepositoryTest, ControlSideReadsAFileAsALookupWould) {
  using Attribute = std::pair<std::string, std::variant<std::string, std::vector<std::uint32_t>>>;
  const fs::path file = SettingsDir() / "settings" / "Listed.json";
  // Has a repeated name, the largest number and an empty array in one file, so that the list below
  // shows how each of them comes out.
  WriteBytes(file, R"({"z": "1", "n": [7, 4294967295], "e": [], "a": "x", "z": "2"})");
  const control::StoredRepository stored = control::ReadRepositoryFile(file.string());
  EXPECT_EQ(stored.refused, "");
  // The attributes come in the file's order, with "z" once, in its first place and with its last
  // text. The variant keeps the kinds apart: "e" is an array without numbers and not an empty
  // text.
  EXPECT_THAT(stored.attributes,
              testing::ElementsAre(
                  Attribute{"z", "2"}, Attribute{"n", std::vector<std::uint32_t>{7, 4294967295U}},
                  Attribute{"e", std::vector<std::uint32_t>{}}, Attribute{"a", "x"}));

  WriteBytes(file, R"({"z": true})");
  testing::internal::CaptureStderr();
  const control::StoredRepository refused = control::ReadRepositoryFile(file.string());
  const std::string report = testing::internal::GetCapturedStderr();
  // The value begins at the seventh byte of {"z": true}. The reason starts with that place, and
  // the same words are part of the line on stderr.
  EXPECT_THAT(refused.refused, testing::StartsWith("line 1, column 7: "));
  EXPECT_THAT(refused.attributes, testing::IsEmpty());
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
  EXPECT_THAT(report, testing::HasSubstr(refused.refused));
  EXPECT_THAT(report, testing::HasSubstr(file.string()));

  fs::remove(file);
  testing::internal::CaptureStderr();
  const control::StoredRepository gone = control::ReadRepositoryFile(file.string());
  // A file that is not there is told to the caller alone and prints nothing, unlike one whose
  // contents are refused.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(gone.refused, "it cannot be read: the file has gone");
  EXPECT_THAT(gone.attributes, testing::IsEmpty());

  // The size limit is the environment's, read anew after a reset even when
  // no lookup came first.
  WriteBytes(file, R"({"a": "0123456789"})");
  SetEnv("ZYNHOST_MAX_REPOSITORY_BYTES", "10");
  // The limit is kept once read, so the new one takes effect only after a restart. The file has 19
  // bytes, well over the 10 allowed.
  RestartHost();
  testing::internal::CaptureStderr();
  const control::StoredRepository large = control::ReadRepositoryFile(file.string());
  testing::internal::GetCapturedStderr();
  // Unset before the check, as the environment outlives the test.
  SetEnv("ZYNHOST_MAX_REPOSITORY_BYTES", nullptr);
  EXPECT_EQ(large.refused, "it is larger than the limit of 10 bytes");
}

// --- Refused files --------------------------------------------------------------

struct RefusedRow {
  const char* label;
  // A std::string and not a C string, because one row has a NUL byte inside its text. That row
  // gives the length, 11, so that the bytes after the NUL are not cut off.
  std::string bytes;
  int line;
  int column;
  const char* what;  // a piece of the reason
};

// Test names and failure messages show the row by its name.
void PrintTo(const RefusedRow& row, std::ostream* out) { *out << row.label; }

// Joins the fixture of the other tests with the table of rows, so that each row runs as a test of
// its own with the same set-up.
class RefusedFileTest : public RepositoryTest, public testing::WithParamInterface<RefusedRow> {};

TEST_P(RefusedFileTest, LookupGivesNullReportsOneLineAndLeavesTheFile) {
  const RefusedRow& row = GetParam();
  const fs::path file = SettingsDir() / "settings" / "Bad.json";
  WriteBytes(file, row.bytes);
  testing::internal::CaptureStderr();
  ZYNSysSettingRepository* repository = Settings("Bad");
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_EQ(repository, nullptr);
  // Exactly one newline means exactly one line, so a message printed twice or split over two lines
  // fails as well.
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
  EXPECT_THAT(report, testing::HasSubstr(file.string()));
  // The place, then what is wrong there after one blank.
  const std::string place =
      "line " + std::to_string(row.line) + ", column " + std::to_string(row.column) + ": ";
  const std::size_t placed = report.find(place);
  // Has to be an ASSERT: with the place not found, the index in the next line would be
  // meaningless. It also proves that the report is not empty, which the end() - 1 further down
  // needs.
  ASSERT_NE(placed, std::string::npos) << report;
  EXPECT_NE(report[placed + place.size()], ' ') << report;
  EXPECT_THAT(report, testing::HasSubstr(row.what));
  // The file's bytes are quoted escaped: the line is printable text (the
  // paths here are ASCII).
  EXPECT_EQ(std::count_if(report.begin(), report.end() - 1,
                          [](char c) {
                            // The cast gives the byte's value from 0 to 255 whether or not char is
                            // signed. The newline that ends the report is left out of the range,
                            // since it would count as unprintable itself.
                            const auto byte = static_cast<unsigned char>(c);
                            return byte < 0x20 || byte >= 0x7F;
                          }),
            0)
      << report;
  EXPECT_EQ(ReadBytes(file), row.bytes);
  // The automation side cannot write into it either, and nothing else appears.
  ZYNIASettingRepository* automation = nullptr;
  // Here the call succeeds although the file is refused: the automation object is handed out all
  // the same, and the refusal shows only when an attribute is set.
  ASSERT_EQ(ZYNSysInstantiateSettingRepository("Bad", &automation), S_OK);
  BSTR name = nullptr;
  ZYNUnicodeString("Attr").ConvertToBSTR(&name);
  VARIANT value;
  ZYNScriptSystemCalls::VariantInit(&value);
  // vt says which member of the VARIANT is in use, so it has to be set together with lVal.
  value.vt = VT_I4;
  value.lVal = 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(automation->SetAttrVariant(name, value), E_FAIL);
  // Called to end the capture. The text itself is not checked here.
  testing::internal::GetCapturedStderr();
  // The BSTR and the automation object were both handed to this test, which gives them back: the
  // first with ZYNFreeString, the second with Release.
  ZYNFreeString(name);
  automation->Release();
  EXPECT_EQ(ReadBytes(file), row.bytes);
  // The bad file is the only one in the folder, so the failed write left no lock file and no
  // temporary file behind.
  EXPECT_THAT(FilesUnder(SettingsDir()),
              testing::ElementsAre(fs::path("settings/Bad.json").string()));
}

// The places can be checked by counting. In "BadLiteral" the word tru starts at column 8, and
// column 11 is where it breaks off, so a syntax error is placed where the reading stopped. In
// "BooleanValue" the literal is sound, so column 7 is where it starts. In "ControlInLongText" 7
// bytes and 40 letters come first, which makes 48. "Truncated" has 9 bytes and is placed at 10,
// just past its end.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFileTest,
    testing::Values(
        RefusedRow{"Empty", "", 1, 1, "unexpected end of input"},
        RefusedRow{"BadLiteral", "{\n  \"a\": tru\n}", 2, 11, "invalid literal"},
        RefusedRow{"Truncated", "{\"a\": \"x\"", 1, 10, "unexpected end of input"},
        RefusedRow{"TrailingText", "{}\nmore", 2, 1, "expected end of input"},
        RefusedRow{"Comment", "{} // note", 1, 4, "invalid literal"},
        RefusedRow{"NotUtf8", "{\"a\": \"|\xFF\"}", 1, 9, "last read: '\"|\\xFF'"},
        RefusedRow{"BackslashBeforeControl", "{\"a\": \"\\\x01\"}", 1, 9,
                   "last read: '\"\\\\<U+0001>'"},
        // Every control character, however far into a long text.
        RefusedRow{"ControlInLongText", "{\"a\": \"" + std::string(40, 'x') + "\x1C\"}", 1, 48,
                   "control character U+001C"},
        // A NUL byte, which ends no text here.
        RefusedRow{"NulInText", std::string("{\"a\": \"x\0\"}", 11), 1, 9,
                   "control character U+0000"},
        RefusedRow{"TopLevelArray", "  [1, 2]", 1, 3, "not a JSON object"},
        RefusedRow{"TopLevelText", "\"text\"", 1, 1, "not a JSON object"},
        RefusedRow{"NumberValue", "{\n  \"a\": \"x\",\n  \"b\": 5\n}", 3, 8,
                   "attribute \"b\" holds a number"},
        RefusedRow{"NullValue", "{\"a\": null}", 1, 7, "attribute \"a\" holds null"},
        RefusedRow{"BooleanValue", "{\"a\": true}", 1, 7, "holds true"},
        // Escaped texts before it: the fast first reading leaves the bytes as they were.
        RefusedRow{"BooleanAfterEscapes", R"({"\u0061": "\u0078", "b": true})", 1, 27,
                   "attribute \"b\" holds true"},
        RefusedRow{"ObjectValue", "{\"a\": {}}", 1, 7, "holds an object"},
        RefusedRow{"NegativeElement", "{\"c\": [1, -2]}", 1, 11, "holds -2 in its array"},
        RefusedRow{"FarNegativeElement", "{\"c\": [1, -3000000000]}", 1, 11,
                   "holds -3000000000 in its array"},
        RefusedRow{"TooLargeElement", "{\"c\": [4294967296]}", 1, 8, "holds 4294967296"},
        RefusedRow{"FractionElement", "{\"c\": [1.5]}", 1, 8, "holds 1.5"},
        RefusedRow{"TextElement", "{\"c\": [1, \"2\"]}", 1, 11, "holds a text in its array"},
        RefusedRow{"NestedArray", "{\"c\": [[1]]}", 1, 8, "holds an array in its array"},
        RefusedRow{"NestedEmptyArray", "{\"c\": [[]]}", 1, 8, "holds an array in its array"}),
    RowName());

TEST_F(RepositoryTest, RefusalNamesTheAttributeInItsOwnCharacters) {
  const fs::path file = SettingsDir() / "settings" / "Bad.json";
  // Valid UTF-8 in a name is printed as it is, unlike the byte \xFF in the table above, which is
  // quoted in escaped form.
  for (const auto& [bytes, what] :
       {std::pair<std::string, std::string>{"{\"caf\xC3\xA9\": true}",
                                            "attribute \"caf\xC3\xA9\" holds true"},
        std::pair<std::string, std::string>{"{\"\xE2\x82\xAC\": [1, -2]}",
                                            "attribute \"\xE2\x82\xAC\" holds -2 in its array"}}) {
    SCOPED_TRACE(what);
    // Both rows use the same name with no restart between them. A refused file leaves no
    // repository behind, so the second lookup reads the new bytes and gives the new reason.
    WriteBytes(file, bytes);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Settings("Bad"), nullptr);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr(what));
  }
}

TEST_F(RepositoryTest, RefusedPreferenceFileIsReportedToo) {
  const fs::path file = SettingsDir() / "preferences" / "Bad.json";
  WriteBytes(file, "{\"a\": 1}");
  testing::internal::CaptureStderr();
  EXPECT_EQ(ZYNSysPreferenceRepository::GetPreferenceRepository("Bad"), nullptr);
  EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr(file.string()));
  EXPECT_NE(Settings("Bad"), nullptr);  // the settings repository of that name has no file
}

// --- What is not a regular file, and files over the size limit -----------------

// The one line of a refused file: its path and `what`.
void ExpectOneRefusalLine(const std::string& report, const fs::path& file, const char* what) {
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
  EXPECT_THAT(report, testing::HasSubstr("zynhost: refused repository file " + file.string()));
  EXPECT_THAT(report, testing::HasSubstr(what));
}

TEST_F(RepositoryTest, OnlyARegularFileIsRead) {
  const fs::path folder = SettingsDir() / "settings";
  // The rows make their entries directly in this folder, which otherwise would come into being
  // only with a first save.
  fs::create_directories(folder);
  struct Row {
    const char* name;
    std::function<bool(const fs::path&)> make;  // false: the system cannot make it
  };
  // Each function makes the entry at the very path a lookup would use. The forms with an
  // error_code do not throw, so a system that does not allow links makes the function return false
  // and the row is skipped.
  const Row rows[] = {
    {"Folder", [](const fs::path& file) { return fs::create_directory(file); }},
#if !defined(_WIN32)
    {"Fifo", [](const fs::path& file) { return ::mkfifo(file.c_str(), 0600) == 0; }},
    {"LinkToDevZero",
     [](const fs::path& file) {
       std::error_code error;
       // /dev/zero can be read without end, so the lookup has to recognise by the kind of file,
       // not by its contents, that there is nothing to load.
       fs::create_symlink("/dev/zero", file, error);
       return !error;
     }},
#endif
    {"DanglingLink",
     [](const fs::path& file) {
       std::error_code error;
       // The target does not exist, yet the name is taken. This must be refused and not treated
       // like a missing file, for which a lookup would give a new, empty repository.
       fs::create_symlink("nowhere.json", file, error);
       return !error;
     }},
    {"LinkToAFolder",
     [](const fs::path& file) {
       std::error_code error;
       // The target has no ".json" at its end, so it cannot be mistaken for a repository itself.
       // The link names it relative to its own folder.
       fs::create_directory(file.parent_path() / "a-folder", error);
       fs::create_directory_symlink("a-folder", file, error);
       return !error;
     }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path file = folder / (std::string(row.name) + ".json");
    if (!row.make(file)) {
      std::printf("cannot make %s here: row skipped\n", row.name);
      continue;
    }
    // A lookup that blocks (a FIFO opened for reading waits for a writer) is
    // let go by opening the other end, after a generous wait.
    testing::internal::CaptureStderr();
    // launch::async is needed to get a real thread. A deferred call would run only inside get(),
    // and the wait below would say nothing about blocking. The row is captured by reference, which
    // is sound because get() is called before the loop moves on.
    auto lookup = std::async(std::launch::async, [&] { return Settings(row.name); });
    if (lookup.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << "the lookup blocks";
#if !defined(_WIN32)
      // With O_NONBLOCK this open does not wait itself: it succeeds if a reader is there and fails
      // at once if not. Opening and closing it lets the blocked reader go on and find the end of
      // the file, so that get() returns.
      const int writer = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
#endif
    }
    ZYNSysSettingRepository* repository = lookup.get();
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(repository, nullptr);
    ExpectOneRefusalLine(report, file, "not a regular file");
    std::error_code error;
    // symlink_status looks at the link and not at its target. Plain exists(file) would follow the
    // dangling link and say false although the link is still there.
    EXPECT_TRUE(fs::exists(fs::symlink_status(file, error)));  // left as it was
  }
}

TEST_F(RepositoryTest, FileOverTheSizeLimitIsRefusedUnread) {
  const fs::path file = SettingsDir() / "settings" / "Big.json";
  const std::string fits = R"({"a": "0123456789012345678901234567890123456789012345678"})";
  // Ties the text to the limit set below: 9 bytes of JSON around 49 characters. If somebody edits
  // the text, this fails first.
  ASSERT_EQ(fits.size(), 58U);
  SetEnv("ZYNHOST_MAX_REPOSITORY_BYTES", "58");
  RestartHost();
  WriteBytes(file, fits);
  // A file of exactly 58 bytes is still read, so the limit itself is allowed.
  EXPECT_EQ(ReadText(Settings("Big"), "a"), "0123456789012345678901234567890123456789012345678");

  RestartHost();
  // A blank after the closing brace is valid JSON, so the 59th byte can be refused for the size
  // alone.
  WriteBytes(file, fits + " ");
  testing::internal::CaptureStderr();
  EXPECT_EQ(Settings("Big"), nullptr);
  ExpectOneRefusalLine(testing::internal::GetCapturedStderr(), file,
                       "larger than the limit of 58 bytes");
  EXPECT_EQ(ReadBytes(file), fits + " ");

  // A file that grew past the limit behind the process's back fails its save
  // and stays as it is.
  WriteBytes(SettingsDir() / "settings" / "Grown.json", "{}");
  ZYNSysSettingRepository* grown = Settings("Grown");
  ASSERT_NE(grown, nullptr);
  // The repository was loaded from "{}" and knows nothing of these 60 bytes. The save has to look
  // at the file again to notice them, and then must not replace them.
  WriteBytes(SettingsDir() / "settings" / "Grown.json", fits + "  ");
  ZYNUnicodeString value("v");
  ASSERT_EQ(grown->WriteAttr("b", &value), 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(grown->SaveRepository(), E_FAIL);
  ExpectOneRefusalLine(testing::internal::GetCapturedStderr(),
                       SettingsDir() / "settings" / "Grown.json", "larger than the limit");
  EXPECT_EQ(ReadBytes(SettingsDir() / "settings" / "Grown.json"), fits + "  ");

  // A limit that is not a number of bytes is the default one.
  SetEnv("ZYNHOST_MAX_REPOSITORY_BYTES", "lots");
  RestartHost();
  // "Big.json" still has its 59 bytes, so this lookup would fail if the earlier limit of 58 were
  // still in force or if "lots" were taken as 0.
  EXPECT_NE(Settings("Big"), nullptr);
  SetEnv("ZYNHOST_MAX_REPOSITORY_BYTES", nullptr);
}

// --- Journal and injected results ----------------------------------------------

TEST_F(RepositoryTest, OperationsJournalThemselves) {
  ZYNSysSettingRepository* settings = Settings("A");
  ZYNUnicodeString value("v");
  const unsigned int numbers[] = {3, 4};
  unsigned int read[2] = {};
  // Comes after the lookup and the creation of the string, so that the list below holds the five
  // operations and nothing from the set-up.
  control::ClearJournal();
  settings->WriteAttr("T", &value);
  settings->ReadAttr("T", &value);
  settings->WriteAttr("N", numbers, 2);
  settings->ReadAttr("N", read, 2);
  settings->SaveRepository();
  std::vector<std::pair<std::string, std::vector<std::string>>> entries;
  // Only the call and its arguments are copied out for the comparison, so the test does not depend
  // on what else an entry records.
  for (const control::JournalEntry& entry : control::Journal()) {
    entries.emplace_back(entry.call, entry.arguments);
  }
  using Entry = std::pair<std::string, std::vector<std::string>>;
  // The repository's name comes first in each entry, then the attribute. An array write lists its
  // numbers with blanks between them, while an array read shows only the count asked for. The save
  // was called without an argument and is listed with "null".
  EXPECT_THAT(entries, testing::ElementsAre(
                           Entry{"ZYNSysSettingRepository::WriteAttr", {"A", "T", "v"}},
                           Entry{"ZYNSysSettingRepository::ReadAttr", {"A", "T"}},
                           Entry{"ZYNSysSettingRepository::WriteAttr", {"A", "N", "3 4"}},
                           Entry{"ZYNSysSettingRepository::ReadAttr", {"A", "N", "2"}},
                           Entry{"ZYNSysSettingRepository::SaveRepository", {"A", "null"}}));
}

TEST_F(RepositoryTest, InjectedResultIsReturnedWithoutDoingTheWork) {
  ZYNSysSettingRepository* settings = Settings("A");
  ZYNSysPreferenceRepository* preferences =
      ZYNSysPreferenceRepository::GetPreferenceRepository("A");
  ZYNUnicodeString stored("stored");
  ASSERT_EQ(settings->WriteAttr("T", &stored), 1);
  ASSERT_EQ(preferences->WritePreference("T", &stored), 1);
  const unsigned int numbers[] = {5};
  ASSERT_EQ(settings->WriteAttr("N", numbers, 1), 1);

  struct Row {
    const char* operation;
    std::function<int()> call;
  };
  // The three buffers differ from what is stored ("other" against "stored", 0 and 6 against 5), so
  // work done in either direction in spite of the injected result would show in the checks after
  // the loop.
  ZYNUnicodeString value("other");
  unsigned int read[1] = {0};
  const unsigned int written[] = {6};
  // Both forms of ReadAttr go by one operation name, and so do both forms of WriteAttr: an
  // injected result meets whichever is called next.
  const Row rows[] = {
      {"ZYNSysSettingRepository::ReadAttr", [&] { return settings->ReadAttr("T", &value); }},
      {"ZYNSysSettingRepository::ReadAttr", [&] { return settings->ReadAttr("N", read, 1); }},
      {"ZYNSysSettingRepository::WriteAttr", [&] { return settings->WriteAttr("T", &value); }},
      {"ZYNSysSettingRepository::WriteAttr", [&] { return settings->WriteAttr("N", written, 1); }},
      {"ZYNSysSettingRepository::SaveRepository", [&] { return settings->SaveRepository(); }},
      {"ZYNSysPreferenceRepository::ReadPreference",
       [&] { return preferences->ReadPreference("T", &value); }},
      {"ZYNSysPreferenceRepository::WritePreference",
       [&] { return preferences->WritePreference("T", &value); }},
      {"ZYNSysPreferenceRepository::SaveRepository", [&] { return preferences->SaveRepository(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.operation);
    // 42 is a value that none of these calls gives by itself in these tests. The last argument
    // limits the fault to one call, so that it is used up by the row that planted it.
    control::InjectResult(row.operation, 42, 1);
    EXPECT_EQ(row.call(), 42);
  }
  // From here on no fault is left. The first two checks show that the reads filled nothing in, the
  // following ones that the writes changed nothing, and the empty folder that neither save made a
  // file.
  EXPECT_EQ(value == "other", 1);
  EXPECT_EQ(read[0], 0U);
  EXPECT_EQ(ReadText(settings, "T"), "stored");
  EXPECT_EQ(settings->ReadAttr("N", read, 1), 1);
  EXPECT_EQ(read[0], 5U);
  ZYNUnicodeString preference;
  EXPECT_EQ(preferences->ReadPreference("T", &preference), 1);
  EXPECT_EQ(preference == "stored", 1);
  EXPECT_THAT(FilesUnder(SettingsDir()), testing::IsEmpty());

  // For a lookup the injected 0 comes back as a null pointer. It holds for one call only, and the
  // next one returns the repository as before, the very same object.
  control::InjectResult("ZYNSysSettingRepository::GetRepository", 0, 1);
  EXPECT_EQ(Settings("A"), nullptr);
  EXPECT_EQ(Settings("A"), settings);
  control::InjectResult("ZYNSysPreferenceRepository::GetPreferenceRepository", 0, 1);
  EXPECT_EQ(ZYNSysPreferenceRepository::GetPreferenceRepository("A"), nullptr);
}

TEST_F(RepositoryTest, BadArgumentsAreRefusedBeforeAnInjectedResult) {
  ZYNSysSettingRepository* settings = Settings("A");
  ZYNSysPreferenceRepository* preferences =
      ZYNSysPreferenceRepository::GetPreferenceRepository("A");
  ZYNUnicodeString value("v");
  unsigned int numbers[1] = {0};
  struct Row {
    const char* label;
    const char* operation;
    std::function<int()> call;
    bool refused;  // else the call is sound and gets the injected result
  };
  constexpr const char* kReadAttr = "ZYNSysSettingRepository::ReadAttr";
  constexpr const char* kWriteAttr = "ZYNSysSettingRepository::WriteAttr";
  // The flag follows the arguments, not the outcome of the work: "N" is never stored here, yet
  // reading one number from it is a sound call and gets the injected result. Writing 0 numbers
  // from a null pointer is sound as well, since nothing has to be fetched.
  const Row rows[] = {
      {"text read, no name", kReadAttr, [&] { return settings->ReadAttr(nullptr, &value); }, true},
      {"text read, no string", kReadAttr,
       [&] { return settings->ReadAttr("T", static_cast<ZYNUnicodeString*>(nullptr)); }, true},
      {"array read, no name", kReadAttr, [&] { return settings->ReadAttr(nullptr, numbers, 1); },
       true},
      {"array read, no room", kReadAttr, [&] { return settings->ReadAttr("N", nullptr, 1); }, true},
      {"array read of 0", kReadAttr, [&] { return settings->ReadAttr("N", numbers, 0); }, true},
      {"array read of -1", kReadAttr, [&] { return settings->ReadAttr("N", numbers, -1); }, true},
      {"array read of 1", kReadAttr, [&] { return settings->ReadAttr("N", numbers, 1); }, false},
      {"text write, no name", kWriteAttr, [&] { return settings->WriteAttr(nullptr, &value); },
       true},
      {"text write, no string", kWriteAttr,
       [&] { return settings->WriteAttr("T", static_cast<ZYNUnicodeString*>(nullptr)); }, true},
      {"array write, no name", kWriteAttr, [&] { return settings->WriteAttr(nullptr, numbers, 1); },
       true},
      {"array write of -1", kWriteAttr, [&] { return settings->WriteAttr("N", numbers, -1); },
       true},
      {"array write of 1 from nowhere", kWriteAttr,
       [&] { return settings->WriteAttr("N", nullptr, 1); }, true},
      {"array write of 0 from nowhere", kWriteAttr,
       [&] { return settings->WriteAttr("N", nullptr, 0); }, false},
      {"preference read, no name", "ZYNSysPreferenceRepository::ReadPreference",
       [&] { return preferences->ReadPreference(nullptr, &value); }, true},
      {"preference write, no string", "ZYNSysPreferenceRepository::WritePreference",
       [&] { return preferences->WritePreference("T", nullptr); }, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    control::InjectResult(row.operation, 42, 1);
    if (row.refused) {
      EXPECT_LT(row.call(), 0);
      // The fault must still be unused, which shows that the arguments are checked before the
      // injected result is looked at.
      EXPECT_EQ(control::FaultsFired(row.operation), 0U);
    } else {
      EXPECT_EQ(row.call(), 42);
      EXPECT_EQ(control::FaultsFired(row.operation), 1U);
    }
    // A refused row leaves its fault waiting. Without this it would still be there when the next
    // row plants its own.
    control::ClearFaults();
  }
  EXPECT_EQ(value == "v", 1);
  EXPECT_THAT(FilesUnder(SettingsDir()), testing::IsEmpty());
}

// --- Threads --------------------------------------------------------------------

TEST_F(RepositoryTest, ThreadsLookUpReadWriteAndSaveTogether) {
  constexpr int kThreads = 8;
  constexpr int kAttributes = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop changes it while the threads already run.
    threads.emplace_back([t] {
      for (int i = 0; i < kAttributes; ++i) {
        // Thread and index together make the name, such as "3.17", so no two threads write the
        // same attribute and each value has one right answer at the end.
        const std::string name = std::to_string(t) + "." + std::to_string(i);
        ZYNUnicodeString value(name.c_str());
        // Looked up anew each time and not once per thread, so that the lookups, including the
        // first one that creates the repository, run against each other and against the writes.
        ZYNSysSettingRepository* repository = ZYNSysSettingRepository::GetRepository("Shared", 0);
        repository->WriteAttr(name.c_str(), &value);
        ZYNUnicodeString back;
        repository->ReadAttr(name.c_str(), &back);
        // True for i = 0, 50, 100 and 150: four saves a thread and 32 in all, which fall between
        // the writes of the other threads.
        if (i % 50 == 0) repository->SaveRepository();
      }
    });
  }
  // All threads must have ended before the final save, or it could miss writes. A std::thread
  // destroyed without a join would also end the program.
  for (std::thread& thread : threads) thread.join();
  // Needed for the attributes written after the threads' own last saves, which come at index 150.
  ASSERT_EQ(Settings("Shared")->SaveRepository(), S_OK);
  RestartHost();
  ZYNSysSettingRepository* reread = Settings("Shared");
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kAttributes; ++i) {
      const std::string name = std::to_string(t) + "." + std::to_string(i);
      // All 1600 attributes are checked in what the file gives back. Each holds its own name as
      // its text, so a lost, torn or swapped value is seen at once.
      ASSERT_EQ(ReadText(reread, name.c_str()), name);
    }
  }
}

}  // namespace
}  // namespace zyntest

// tests/reliability/bad_input_test.cpp - every exported operation with bad input, in one table.
//
// One table: each row calls one exported operation with a null pointer, an
// empty list or path, a name that names nothing (empty, over-long, with path
// separators, with control characters, beginning with '.'), or an unusual but
// valid text (non-ASCII, the list separator, control characters) where the
// operation takes any text. A row gives the operation's result as a number
// and says what it must be. Unless the row's input is valid, the host must be
// as it was: the same files in the settings folder with the same bytes, the
// same attribute hash, the same live objects with the same references, no
// environment lookup, callback registration or highlight provider more.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/control/control.h"
#include "host/frame/frame_scene.h"
#include "host/os/os.h"
#include "host/structure/structure_scene.h"
#include "platform/base_unknown_var.h"
#include "platform/frame.h"
#include "platform/path_element.h"
#include "platform/x_manager.h"
#include "platform/zyn_collections.h"
#include "public/imm_filter_async_service.h"
#include "public/imm_x_manager_adapter.h"
#include "public/immersive_vpdm_utilities.h"
#include "public/module_marker.h"
#include "public/plm_settings.h"
#include "public/qxr_nav_options.h"
#include "public/qxr_nav_utilities.h"
#include "tests/support/host_test.h"
#include "tests/support/text_lists.h"
#include "tests/support/vehicle_structure.h"

namespace zyntest {
namespace {

namespace fs = std::filesystem;
namespace control = zynhost::control;
namespace scene = zynhost::scene;

// At 300 bytes it is over the 255 that common file systems allow for one name.
const std::string kLong(300, 'n');  // longer than any file name may be
// Written as two literals because a hex escape takes every hex digit after it: with the b joined
// on, \x7fb would be read as one escape that does not fit a char.
const std::string kControl =
    "a\x01\x1f\x7f"
    "b";
// UTF-8 sequences of two, three and four bytes, 18 bytes in all. The four-byte one lies outside
// the basic plane, so it takes two units in UTF-16.
const std::string kNonAscii = "R\xC3\xA9glages \xE2\x82\xAC \xF0\x9F\x9A\x97";
// Used as a key as it stands. As a list value the same text would be refused, which is why the
// round-trip row swaps in another value.
const std::string kSeparators = "A|B";

// What a bad input may not change in the host.
struct HostState {
  // Anything that is not a regular file is entered with a trailing slash and no bytes, so a folder
  // left behind counts as a change too.
  std::map<std::string, std::string> files;  // path under the settings folder: bytes
  std::map<std::string, std::string> hash;
  // Serial and reference count of each live object, in the order LiveObjects gives them. The
  // comparison covers order as well as content.
  std::vector<std::pair<unsigned long long, int>> references;
  std::size_t bstrs = 0;
  std::size_t environmentLookups = 0;
  std::size_t callbacks = 0;
  int providers = 0;

  // Compares every member, so a field added here joins the check without further work, but it must
  // also be filled in StateOf or it will be equal on both sides whatever happens.
  bool operator==(const HostState& other) const = default;
};

// Takes a snapshot by walking the settings folder and then asking the control interface for its
// counters. The counts are totals so far and mean something only as a difference between two
// snapshots. The error-code form of the iterator is used so that a folder that does not exist
// gives an empty file list and no exception.
HostState StateOf(const fs::path& folder) {
  HostState state;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (!it->is_regular_file()) {
      state.files[fs::relative(it->path(), folder).generic_string() + "/"] = "";
      continue;
    }
    std::string bytes;
    zynhost::os::ReadFile(it->path(), &bytes);
    // The generic form writes forward slashes on every system. The map sorts by path, so the
    // unspecified order in which a directory is walked cannot make two equal states differ.
    state.files[fs::relative(it->path(), folder).generic_string()] = bytes;
  }
  state.hash = control::AttributeHash();
  for (const control::LiveObject& object : control::LiveObjects()) {
    state.references.emplace_back(object.serial, object.references);
  }
  state.bstrs = control::LiveBSTRCount();
  state.environmentLookups = control::JournalCount("ZYNGetEnv");
  state.callbacks = control::CallbackCount();
  state.providers = scene::HiliteProvidersCreated();
  return state;
}

// Text for the failure message only; the comparison does not use it. It gives file sizes and hash
// names, so when the before and after texts look alike, the difference lies in bytes of the same
// length, in hash values, or in serials and reference counts.
std::string Describe(const HostState& state) {
  std::string text;
  for (const auto& [path, bytes] : state.files)
    text += "file " + path + " (" + std::to_string(bytes.size()) + " bytes)\n";
  for (const auto& [name, value] : state.hash) text += "hash " + name + "\n";
  text += std::to_string(state.references.size()) + " live objects, " +
          std::to_string(state.bstrs) + " BSTRs, " + std::to_string(state.environmentLookups) +
          " lookups, " + std::to_string(state.callbacks) + " callbacks, " +
          std::to_string(state.providers) + " providers\n";
  return text;
}

struct Row {
  std::string name;
  // Returns a plain number so that statuses, counts and yes/no answers fit one table. Nothing runs
  // until the test calls it.
  std::function<long long()> call;
  // A status is widened from HRESULT here and in the call alike, so both sides must go through the
  // same conversion to compare equal.
  long long expected;
  bool validInput = false;  // a valid input may change the host
};

// It must differ from every expected value in the table, which are 0, 1, S_OK, E_FAIL and
// E_INVALIDARG. A row returning it then fails even when the operation's status was the right one.
constexpr long long kStale = 4242;  // what a row reports for an out-parameter it found changed

// A settings object's operations, each as a row, through an object made for
// `repository` (the null name when `null`) and deleted after the call.
void AddSettingsRows(std::vector<Row>& rows, const std::string& label,
                     const std::string& repository, bool null, unsigned char kind,
                     HRESULT expected) {
  using Operation = std::function<HRESULT(ZYNPLMSettings&)>;
  // The arguments are good in themselves: two or three filled keys, a one-element list, a plain
  // separator. A refusal can therefore come only from the repository name.
  const std::vector<std::pair<std::string, Operation>> operations = {
      {"Commit", [](ZYNPLMSettings& s) { return s.Commit(); }},
      {"GetSeparator",
       [](ZYNPLMSettings& s) {
         ZYNUnicodeString separator;
         return s.GetSeparator(separator);
       }},
      {"SetSeparator",
       [](ZYNPLMSettings& s) {
         ZYNUnicodeString separator(";");
         return s.SetSeparator(separator);
       }},
      {"list read",
       [](ZYNPLMSettings& s) {
         ZYNListValZYNString values;
         return s.GetAttrsList(NarrowList({"A", "B"}), values);
       }},
      {"list write",
       [](ZYNPLMSettings& s) {
         return s.SetAttrsList(NarrowList({"A", "B"}), NarrowList({"x"}));
       }},
      {"three-string read",
       [](ZYNPLMSettings& s) {
         ZYNListValZYNUnicodeString values;
         return s.GetAttrsList("A", "B", "C", values);
       }},
      {"three-string write",
       [](ZYNPLMSettings& s) { return s.SetAttrsList("A", "B", "C", UnicodeList({"x"})); }},
  };
  for (const auto& [operation, run] : operations) {
    // The closure keeps its own copies of the name and the operation, because the rows are called
    // long after this function's table and the caller's strings are gone.
    rows.push_back(Row{label + ": " + operation + (kind == 0 ? " (preference)" : ""),
                       [repository, null, kind, run = run] {
                         // GetSettings has to give an object even for a refused name, since the
                         // result is dereferenced untested. The refusal is expected in the status
                         // of the operation that follows.
                         ZYNPLMSettings* settings =
                             ZYNPLMSettings::GetSettings(null ? nullptr : repository.c_str(), kind);
                         const HRESULT status = run(*settings);
                         // Deleted inside the row, before the second snapshot is taken; otherwise
                         // the object could still count as a difference.
                         delete settings;
                         return static_cast<long long>(status);
                       },
                       expected});
  }
}

class BadInputTest : public HostTest {
 protected:
  // Builds the scenes in order of dependence: the vehicle needs the structure, the editor's path
  // needs the car, and the adapter is bound to a tree that already hangs on the editor. If an
  // ASSERT here fails, the test body is skipped but TearDown still runs, so the members must be
  // fit for deletion at any point.
  void SetUp() override {
    HostTest::SetUp();
    frame_ = std::make_unique<scene::FrameScene>();
    structure_ = std::make_unique<scene::StructureScene>();
    vehicle_ = std::make_unique<Vehicle>(*structure_);
    ZYNBaseUnknown* top = frame_->Object("T");
    editor_ = frame_->Editor({top, vehicle_->car});
    // Gives the editor a selection to lose: the highlight row near the end of the table checks
    // that it has been emptied.
    frame_->Select(editor_, {top});
    frame_->AddEditorSide(vehicle_->tree, editor_);
    adapter_ = new ZYNEImmXManagerAdapter;
    // The cast hands over the address of the interface part of the adapter, which need not equal
    // the address of the whole object when a class has several bases.
    structure_->Bind(vehicle_->tree, adapter_, IID_ZYNIVpdmXManager,
                     static_cast<ZYNIVpdmXManager*>(adapter_));
    frame_->Layout();
    // Something saved already in both kinds of repository, for the rows to
    // leave as it is.
    ZYNPLMSettings* preferences = ZYNPLMSettings::GetSettings("Preferences", 0);
    ZYNUnicodeString separator(";");
    ASSERT_EQ(preferences->SetSeparator(separator), S_OK);
    ASSERT_EQ(preferences->Commit(), S_OK);
    delete preferences;
    // The opened element's switch is read at the first call of the process:
    // that lookup is made here, before any row.
    {
      // The status is of no interest, only the lookup. Without this call the row on the opened
      // element would be the first to cause it, and its second snapshot would count one lookup
      // more than its first.
      ZYNImmFilterAsyncService service;
      ZYNBaseUnknown_var element;
      service.GetOpenedElement(element);
    }
    // This object stays open for the whole table, unlike those the settings rows make and delete
    // for themselves. Many rows share it, so what a valid row stores through it is still there for
    // the rows after it.
    settings_ = ZYNPLMSettings::GetSettings("Lists", 1);
    ASSERT_EQ(settings_->SetAttrsList(NarrowList({"Saved", "List"}), NarrowList({"kept"})), S_OK);
    ASSERT_EQ(settings_->Commit(), S_OK);
  }
  // Takes things down in reverse order of SetUp: the vehicle was built on the structure and goes
  // before it, and the base class comes last. Deleting a null settings_ is harmless, so this also
  // works after a SetUp that stopped early.
  void TearDown() override {
    delete settings_;
    vehicle_.reset();
    structure_.reset();
    frame_.reset();
    HostTest::TearDown();
  }

  std::vector<Row> Rows();

  std::unique_ptr<scene::FrameScene> frame_;
  std::unique_ptr<scene::StructureScene> structure_;
  std::unique_ptr<Vehicle> vehicle_;
  // Borrowed from frame_, so it must not be used after frame_ is reset.
  ZYNFrmEditor* editor_ = nullptr;
  ZYNEImmXManagerAdapter* adapter_ = nullptr;
  // Owned by the fixture and deleted in TearDown.
  ZYNPLMSettings* settings_ = nullptr;
};

// Only builds the table. Many closures hold this fixture or its settings_ pointer, so the rows may
// be called only between SetUp and TearDown. The one exported operation called while building is
// GetSelectedEditor, for the reference kept further down.
std::vector<Row> BadInputTest::Rows() {
  std::vector<Row> rows;

  // --- Settings objects on names that name no repository -------------------------------
  const std::vector<std::pair<std::string, std::string>> refusedNames = {
      {"empty", ""},
      {"with a slash", "a/b"},
      {"with a backslash", "a\\b"},
      {"up a folder", ".."},
      {"beginning with a dot", ".hidden"},
      {"with control characters", kControl},
      {"a device name on Windows", "NUL"},
      {"with a colon", "a:b"},
      {"ending in a dot", "name."},
      {"too long for its lock file", std::string(245, 'n')},
  };
  AddSettingsRows(rows, "null repository name", "", true, 1, E_FAIL);
  // Each of the ten names gives fifteen rows: seven operations for each of the two kinds, and one
  // four-string read, 150 in all. The names that only Windows treats specially are expected to be
  // refused on every system.
  for (const auto& [label, name] : refusedNames) {
    AddSettingsRows(rows, "repository name " + label, name, false, 1, E_FAIL);
    AddSettingsRows(rows, "repository name " + label, name, false, 0, E_FAIL);
    // Here the bad name is an argument, and the object it is passed to was made for the valid
    // repository Lists. This reaches the name check by another way than GetSettings.
    rows.push_back(Row{"four-string read of repository " + label,
                       [this, name = name] {
                         // The list starts with one element, so a size of 1 afterwards shows that
                         // the refused read neither cleared it nor added to it.
                         ZYNListValZYNUnicodeString values = UnicodeList({"stale"});
                         const HRESULT status =
                             settings_->GetAttrsList(name.c_str(), "A", "B", "C", values);
                         return values.Size() == 1 ? static_cast<long long>(status) : kStale;
                       },
                       E_FAIL});
  }

  // A name too long for a file: whether its lookup already refuses it
  // depends on the system (and on whether its folder exists), but nothing is
  // ever saved under it.
  for (const unsigned char kind : {1, 0}) {
    // Marked as valid input to switch off the general comparison, since the system decides how far
    // the call gets. The row makes its own, narrower one: the files must be the same.
    rows.push_back(
        Row{std::string("repository name over-long, saved") + (kind == 0 ? " (preference)" : ""),
            [this, kind] {
              const HostState before = StateOf(SettingsDir());
              ZYNPLMSettings* settings = ZYNPLMSettings::GetSettings(kLong.c_str(), kind);
              ZYNUnicodeString separator(";");
              // The status is left unread because either answer is allowed at this point; only the
              // commit has to fail.
              settings->SetSeparator(separator);
              const HRESULT commit = settings->Commit();
              delete settings;
              // Taken after the delete, so a file written while the object is destroyed would be
              // seen as well.
              const HostState after = StateOf(SettingsDir());
              if (after.files != before.files) return kStale;
              // Any failure is folded into E_FAIL, as the exact code may vary with the system. A
              // success is returned as it is and makes the row fail.
              return static_cast<long long>(FAILED(commit) ? E_FAIL : commit);
            },
            E_FAIL, true});
  }

  // --- Attribute lists: refused keys and values ------------------------------------------
  ZYNPLMSettings* s = settings_;
  // A list needs at least two keys. None and one are the two counts below that limit, and both
  // must be refused as bad arguments.
  for (const int keys : {0, 1}) {
    // The parentheses matter: they choose the constructor that takes a count and a value, giving
    // an empty list for 0 and one K for 1.
    const std::vector<std::string> keyList(static_cast<std::size_t>(keys), "K");
    rows.push_back(Row{"list read with " + std::to_string(keys) + " keys",
                       [s, keyList] {
                         ZYNListValZYNString values = NarrowList({"stale"});
                         const HRESULT status = s->GetAttrsList(NarrowList(keyList), values);
                         return values.Size() == 1 ? static_cast<long long>(status) : kStale;
                       },
                       E_INVALIDARG});
    rows.push_back(
        Row{"list write with " + std::to_string(keys) + " keys",
            [s, keyList] { return s->SetAttrsList(NarrowList(keyList), NarrowList({"x"})); },
            E_INVALIDARG});
  }
  const std::vector<std::pair<std::string, std::vector<std::string>>> refusedParts = {
      {"an empty second part", {"A", "", "C"}},
      {"an empty third part", {"A", "B", ""}},
  };
  // Each pair of parts goes through all three operations that take them, so reading and writing
  // have to agree on what a valid key is.
  for (const auto& [label, parts] : refusedParts) {
    rows.push_back(Row{"three-string read with " + label,
                       [s, parts = parts] {
                         ZYNListValZYNUnicodeString values = UnicodeList({"stale"});
                         const HRESULT status = s->GetAttrsList(parts[0].c_str(), parts[1].c_str(),
                                                                parts[2].c_str(), values);
                         return values.Size() == 1 ? static_cast<long long>(status) : kStale;
                       },
                       E_INVALIDARG});
    rows.push_back(Row{"three-string write with " + label,
                       [s, parts = parts] {
                         return s->SetAttrsList(parts[0].c_str(), parts[1].c_str(),
                                                parts[2].c_str(), UnicodeList({"x"}));
                       },
                       E_INVALIDARG});
    rows.push_back(Row{"four-string read with " + label,
                       [s, parts = parts] {
                         ZYNListValZYNUnicodeString values = UnicodeList({"stale"});
                         // The repository named here exists and is valid, so the empty part
                         // decides. That gives E_INVALIDARG, where a refused repository name gives
                         // E_FAIL.
                         const HRESULT status = s->GetAttrsList(
                             "Lists", parts[0].c_str(), parts[1].c_str(), parts[2].c_str(), values);
                         return values.Size() == 1 ? static_cast<long long>(status) : kStale;
                       },
                       E_INVALIDARG});
  }
  // Lists that would not read back as written.
  const std::vector<std::pair<std::string, std::vector<std::string>>> refusedLists = {
      {"an element holding the separator", {"x|y"}},
      {"an element that is the separator", {"|"}},
      {"an empty element", {"x", "", "y"}},
      {"an element \"Null Wanted\"", {"x", "Null Wanted"}},
  };
  // Narrow text only: a Unicode string has already made U+FFFD of the bytes.
  rows.push_back(Row{"list write with an element that is not UTF-8",
                     [s] {
                       // The bytes FF and FE occur nowhere in valid UTF-8.
                       return s->SetAttrsList(NarrowList({"A", "B"}), NarrowList({"\xFF\xFE"}));
                     },
                     E_INVALIDARG});
  // If the first list were stored, its single element x|y would come back as the two elements x
  // and y. Both forms of write must refuse such lists.
  for (const auto& [label, values] : refusedLists) {
    rows.push_back(Row{"list write with " + label,
                       [s, values = values] {
                         return s->SetAttrsList(NarrowList({"A", "B"}), NarrowList(values));
                       },
                       E_INVALIDARG});
    rows.push_back(
        Row{"three-string write with " + label,
            [s, values = values] { return s->SetAttrsList("A", "B", "C", UnicodeList(values)); },
            E_INVALIDARG});
  }
  rows.push_back(
      Row{"list read of a list never written",
          [s] {
            ZYNListValZYNString values = NarrowList({"stale"});
            const HRESULT status = s->GetAttrsList(NarrowList({"Never", "Written"}), values);
            // This failure empties the list, where the refusals above leave it alone: the keys are
            // valid and there is simply nothing under them. Size 0 is therefore the right outcome
            // here and size 1 the wrong one.
            return values.Size() == 0 ? static_cast<long long>(status) : kStale;
          },
          E_FAIL});

  // Keys and values are taken as they come: unusual texts are stored and read back.
  for (const std::string& text : {kNonAscii, kSeparators, kControl, std::string(100000, 'v')}) {
    // The text serves as both keys. The sizes in the row names are 18, 3, 5 and 100000 bytes,
    // which keeps the names distinct.
    rows.push_back(
        Row{"list round trip with key and value of " + std::to_string(text.size()) + " bytes",
            [s, text] {
              // A value holding the separator would be refused, so for that text only the keys
              // carry it and the value is A+B.
              const std::string value = text == kSeparators ? "A+B" : text;
              if (s->SetAttrsList(NarrowList({text, text}), NarrowList({value})) != S_OK)
                return 1LL;
              ZYNListValZYNString values;
              if (s->GetAttrsList(NarrowList({text, text}), values) != S_OK) return 2LL;
              // The collection counts from 1, so values[1] is the first element. The row's answer
              // tells where it broke: 1 for the write, 2 for the read, 3 for a different value.
              return values.Size() == 1 && value == static_cast<const char*>(values[1]) ? 0LL : 3LL;
            },
            0, true});
  }
  rows.push_back(Row{"repository with a non-ASCII name",
                     [] {
                       ZYNPLMSettings* settings = ZYNPLMSettings::GetSettings(kNonAscii.c_str(), 1);
                       ZYNUnicodeString separator(";");
                       const HRESULT status = settings->SetSeparator(separator);
                       const HRESULT commit = settings->Commit();
                       delete settings;
                       // The first failure is the one reported: the status of SetSeparator if that
                       // failed, otherwise that of the commit.
                       return static_cast<long long>(FAILED(status) ? status : commit);
                     },
                     S_OK, true});

  // --- Option switches ------------------------------------------------------------------------
  const std::vector<std::pair<std::string, const char*>> options = {
      {"null", nullptr},
      {"empty", ""},
      {"over-long", kLong.c_str()},
      {"with control characters", kControl.c_str()},
      {"non-ASCII", "WED_Z\xC3\xB6omCmd"},
      {"with a trailing blank", "PLM_Authoring "},
      {"shortened", "WED_Zoom"},
      {"with a NUL-free control character inside",
       "PLM_\x01"
       "Authoring"},
  };
  for (const auto& [label, option] : options) {
    // The near misses, such as one shortened name and one with a blank added, show that a switch
    // must match as a whole. The captured pointers stay valid because they point to literals or to
    // strings at namespace scope.
    rows.push_back(Row{
        "option " + label,
        [option = option] { return static_cast<long long>(ZYNQXRNavOptions::IsActive(option)); },
        0});
  }

  // --- Record level, without a record ---------------------------------------------------
  for (const std::string& name : {std::string(), kLong, kControl, kNonAscii}) {
    rows.push_back(Row{"record level named with " + std::to_string(name.size()) + " bytes",
                       [name] {
                         ZYNString level(name.c_str());
                         // Starts at a value other than 0, so that finding 0 afterwards proves the
                         // failed call reset it.
                         int value = 5;
                         const HRESULT status = ZYNQXRNavUtilities::GetRecordLevel(level, value);
                         return value == 0 ? static_cast<long long>(status) : kStale;
                       },
                       E_FAIL});
    rows.push_back(Row{"record level stored with " + std::to_string(name.size()) + " bytes",
                       [name] {
                         // Without a record nothing is stored: the platform is not asked to.
                         const std::size_t before =
                             control::JournalCount("ZYNRecord::SetSoftwareRecordLevel");
                         ZYNString level(name.c_str());
                         int value = 3;
                         ZYNQXRNavUtilities::SetRecordLevel(level, value);
                         // This journal entry is not part of HostState, so the row has to count it
                         // itself. The expected 0 means that no further entry was made.
                         return static_cast<long long>(
                             control::JournalCount("ZYNRecord::SetSoftwareRecordLevel") - before);
                       },
                       0});
  }

  // --- Paths and roots, without a current editor ----------------------------------------------
  rows.push_back(Row{"path inclusion with a null root",
                     [] {
                       ZYNPathElement path(nullptr);
                       ZYNPathElement* root = nullptr;
                       ZYNPathElement* checked = &path;
                       return static_cast<long long>(
                           ZYNQXRNavUtilities::IsPathIncludedIn(root, checked));
                     },
                     E_INVALIDARG});
  rows.push_back(Row{"path inclusion with a null path",
                     [] {
                       ZYNPathElement path(nullptr);
                       ZYNPathElement* root = &path;
                       ZYNPathElement* checked = nullptr;
                       return static_cast<long long>(
                           ZYNQXRNavUtilities::IsPathIncludedIn(root, checked));
                     },
                     E_INVALIDARG});
  rows.push_back(Row{"path inclusion of empty paths",
                     [] {
                       // Paths that exist but hold nothing are refused with the same status as
                       // null pointers.
                       ZYNPathElement empty(nullptr);
                       ZYNPathElement other(nullptr);
                       ZYNPathElement* root = &empty;
                       ZYNPathElement* checked = &other;
                       return static_cast<long long>(
                           ZYNQXRNavUtilities::IsPathIncludedIn(root, checked));
                     },
                     E_INVALIDARG});
  rows.push_back(Row{"current root path of no editor",
                     [] {
                       ZYNPathElement root(nullptr);
                       ZYNFrmEditor* none = nullptr;
                       int flag = 0;
                       const HRESULT status =
                           ZYNQXRNavUtilities::GetCurrentRootPath(root, none, flag);
                       // The status alone is not enough: the path handed in must also still be
                       // empty.
                       return root.GetSize() == 0 ? static_cast<long long>(status) : kStale;
                     },
                     E_FAIL});
  rows.push_back(Row{"root path for opening with no editor",
                     [] {
                       ZYNPathElement root(nullptr);
                       ZYNFrmEditor* none = nullptr;
                       const HRESULT status =
                           ZYNQXRNavUtilities::GetQXRNavRootPathForOpen(root, none);
                       return root.GetSize() == 0 ? static_cast<long long>(status) : kStale;
                     },
                     E_FAIL});
  rows.push_back(Row{"root of no current window",
                     [this] {
                       // The smart pointer holds a reference on the car only while the row runs.
                       // It is released on return, before the second snapshot compares reference
                       // counts.
                       ZYNBaseUnknown_var root(vehicle_->car);
                       ZYNQXRNavUtilities::GetRootFromCurrentWindow(root);
                       return root.Get() == vehicle_->car ? 0LL : kStale;
                     },
                     0});
  rows.push_back(Row{"display name of a null path",
                     [] {
                       ZYNPathElement* none = nullptr;
                       return static_cast<long long>(
                           ZYNQXRNavUtilities::GetUIPathName(none).GetLengthInChar());
                     },
                     0});
  rows.push_back(Row{"PLM root test of null",
                     [] { return static_cast<long long>(ZYNQXRNavUtilities::IsPLMRoot(nullptr)); },
                     0});
  rows.push_back(Row{"PLM roots under null",
                     [this] {
                       ZYNListValZYNBaseUnknown_var roots;
                       // The list already holds the car, so the expected 1 means that the call
                       // neither cleared the list nor added to it.
                       roots.Append(ZYNBaseUnknown_var(vehicle_->car));
                       ZYNQXRNavUtilities::GetListOfPLMRootsFromNode(nullptr, roots);
                       return static_cast<long long>(roots.Size());
                     },
                     1});
  rows.push_back(Row{"filtered root with no editor",
                     [this] {
                       ZYNBaseUnknown_var root(vehicle_->car);
                       const HRESULT status = ZYNQXRNavUtilities::GetFilteredRoot(root);
                       // Here the failed call must clear the root it was given, unlike the row on
                       // the current window, where the car has to stay.
                       return root == nullptr ? static_cast<long long>(status) : kStale;
                     },
                     E_FAIL});
  // The slot is read through the reference GetSelectedEditor gave once: asking
  // GetSelectedEditor again would empty it whatever the row left there.
  static ZYNFrmEditor*& selected = ZYNQXRNavUtilities::GetSelectedEditor();
  rows.push_back(Row{"selected editor set to null",
                     [this] {
                       // A real editor is set first, so that setting null has something to undo.
                       ZYNQXRNavUtilities::SetSelectedEditor(editor_);
                       ZYNQXRNavUtilities::SetSelectedEditor(nullptr);
                       // The callback count is compared with 0 itself and not with a count taken
                       // earlier, so none may be registered when this row starts. A callback left
                       // over from the first call would fail it.
                       return selected == nullptr && control::CallbackCount() == 0 ? 0LL : kStale;
                     },
                     0});

  rows.push_back(
      Row{"close callback with nothing selected",
          [] {
            ZYNQXRNavUtilities::GetSelectedEditor();  // nothing selected, whatever came before
            ZYNQXRNavUtilities utilities;
            utilities.SetEditorToNullWhenClosed(nullptr, nullptr, nullptr, nullptr, 0);
            return selected == nullptr ? 0LL : kStale;
          },
          0});
  // Passed on as they come: the smart-zoom command hears of each once.
  rows.push_back(Row{"live-preview deletion of no object",
                     [] {
                       // The count is taken just before the call, so the expected 1 is exactly one
                       // entry more, whatever earlier rows put in the journal.
                       const std::size_t before =
                           control::JournalCount("ZYNPLMNavSmartZoomCmd::ObjectsDeletedNotif");
                       ZYNListValZYNBaseUnknown_var none;
                       ZYNQXRNavUtilities::LivePreviewObjectDeletionNotify(none);
                       return static_cast<long long>(
                           control::JournalCount("ZYNPLMNavSmartZoomCmd::ObjectsDeletedNotif") -
                           before);
                     },
                     1});
  rows.push_back(Row{"live-preview update of null objects",
                     [] {
                       const std::size_t before =
                           control::JournalCount("ZYNPLMNavSmartZoomCmd::ObjectUpdatedNotif");
                       ZYNQXRNavUtilities::LivePreviewObjectUpdateNotify(nullptr, nullptr);
                       return static_cast<long long>(
                           control::JournalCount("ZYNPLMNavSmartZoomCmd::ObjectUpdatedNotif") -
                           before);
                     },
                     1});

  // --- Cross-highlighting --------------------------------------------------------------
  rows.push_back(Row{"registration of a null document",
                     [] {
                       return static_cast<long long>(
                           ZYNImmersiveVpdmUtilities::RegisterDocForXManagement(nullptr, 1));
                     },
                     E_FAIL});
  // The second argument is 1 for registration and 0 for withdrawal; null is refused both ways.
  rows.push_back(Row{"withdrawal of a null document",
                     [] {
                       return static_cast<long long>(
                           ZYNImmersiveVpdmUtilities::RegisterDocForXManagement(nullptr, 0));
                     },
                     E_FAIL});
  rows.push_back(
      Row{"highlight of an empty request",
          [this] { return static_cast<long long>(adapter_->HighlightObject(ZYNRawCollPV())); },
          E_FAIL});
  rows.push_back(Row{"highlight of a request of null and empty entries",
                     [this] {
                       ZYNRawCollPV empty;
                       ZYNRawCollPV nullLast;
                       nullLast.Append(nullptr);
                       // The request has three entries: a null pointer, an empty collection, and a
                       // collection whose last element is null. Since it is not empty itself, it
                       // is accepted with S_OK, while the row above expects E_FAIL for a request
                       // with no entries.
                       ZYNRawCollPV request;
                       request.Append(nullptr);
                       request.Append(&empty);
                       request.Append(&nullLast);
                       const HRESULT status = adapter_->HighlightObject(request);
                       // SetUp left one object selected, so a size of 0 shows that this call
                       // emptied the selection. It stays empty for the rows that follow.
                       return editor_->GetCSO()->GetSize() == 0 ? static_cast<long long>(status)
                                                                : kStale;
                     },
                     S_OK, true});  // the selection is emptied, as documented

  // --- Filtered open ---------------------------------------------------------------------
  rows.push_back(Row{"filtered open of nothing",
                     [] {
                       ZYNImmFilterAsyncService service;
                       return static_cast<long long>(service.OpenInHBQ(nullptr, nullptr, nullptr));
                     },
                     E_FAIL});
  rows.push_back(Row{"opened element before anything was opened",
                     [this] {
                       ZYNImmFilterAsyncService service;
                       ZYNBaseUnknown_var element(vehicle_->car);
                       const HRESULT status = service.GetOpenedElement(element);
                       // On failure the element passed in must be left as it was, here still the
                       // car.
                       return element.Get() == vehicle_->car ? static_cast<long long>(status)
                                                             : kStale;
                     },
                     E_FAIL});

  rows.push_back(Row{
      "marker",
      [] { return static_cast<long long>(KELVORAN_NQA2_INTERNAL_ZYNImmQXRBaseServices()); }, 1});
  return rows;
}

// All rows run in one fixture, one after another, and each is compared with a snapshot taken just
// before it. What a valid row changed is thus part of the next row's starting state and is not
// held against it.
TEST_F(BadInputTest, EachOperationGivesItsDocumentedAnswerAndChangesNothing) {
  std::size_t checked = 0;
  for (const Row& row : Rows()) {
    // Adds the row's name to any failure message in this pass of the loop; without it every
    // failure would point to the same line.
    SCOPED_TRACE(row.name);
    const HostState before = StateOf(SettingsDir());
    // EXPECT and not ASSERT, so that one wrong answer does not keep the rest of the table from
    // running.
    EXPECT_EQ(row.call(), row.expected);
    // Leaves before the comparison and the count, so a valid row is judged by its answer alone.
    if (row.validInput) continue;
    const HostState after = StateOf(SettingsDir());
    EXPECT_TRUE(after == before) << "before:\n"
                                 << Describe(before) << "after:\n"
                                 << Describe(after);
    ++checked;
  }
  // Puts the number of rows compared into the test report, where a table that has shrunk would
  // show. A row counts once it was compared, whether or not the states were equal.
  RecordProperty("rows_checked_unchanged", static_cast<int>(checked));
}

}  // namespace
}  // namespace zyntest

// tests/host/automation_repository_test.cpp - the automation repository and its SetAttrVariant.
#include "platform/automation_repository.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "host/control/control.h"
#include "platform/setting_repository.h"
#include "platform/variant.h"
#include "platform/zyn_unicode_string.h"
#include "tests/support/host_test.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
using AutomationRepositoryTest = HostTest;

// Lets unique_ptr give back its one reference through Release instead of deleting the object,
// whose life is ruled by its count. unique_ptr does not call it for a null pointer.
struct Releaser {
  void operator()(ZYNBaseUnknown* object) const { object->Release(); }
};
using Automation = std::unique_ptr<ZYNIASettingRepository, Releaser>;

// The reference that the instantiation hands out passes to the returned handle. A failed
// instantiation is reported here, and the handle is then null.
Automation Instantiate(const char* name) {
  ZYNIASettingRepository* repository = nullptr;
  EXPECT_EQ(ZYNSysInstantiateSettingRepository(name, &repository), S_OK);
  return Automation(repository);
}

// A BSTR the test owns and frees.
struct OwnedBSTR {
  // The member's initializer sets bstr to null before this body runs, although it is declared
  // further down. The destructor thus never sees an unset pointer.
  explicit OwnedBSTR(const char* text) { ZYNUnicodeString(text).ConvertToBSTR(&bstr); }
  // A copy would free the same string a second time.
  OwnedBSTR(const OwnedBSTR&) = delete;
  OwnedBSTR& operator=(const OwnedBSTR&) = delete;
  ~OwnedBSTR() { ZYNFreeString(bstr); }
  BSTR bstr = nullptr;
};

// A VARIANT the test owns and clears.
struct OwnedVariant {
  OwnedVariant() { ZYNScriptSystemCalls::VariantInit(&variant); }
  // Delegates first so that the variant is initialised before BuildVariant fills it. It also means
  // that the destructor runs if this body throws, because the object counts as constructed once
  // the delegated constructor is done.
  explicit OwnedVariant(const char* text) : OwnedVariant() {
    ZYNScriptSystemCalls::BuildVariant(ZYNUnicodeString(text), variant);
  }
  OwnedVariant(const OwnedVariant&) = delete;
  OwnedVariant& operator=(const OwnedVariant&) = delete;
  ~OwnedVariant() { ZYNScriptSystemCalls::VariantClear(&variant); }
  VARIANT variant;
};

std::string ReadSetting(const char* repository, const char* attribute) {
  ZYNUnicodeString value("<missing>");
  // A read that finds nothing leaves the marker in place, which tells an absent attribute from one
  // holding the empty text.
  ZYNSysSettingRepository::GetRepository(repository, 0)->ReadAttr(attribute, &value);
  return value.ConvertToChar();
}

TEST_F(AutomationRepositoryTest, InstantiationGivesOneReferenceOnAQueryableComponent) {
  Automation repository = Instantiate("A");
  ASSERT_NE(repository, nullptr);
  EXPECT_EQ(control::ReferenceCount(repository.get()), 1);
  EXPECT_STREQ(repository->IsA(), "ZYNSysAutomationSettingRepository");
  EXPECT_NE(repository->IsAKindOf("ZYNIASettingRepository"), 0);
  void* itf = nullptr;
  // The query adds a reference of its own to the same object, taking the count from 1 to 2; the
  // Release below gives it back and leaves the handle's.
  ASSERT_EQ(repository->QueryInterface(IID_ZYNIASettingRepository, &itf), S_OK);
  EXPECT_EQ(itf, repository.get());
  EXPECT_EQ(control::ReferenceCount(repository.get()), 2);
  static_cast<ZYNIASettingRepository*>(itf)->Release();
  // The leak check at teardown sees the one reference left go with the handle.
}

TEST_F(AutomationRepositoryTest, InstantiationFailuresLeaveThePointerNull) {
  // Stays null through each refusal: a null out pointer, a name that is not accepted, a failed
  // allocation and an injected failure. No reference is handed out, so there is none to release.
  ZYNIASettingRepository* repository = nullptr;
  EXPECT_EQ(ZYNSysInstantiateSettingRepository("A", nullptr), E_INVALIDARG);
  EXPECT_EQ(ZYNSysInstantiateSettingRepository("../A", &repository), E_INVALIDARG);
  EXPECT_EQ(repository, nullptr);
  control::FailAllocation(1);
  EXPECT_EQ(ZYNSysInstantiateSettingRepository("A", &repository), E_OUTOFMEMORY);
  EXPECT_EQ(repository, nullptr);
  control::InjectResult("ZYNSysInstantiateSettingRepository", E_FAIL, 1);
  EXPECT_EQ(ZYNSysInstantiateSettingRepository("A", &repository), E_FAIL);
  EXPECT_EQ(repository, nullptr);
}

TEST_F(AutomationRepositoryTest, SetAttrVariantWritesTheTextIntoTheSettingsRepository) {
  Automation repository = Instantiate("A");
  // The name and the value hold three-byte and four-byte UTF-8 characters, which must come back
  // unchanged after the way through BSTR.
  OwnedBSTR name("Colour \xE2\x82\xAC");
  OwnedVariant text("dark \xF0\x9F\x8C\x91");
  control::ClearJournal();
  EXPECT_EQ(repository->SetAttrVariant(name.bstr, text.variant), S_OK);
  // One entry only: the write into the settings repository is part of this call and is not listed
  // separately.
  ASSERT_EQ(control::Journal().size(), 1U);
  EXPECT_EQ(control::Journal()[0].call, "ZYNIASettingRepository::SetAttrVariant");
  EXPECT_THAT(control::Journal()[0].arguments,
              testing::ElementsAre("A", "Colour \xE2\x82\xAC", "dark \xF0\x9F\x8C\x91"));
  EXPECT_EQ(ReadSetting("A", "Colour \xE2\x82\xAC"), "dark \xF0\x9F\x8C\x91");

  OwnedVariant number;
  number.variant.vt = VT_I4;
  number.variant.lVal = -42;
  OwnedBSTR other("Count");
  // A number is stored as its decimal text, so it reads back as "-42".
  EXPECT_EQ(repository->SetAttrVariant(other.bstr, number.variant), S_OK);
  EXPECT_EQ(ReadSetting("A", "Count"), "-42");

  // A null BSTR is the empty text, as automation has it.
  VARIANT nullText{};
  nullText.vt = VT_BSTR;
  nullText.bstrVal = nullptr;
  // The attribute held "-42" until now, so reading the empty text shows that a write took place.
  EXPECT_EQ(repository->SetAttrVariant(other.bstr, nullText), S_OK);
  EXPECT_EQ(ReadSetting("A", "Count"), "");

  // Copied, not taken: what the caller passed is still its own (freed by the
  // holders above; a second free would abort).
  EXPECT_EQ(text.variant.vt, VT_BSTR);
  // The three are the two names and the text inside the first variant. The number and the null
  // text hold no string, and a copy left behind by a call would raise the count.
  EXPECT_EQ(control::LiveBSTRCount(), 3U);
  // In memory, like WriteAttr, until the repository is saved.
  EXPECT_FALSE(std::filesystem::exists(SettingsDir() / "settings" / "A.json"));
  ASSERT_EQ(ZYNSysSettingRepository::GetRepository("A", 0)->SaveRepository(), S_OK);
  EXPECT_TRUE(std::filesystem::exists(SettingsDir() / "settings" / "A.json"));
}

TEST_F(AutomationRepositoryTest, SetAttrVariantRefusesWhatItCannotWrite) {
  Automation repository = Instantiate("A");
  OwnedBSTR name("Attr");
  OwnedVariant value("v");
  // Initialised but never given a value, so there is nothing to write.
  OwnedVariant empty;
  OwnedVariant real;
  real.variant.vt = VT_R8;
  real.variant.dblVal = 1.5;
  // A tag the platform has no kind for: nothing to free, so not an OwnedVariant.
  VARIANT unknown{};
  unknown.vt = 9;
  unknown.lVal = 7;
  BSTR nullName = nullptr;
  OwnedBSTR emptyName("");

  EXPECT_EQ(repository->SetAttrVariant(name.bstr, empty.variant), E_INVALIDARG);
  EXPECT_EQ(repository->SetAttrVariant(name.bstr, real.variant), E_INVALIDARG);
  EXPECT_EQ(repository->SetAttrVariant(name.bstr, unknown), E_INVALIDARG);
  EXPECT_EQ(repository->SetAttrVariant(nullName, value.variant), E_INVALIDARG);
  EXPECT_EQ(repository->SetAttrVariant(emptyName.bstr, value.variant), E_INVALIDARG);
  // The journal names what was refused: a null name, a kind of value by its tag.
  control::ClearJournal();
  EXPECT_EQ(repository->SetAttrVariant(name.bstr, real.variant), E_INVALIDARG);
  EXPECT_EQ(repository->SetAttrVariant(nullName, value.variant), E_INVALIDARG);
  ASSERT_EQ(control::Journal().size(), 2U);
  // 5 is the tag of VT_R8. For a kind that has no text form here, the journal shows the tag in
  // place of the value.
  EXPECT_THAT(control::Journal()[0].arguments, testing::ElementsAre("A", "Attr", "vt 5"));
  EXPECT_THAT(control::Journal()[1].arguments, testing::ElementsAre("A", "null", "v"));
  control::InjectResult("ZYNIASettingRepository::SetAttrVariant", S_FALSE, 1);
  // The injected result comes back as it is and the write is not done. The read below therefore
  // also shows that none of the refused calls stored anything.
  EXPECT_EQ(repository->SetAttrVariant(name.bstr, value.variant), S_FALSE);
  EXPECT_EQ(ReadSetting("A", "Attr"), "<missing>");

  // A missing settings repository of its name: nothing to write into.
  Automation hidden = Instantiate("Hidden");
  // Hidden after the component was made: instantiation has already succeeded, and the absence
  // shows only when a write needs the repository.
  control::HideRepository("Hidden");
  EXPECT_EQ(hidden->SetAttrVariant(name.bstr, value.variant), E_FAIL);
}

TEST_F(AutomationRepositoryTest, ComponentOutlivesAResetOfTheStore) {
  Automation repository = Instantiate("A");
  // The component is made before the reset and used after it. Reading the value back by the
  // repository's name shows that the write reached the one the store holds now.
  control::Reset();
  OwnedBSTR name("Attr");
  OwnedVariant value("after");
  EXPECT_EQ(repository->SetAttrVariant(name.bstr, value.variant), S_OK);
  EXPECT_EQ(ReadSetting("A", "Attr"), "after");
}

}  // namespace
}  // namespace zyntest

// tests/crosshighlight/document_registration_test.cpp - documents entering and leaving
// cross-highlighting.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/control/control.h"
#include "host/structure/structure_scene.h"
#include "public/immersive_vpdm_utilities.h"
#include "tests/support/host_test.h"
#include "tests/support/test_widget.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
namespace scene = zynhost::scene;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using DocumentRegistrationTest = HostTest;

// A pointer as the journal writes it.
std::string PointerText(const ZYNBaseUnknown* pointer) { return control::JournalName(pointer); }

// The provider operations called, as "Operation(provider serial, document)".
std::vector<std::string> ProviderCalls() {
  // Scans the whole journal, so a test that wants the calls of one step must clear the journal
  // before it. The result keeps call order.
  std::vector<std::string> calls;
  for (const control::JournalEntry& entry : control::Journal()) {
    // The prefix "ZYNIXHiliteProvider::" is 21 characters long, which is why substr(21) leaves
    // just the operation: "ZYNIXHiliteProvider::RegisterDocument" becomes "RegisterDocument". A
    // change to the prefix needs the same change to the number.
    if (entry.call.starts_with("ZYNIXHiliteProvider::")) {
      calls.push_back(entry.call.substr(21) + "(" + entry.arguments.at(0) + ", " +
                      entry.arguments.at(1) + ")");
    }
  }
  return calls;
}

TEST_F(DocumentRegistrationTest, FlagOneRegistersAndEveryOtherFlagUnregisters) {
  auto* document = new Widget;
  const std::string pointer = PointerText(document);
  EXPECT_EQ(ZYNImmersiveVpdmUtilities::RegisterDocForXManagement(document, 1), S_OK);
  EXPECT_THAT(scene::RegisteredDocuments(), ElementsAre(document));
  // An ASSERT, not an EXPECT, because the next line indexes element 0 and must not run on an empty
  // vector.
  ASSERT_EQ(ProviderCalls().size(), 1U);
  EXPECT_TRUE(ProviderCalls()[0].starts_with("RegisterDocument("));
  EXPECT_EQ(ZYNImmersiveVpdmUtilities::RegisterDocForXManagement(document, 0), S_OK);
  // Only the exact value 1 may register. 2 is non-zero and 255 has its lowest bit set, so a plain
  // truth test or a bit test of the flag would fail here.
  for (const unsigned char flag : {0, 2, 255}) {
    SCOPED_TRACE(static_cast<int>(flag));
    // The document is registered anew in each round, so that the empty list below proves a
    // removal. Clearing the journal next leaves the unregistration as the single provider call.
    ASSERT_EQ(ZYNImmersiveVpdmUtilities::RegisterDocForXManagement(document, 1), S_OK);
    control::ClearJournal();
    EXPECT_EQ(ZYNImmersiveVpdmUtilities::RegisterDocForXManagement(document, flag), S_OK);
    EXPECT_THAT(scene::RegisteredDocuments(), IsEmpty());
    ASSERT_EQ(ProviderCalls().size(), 1U);
    EXPECT_TRUE(ProviderCalls()[0].starts_with("UnregisterDocument("));
    EXPECT_TRUE(ProviderCalls()[0].ends_with(pointer + ")"));
  }
  // Each call made a provider of its own and gave it back (the leak check).
  EXPECT_EQ(scene::HiliteProvidersCreated(), 8);
  control::ClearJournal();
  EXPECT_EQ(ZYNImmersiveVpdmUtilities::RegisterDocForXManagement(document, 1), S_OK);
  // The repeated registration is not caught beforehand: it reaches a provider, as the two journal
  // entries below show, and comes back as S_FALSE, a success code that differs from S_OK.
  EXPECT_EQ(ZYNImmersiveVpdmUtilities::RegisterDocForXManagement(document, 1), S_FALSE);
  const std::vector<std::string> calls = ProviderCalls();
  ASSERT_EQ(calls.size(), 2U);
  EXPECT_NE(calls[0], calls[1]);  // two providers: their serials differ
  document->Release();
}

TEST_F(DocumentRegistrationTest, ProviderIsCreatedByClassNameForItsInterface) {
  auto* document = new Widget;
  // Drops what was recorded so far, so that the creations collected below belong to the one
  // registration that follows.
  control::ClearJournal();
  EXPECT_EQ(ZYNImmersiveVpdmUtilities::RegisterDocForXManagement(document, 1), S_OK);
  std::vector<std::string> creations;
  for (const control::JournalEntry& entry : control::Journal()) {
    if (entry.call == "ZYNInstantiateComponent") {
      creations.push_back(entry.arguments.at(0) + " as " + entry.arguments.at(1));
    }
  }
  EXPECT_THAT(creations, ElementsAre("ZYNXHiliteProvider as ZYNIXHiliteProvider"));
  EXPECT_EQ(ZYNImmersiveVpdmUtilities::RegisterDocForXManagement(document, 0), S_OK);
  document->Release();
}

TEST_F(DocumentRegistrationTest, NullDocumentCreatesNoProvider) {
  // Both directions refuse a null document with E_FAIL before a provider is created, hence the
  // count of zero after the two calls.
  for (const unsigned char flag : {0, 1}) {
    EXPECT_EQ(ZYNImmersiveVpdmUtilities::RegisterDocForXManagement(nullptr, flag), E_FAIL);
  }
  EXPECT_EQ(control::JournalCount("ZYNInstantiateComponent"), 0U);
}

TEST_F(DocumentRegistrationTest, CreationStatusComesBackWhenThereIsNoProviderToUse) {
  auto* document = new Widget;
  struct Case {
    const char* name;
    HRESULT status;
    bool giveProvider;
  };
  // The creation status is returned as it is, even when it is a success: S_OK without a provider
  // yields S_OK although nothing was registered. The last row is the reverse, a failure that still
  // hands over a provider, which must be released and not called.
  for (const Case& row : {Case{"success without provider", S_OK, false},
                          Case{"other success without provider", S_FALSE, false},
                          Case{"failure without provider", E_OUTOFMEMORY, false},
                          Case{"failure with a provider", E_ACCESSDENIED, true}}) {
    SCOPED_TRACE(row.name);
    scene::SetProviderCreation(row.status, row.giveProvider);
    control::ClearJournal();
    EXPECT_EQ(ZYNImmersiveVpdmUtilities::RegisterDocForXManagement(document, 1), row.status);
    EXPECT_THAT(ProviderCalls(), IsEmpty());
    EXPECT_THAT(scene::RegisteredDocuments(), IsEmpty());
    // A provider handed back with the failure was released: nothing but the
    // document is alive.
    EXPECT_EQ(control::LiveObjects().size(), 1U);
  }
  // The same rule for the unregistering direction. The scene is still set to E_ACCESSDENIED from
  // the last row, so the different code shows that the injected answer is the one returned.
  control::InjectResult("ZYNInstantiateComponent", REGDB_E_CLASSNOTREG, 1);
  EXPECT_EQ(ZYNImmersiveVpdmUtilities::RegisterDocForXManagement(document, 0), REGDB_E_CLASSNOTREG);
  document->Release();
}

TEST_F(DocumentRegistrationTest, ProviderFailureIsPassedThrough) {
  auto* document = new Widget;
  control::InjectResult("ZYNIXHiliteProvider::RegisterDocument", E_ACCESSDENIED, 1);
  EXPECT_EQ(ZYNImmersiveVpdmUtilities::RegisterDocForXManagement(document, 1), E_ACCESSDENIED);
  // The registration above failed, yet the unregistration still reaches the provider and returns
  // its E_UNEXPECTED: the call does not depend on an earlier success.
  control::InjectResult("ZYNIXHiliteProvider::UnregisterDocument", E_UNEXPECTED, 1);
  EXPECT_EQ(ZYNImmersiveVpdmUtilities::RegisterDocForXManagement(document, 0), E_UNEXPECTED);
  EXPECT_THAT(scene::RegisteredDocuments(), IsEmpty());
  EXPECT_EQ(control::LiveObjects().size(), 1U);  // both providers given back
  document->Release();
}

}  // namespace
}  // namespace zyntest

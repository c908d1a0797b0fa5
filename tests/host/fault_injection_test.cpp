// tests/host/fault_injection_test.cpp - the host fails every platform operation the library calls,
// by the name the journal gives it.
//
// One table names each operation with a call of it on a small scene: every
// one raises when asked and journals itself under that name first; those
// with a result give the injected one instead of their work, and those
// handing back a pointer give null. Then the count to skip, and the outputs
// an injected answer can carry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/control/control.h"
#include "host/frame/frame_scene.h"
#include "host/structure/structure_scene.h"
#include "platform/automation_repository.h"
#include "platform/base_unknown_var.h"
#include "platform/callbacks.h"
#include "platform/finder_services.h"
#include "platform/frame.h"
#include "platform/frame_interfaces.h"
#include "platform/highlight_provider.h"
#include "platform/navigator_tree.h"
#include "platform/path_element.h"
#include "platform/plm_component.h"
#include "platform/plm_id.h"
#include "platform/plm_session.h"
#include "platform/plm_settings_bis.h"
#include "platform/plm_type.h"
#include "platform/record.h"
#include "platform/setting_repository.h"
#include "platform/system_services.h"
#include "platform/variant.h"
#include "platform/zyn_unicode_string.h"
#include "tests/support/files.h"
#include "tests/support/host_test.h"
#include "tests/support/test_widget.h"
#include "tests/support/vehicle_structure.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
namespace scene = zynhost::scene;
using FaultInjectionTest = HostTest;

// What an injected result does to an operation.
enum class Kind {
  kRaiseOnly,  // returns nothing or a value of its own: it can only raise
  kResult,     // gives the injected result
  kPointer,    // gives null
};

// One operation with a call of it. The table test runs the call five times, or three for
// kRaiseOnly, and expects the same result whenever no fault is set, so a call must leave the scene
// fit for the next one and release whatever it was handed.
struct Row {
  const char* operation;
  Kind kind;
  std::function<int()> call;  // the result, or for a pointer 1 when it is not null
};

// 1 when the pointer is not null.
int Given(const void* pointer) { return pointer != nullptr ? 1 : 0; }

// A query of `object` for `iid`, giving back what it got.
int Query(ZYNBaseUnknown* object, const IID& iid) {
  void* itf = nullptr;
  const HRESULT status = object->QueryInterface(iid, &itf);
  // The release depends on the pointer and not on the status. This suits a query that hands over a
  // reference; the pointer that an AfterWork answer hands back, in AnswersCarryOutputs below, is
  // borrowed and must not be released this way.
  if (itf != nullptr) static_cast<ZYNBaseUnknown*>(itf)->Release();
  return status;
}

// Gives back the reference each non-null pointer of a list carries.
void ReleaseAll(const ZYNRawCollPV& list) {
  // Positions run from 1 to Size. Null entries are passed over, since an answer made by
  // WithNullEntry puts one at the end of a list.
  for (int i = 1; i <= list.Size(); ++i) {
    if (list[i] != nullptr) static_cast<ZYNBaseUnknown*>(list[i])->Release();
  }
}

std::string LastCall() {
  // Gives the name of the newest entry, or empty text when nothing was journalled. The table test
  // reads it right after a raise, so whatever a row cleans up while the exception passes through
  // must not journal a call of its own.
  const std::vector<control::JournalEntry> journal = control::Journal();
  return journal.empty() ? "" : journal.back().call;
}

// What the journal shows the last call of `operation` giving back.
std::string LastResultOf(const std::string& operation) {
  const std::vector<control::JournalEntry> journal = control::Journal();
  // Searches from the newest entry backwards, so calls that a row makes after the one it tests do
  // not hide it, and of several calls the latest counts. The text for no call differs from the
  // results the tests look for, so a missing entry fails the check.
  const auto last = std::find_if(journal.rbegin(), journal.rend(),
                                 [&](const auto& entry) { return entry.call == operation; });
  return last == journal.rend() ? "(no call)" : last->result;
}

// The adapter type of the PLM type "Product".
ZYNIAdpType_var ProductType() {
  ZYNIAdpType* type = nullptr;
  // An EXPECT and not an ASSERT, as an ASSERT returns without a value and this function has one to
  // give. On a failure the null check below keeps Release off a null pointer, and the caller gets
  // a handle on whatever came back.
  EXPECT_EQ(ZYNPLMType::GetAdpTypeFromPLMTypeId(ZYNPLMTypeId("Product"), type), S_OK);
  ZYNIAdpType_var handle(type);
  // The handle has taken its own reference, so the one that came with the out-parameter is given
  // back here. Without this the type would keep one reference too many.
  if (type != nullptr) type->Release();
  return handle;
}

// The navigate factory that `type` offers, or null.
ZYNIImmNavigateFactory_var NavigateFactoryOf(ZYNIAdpType* type) {
  void* itf = nullptr;
  EXPECT_EQ(ZYNImmModelServices::GetApplicativeItf(type, "NavigateFactory",
                                                   IID_ZYNIImmNavigateFactory, &itf, nullptr),
            S_OK);
  // Same pattern as ProductType: the handle takes its own reference, then the one that came with
  // itf is released. The caller must check the handle for null before using it.
  ZYNIImmNavigateFactory_var factory(static_cast<ZYNBaseUnknown*>(itf));
  if (itf != nullptr) static_cast<ZYNBaseUnknown*>(itf)->Release();
  return factory;
}

void NoListener(const char* /*event*/, void* /*sender*/, ZYNNotification* /*n*/, void* /*data*/,
                int /*id*/) {}
// A subscriber whose method does nothing. The tests here look at the registration and its journal
// entry and publish no event, so only the signature of the method matters.
class Listener {
 public:
  void OnEvent(const char* event, void* sender, ZYNNotification* n, void* data, int id) {
    NoListener(event, sender, n, data, id);
  }
};

TEST_F(FaultInjectionTest, EveryOperationRaisesAndAnswersUnderItsJournalName) {
  // Gives the ZYNGetEnv row something to find. Without the variable its real answer would be null,
  // the same as the injected one, and the row could not tell the two apart.
  SetEnv("ZYNTEST_FAULTS", "x");
  scene::FrameScene frame;
  ZYNBaseUnknown* top = frame.Object("Top");
  ZYNBaseUnknown* leaf = frame.Object("Leaf");
  ZYNFrmEditor* editor = frame.Editor({top});
  // Two elements are selected, so that GetElement(1) has something to give and the size differs
  // from the injected 7.
  frame.Select(editor, {top, leaf});
  // The calls that set the current editor, layout window and 3D window give the getters of the
  // table something to hand back. A kPointer row needs a real answer that is not null.
  frame.SetCurrentEditor(editor);
  ZYNFrmLayout* layout = frame.Layout();
  ZYNFrmWindow* window = frame.Window(layout, editor);
  frame.SetCurrentWindow(layout, window);
  frame.SetRootPathAccepted(window, 1);
  ZYN3DNFrmWindow* window3D = frame.Window3D(layout, editor, top);
  frame.SetCurrent3DWindow(window3D);
  ZYNBaseUnknown* document = frame.Document("Doc", {top});
  ZYNBaseUnknown* component = frame.EditorComponent(editor);
  // A path of two elements, Top and then Leaf. The rows that search it or walk along it rely on
  // both being there, and the rows that change a path work on a copy.
  ZYNPathElement* path = frame.Path({top, leaf});

  scene::StructureScene structure;
  Vehicle vehicle(structure);
  ZYNIQXRNavTOS_var tree(vehicle.tree);
  ZYNBaseUnknown* made = nullptr;
  ASSERT_EQ(tree->GetNavigateObject(vehicle["Hub.1"], made), S_OK);
  ZYNIImmInstanceNavigate_var instanceNavigate(made);
  // The handle holds its own reference by now. The one in made must go before the next call writes
  // another pointer over it.
  made->Release();
  ASSERT_EQ(tree->GetNavigateObject(vehicle["Hub"], made), S_OK);
  ZYNIImmReferenceNavigate_var referenceNavigate(made);
  made->Release();
  ZYNIImmOccurrenceNavigate_var occurrence(
      structure.OccurrenceNavigate(vehicle.Occurrence("Car/Axle.1")));
  ZYNIImmUITreeNode_var uiNode(vehicle.Occurrence("Car/Axle.1"));
  ZYNIAdpType_var typeHandle = ProductType();
  ZYNIImmNavigateFactory_var factory = NavigateFactoryOf(typeHandle.Get());
  // Rows below call through the factory without a check, so the test has to stop here when there
  // is none.
  ASSERT_NE(factory, nullptr);
  ZYNIPLMComponentsSet_var set(structure.ComponentsSet({vehicle["Car"]}));
  auto* helpers = new ZYNPLMSessionHelpers;
  ZYNBaseUnknown_var helpersHandle(helpers);
  // Gives back the reference from new. From here on helpersHandle alone keeps the object alive,
  // and the plain pointer that the rows use is good for as long as that handle is.
  helpers->Release();
  ASSERT_NE(vehicle.tree, nullptr);
  // An injected 1 makes GetMain hand back a record even when the environment asks for none, as
  // RecordCanCaptureAndReplayAtOnce shows. The IsCapture, IsReplay and record level rows need that
  // object, whatever the environment holds.
  control::InjectResult("ZYNRecord::GetMain", 1, 1);
  ZYNRecord* record = ZYNRecord::GetMain();
  ASSERT_NE(record, nullptr);
  char level[] = "Level";
  auto* publisher = new Widget;

  // Fetched before the table is built, so that the rows which read, write and save call just the
  // operation they name, and GetRepository has a row to itself.
  ZYNSysSettingRepository* settingRepo = ZYNSysSettingRepository::GetRepository("Faults");
  ASSERT_NE(settingRepo, nullptr);
  ZYNSysPreferenceRepository* prefRepo =
      ZYNSysPreferenceRepository::GetPreferenceRepository("Faults");
  ASSERT_NE(prefRepo, nullptr);
  void* highlighterItf = nullptr;
  ASSERT_EQ(ZYNInstantiateComponent("ZYNXHiliteProvider", IID_ZYNIXHiliteProvider, &highlighterItf),
            S_OK);
  // Carries the reference that the instantiation handed over. It is given back after the loop,
  // when no row runs any more.
  auto* highlighter = static_cast<ZYNIXHiliteProvider*>(highlighterItf);

  // Many of the lambdas capture by reference, so the scene, the handles and the plain pointers
  // above must outlive the table. Each row returns a number: a status or value as the operation
  // gave it, or for a pointer 1 or 0 from Given.
  const std::vector<Row> rows = {
      // Settings and preferences.
      {"ZYNSysSettingRepository::GetRepository", Kind::kPointer,
       [] { return Given(ZYNSysSettingRepository::GetRepository("Faults")); }},
      {"ZYNSysSettingRepository::ReadAttr", Kind::kResult,
       [&] {
         ZYNUnicodeString value;
         return settingRepo->ReadAttr("A", &value);
       }},
      {"ZYNSysSettingRepository::WriteAttr", Kind::kResult,
       [&] {
         ZYNUnicodeString value("x");
         return settingRepo->WriteAttr("A", &value);
       }},
      {"ZYNSysSettingRepository::SaveRepository", Kind::kResult,
       [&] { return settingRepo->SaveRepository(); }},
      {"ZYNSysPreferenceRepository::GetPreferenceRepository", Kind::kPointer,
       [] { return Given(ZYNSysPreferenceRepository::GetPreferenceRepository("Faults")); }},
      {"ZYNSysPreferenceRepository::ReadPreference", Kind::kResult,
       [&] {
         ZYNUnicodeString value;
         return prefRepo->ReadPreference("A", &value);
       }},
      {"ZYNSysPreferenceRepository::WritePreference", Kind::kResult,
       [&] {
         ZYNUnicodeString value("x");
         return prefRepo->WritePreference("A", &value);
       }},
      {"ZYNSysPreferenceRepository::SaveRepository", Kind::kResult,
       [&] { return prefRepo->SaveRepository(); }},
      {"ZYNSysInstantiateSettingRepository", Kind::kResult,
       [] {
         ZYNIASettingRepository* automation = nullptr;
         const HRESULT status = ZYNSysInstantiateSettingRepository("Faults", &automation);
         // Released by looking at the pointer, because the status cannot tell: the injected 7 is
         // not negative, so FAILED does not hold for it, yet no repository may have come with it.
         if (automation != nullptr) automation->Release();
         return status;
       }},
      {"ZYNIASettingRepository::SetAttrVariant", Kind::kResult,
       [] {
         ZYNIASettingRepository* automation = nullptr;
         // A repository that cannot be had makes the row return before SetAttrVariant is reached.
         // The row then fails in the loop, since nothing raises where a raise is expected.
         if (FAILED(ZYNSysInstantiateSettingRepository("Faults", &automation))) return -1;
         BSTR name = nullptr;
         ZYNUnicodeString("A").ConvertToBSTR(&name);
         VARIANT value;
         ZYNScriptSystemCalls::VariantInit(&value);
         ZYNScriptSystemCalls::BuildVariant(ZYNUnicodeString("x"), value);
         // Whatever the call does, the name, the value and the repository go.
         struct Cleanup {
           ZYNIASettingRepository* automation;
           BSTR& name;
           VARIANT& value;
           // Runs on a normal return and on the injected raise alike, as the exception passes
           // through this lambda. The name and the value are held by reference, so it is the
           // lambda's own variables that are cleared, and the result has been computed before any
           // of them goes.
           ~Cleanup() {
             ZYNScriptSystemCalls::VariantClear(&value);
             ZYNFreeString(name);
             automation->Release();
           }
         } cleanup{automation, name, value};
         return static_cast<int>(automation->SetAttrVariant(name, value));
       }},
      // The highlight provider and the path element's other operations.
      {"ZYNIXHiliteProvider::RegisterDocument", Kind::kResult,
       [&] {
         // Each call starts and ends unregistered.
         const HRESULT status = highlighter->RegisterDocument(document);
         highlighter->UnregisterDocument(document);
         return status;
       }},
      {"ZYNIXHiliteProvider::UnregisterDocument", Kind::kResult,
       [&] {
         // After a raise in UnregisterDocument the document may still be registered when the next
         // call starts here. The status of this call is not looked at, so only the answer of the
         // operation under test counts.
         highlighter->RegisterDocument(document);
         return highlighter->UnregisterDocument(document);
       }},
      {"ZYNPathElement::SetInteractiveContext", Kind::kRaiseOnly,
       [&] {
         path->SetInteractiveContext(nullptr);
         return 0;
       }},
      {"ZYNPathElement::GetInteractiveContext", Kind::kRaiseOnly,
       [&] { return Given(path->GetInteractiveContext()); }},
      {"ZYNPathElement::SafeCastToPathElementWithPositions", Kind::kRaiseOnly,
       [&] { return Given(path->SafeCastToPathElementWithPositions()); }},
      {"ZYNRecord::GetMain", Kind::kRaiseOnly, [] { return Given(ZYNRecord::GetMain()); }},
      {"ZYNBaseUnknown::QueryInterface", Kind::kResult,
       [&] { return Query(component, IID_ZYNIEditor); }},
      {"ZYNInstantiateComponent", Kind::kResult,
       [&] {
         void* provider = nullptr;
         const HRESULT status =
             ZYNInstantiateComponent("ZYNXHiliteProvider", IID_ZYNIXHiliteProvider, &provider);
         if (provider != nullptr) static_cast<ZYNBaseUnknown*>(provider)->Release();
         return status;
       }},
      {"ZYNGetEnv", Kind::kPointer, [] { return Given(ZYNGetEnv("ZYNTEST_FAULTS")); }},
      {"AddCallback", Kind::kResult,
       [&] {
         // Identifiers differ from call to call: 1 for a registration made.
         const int id = AddCallback(publisher, nullptr, "E", &Listener::OnEvent, nullptr);
         // The count tells a registration made from an injected answer. Real work leaves one
         // registration and the row gives 1; the injected 7 leaves none and the row gives 7. This
         // holds only while no other callback is registered.
         const bool registered = control::CallbackCount() == 1;
         // Removed before returning, so that the next call of the row starts from no registration
         // again. After an injected identifier there is nothing for it to find.
         RemoveCallback(publisher, nullptr, id);
         return registered ? 1 : id;
       }},
      {"RemoveCallback", Kind::kRaiseOnly,
       [&] {
         // Zero is what a refused AddCallback gives, so no registration is meant here. The
         // operation still runs, and can still raise and be journalled.
         RemoveCallback(publisher, nullptr, 0);
         return 0;
       }},
      {"ZYNRecord::IsCapture", Kind::kResult, [&] { return record->IsCapture(); }},
      {"ZYNRecord::IsReplay", Kind::kResult, [&] { return record->IsReplay(); }},
      {"ZYNRecord::SetSoftwareRecordLevel", Kind::kRaiseOnly,
       [&] {
         record->SetSoftwareRecordLevel(level, 2);
         return 0;
       }},
      {"ZYNRecord::GetSoftwareRecordLevel", Kind::kResult,
       [&] {
         int value = 0;
         return record->GetSoftwareRecordLevel(level, &value);
       }},
      {"ZYNPLMSettingsBis::WriteAttrInHash", Kind::kResult,
       [] { return ZYNPLMSettingsBis::WriteAttrInHash("K", "V"); }},
      {"ZYNQXRNavMetadataServices::IsUnicornActivated", Kind::kResult,
       [] { return static_cast<int>(ZYNQXRNavMetadataServices::IsUnicornActivated()); }},
      {"ZYNUNIFinderServices::IsCloudEnvironment", Kind::kResult,
       [] { return static_cast<int>(ZYNUNIFinderServices::IsCloudEnvironment()); }},
      // The frame.
      {"ZYNFrmEditor::GetCurrentEditor", Kind::kPointer,
       [] { return Given(ZYNFrmEditor::GetCurrentEditor()); }},
      {"ZYNFrmEditor::EDITOR_CLOSE_ENDED", Kind::kPointer,
       [] { return Given(ZYNFrmEditor::EDITOR_CLOSE_ENDED()); }},
      {"ZYNFrmEditor::GetCSO", Kind::kPointer, [&] { return Given(editor->GetCSO()); }},
      {"ZYNFrmEditor::GetActivePath", Kind::kRaiseOnly,
       [&] { return editor->GetActivePath().GetSize(); }},
      {"ZYNFrmLayout::GetCurrentLayout", Kind::kPointer,
       [] { return Given(ZYNFrmLayout::GetCurrentLayout()); }},
      {"ZYNFrmLayout::GetCurrentWindow", Kind::kPointer,
       [&] { return Given(layout->GetCurrentWindow()); }},
      {"ZYNFrmLayout::GetWindowList", Kind::kRaiseOnly,
       [&] { return layout->GetWindowList(0, 0).Size(); }},
      {"ZYNFrmWindow::GetFrmEditor", Kind::kPointer, [&] { return Given(window->GetFrmEditor()); }},
      {"ZYN3DNFrmWindow::GetCurrentWindow", Kind::kPointer,
       [] { return Given(ZYN3DNFrmWindow::GetCurrentWindow()); }},
      {"ZYN3DNFrmWindow::GetRoot", Kind::kPointer,
       [&] { return Given(window3D->GetRoot().Get()); }},
      {"ZYNIEditor::GetFrmEditor", Kind::kPointer,
       [&] { return Given(ZYNIEditor_var(component)->GetFrmEditor()); }},
      {"ZYNIDocumentEdit::GetDocumentPath", Kind::kRaiseOnly,
       [&] { return ZYNIDocumentEdit_var(document)->GetDocumentPath().GetSize(); }},
      {"ZYNIImmNav3DWindowOptions::IsRootPathAccepted", Kind::kResult,
       [&] { return ZYNIImmNav3DWindowOptions_var(window)->IsRootPathAccepted(); }},
      // The selection set.
      {"ZYNCSO::GetSize", Kind::kResult, [&] { return editor->GetCSO()->GetSize(); }},
      {"ZYNCSO::GetElement", Kind::kPointer,
       [&] { return Given(editor->GetCSO()->GetElement(1)); }},
      {"ZYNCSO::AddElement", Kind::kRaiseOnly,
       [&] {
         editor->GetCSO()->AddElement(path, 0);
         return 0;
       }},
      {"ZYNCSO::Empty", Kind::kRaiseOnly,
       [&] {
         editor->GetCSO()->Empty(0);
         // The set has really been emptied, so the two elements are selected again and the scene
         // is as it was for whatever runs next. The row ends with a raise before this line when
         // one is injected into Empty.
         frame.Select(editor, {top, leaf});
         return 0;
       }},
      // Paths.
      {"ZYNPathElement::operator==", Kind::kResult, [&] { return *path == *path; }},
      {"ZYNPathElement::GetSize", Kind::kResult, [&] { return path->GetSize(); }},
      {"ZYNPathElement::FindElement", Kind::kResult, [&] { return path->FindElement(leaf); }},
      {"ZYNPathElement::AddChildElement", Kind::kResult,
       [&] {
         // Works on a copy, here and in the four rows that follow. The row is called up to five
         // times and other rows use the same path: changing it in place would let it grow from
         // call to call, and the real results could differ.
         ZYNPathElement copy(*path);
         return copy.AddChildElement(top, nullptr);
       }},
      {"ZYNPathElement::AddFatherElement", Kind::kResult,
       [&] {
         ZYNPathElement copy(*path);
         return copy.AddFatherElement(top, nullptr);
       }},
      {"ZYNPathElement::AddBrotherElement", Kind::kResult,
       [&] {
         ZYNPathElement copy(*path);
         return copy.AddBrotherElement(top, nullptr);
       }},
      {"ZYNPathElement::RemoveElement", Kind::kResult,
       [&] {
         // Removing leaf from the shared path would leave the second call nothing to remove, and
         // its answer would no longer match the first.
         ZYNPathElement copy(*path);
         return copy.RemoveElement(leaf);
       }},
      {"ZYNPathElement::RemoveChildElement", Kind::kResult,
       [&] {
         ZYNPathElement copy(*path);
         return copy.RemoveChildElement();
       }},
      {"ZYNPathElement::Clone", Kind::kPointer,
       [&] {
         ZYNPathElement* clone = path->Clone();
         if (clone != nullptr) clone->Release();
         return Given(clone);
       }},
      {"ZYNPathElement::GetSubPath", Kind::kPointer,
       [&] {
         ZYNPathElement* sub = path->GetSubPath(1, 1);
         if (sub != nullptr) sub->Release();
         return Given(sub);
       }},
      {"ZYNPathElement::Search", Kind::kPointer,
       [&] { return Given(path->Search("ZYNBaseUnknown")); }},
      {"ZYNPathElement::FindObject", Kind::kPointer,
       [&] { return Given(path->FindObject(IID_ZYNBaseUnknown)); }},
      {"ZYNPathElement::NextChildElement", Kind::kPointer,
       [&] {
         // The walk keeps its place in the path, so it is sent back to the top before each step.
         // Otherwise a repeated call would go on from where the last one stopped and run off the
         // end of a path of two. The reset is journalled ahead of the step, so the step is still
         // the last call.
         path->InitToTopElement();
         return Given(path->NextChildElement());
       }},
      {"ZYNPathElement::NextFatherElement", Kind::kPointer,
       [&] {
         // The same in the other direction: the walk towards the top has to start from the leaf at
         // each call.
         path->InitToLeafElement();
         return Given(path->NextFatherElement());
       }},
      {"ZYNPathElement::InitToTopElement", Kind::kRaiseOnly,
       [&] {
         path->InitToTopElement();
         return 0;
       }},
      {"ZYNPathElement::InitToLeafElement", Kind::kRaiseOnly,
       [&] {
         path->InitToLeafElement();
         return 0;
       }},
      {"ZYNPathElement::SetOffsetForSearch", Kind::kRaiseOnly,
       [&] {
         // The offset may stay set on the shared path, so the rows that search it, Search and
         // FindObject, stand above this one.
         path->SetOffsetForSearch(1);
         return 0;
       }},
      // Product structure and navigator trees.
      {"ZYNIQXRNavTOS::GetNavigateObject", Kind::kResult,
       [&] {
         ZYNBaseUnknown* navigate = nullptr;
         const HRESULT status = tree->GetNavigateObject(vehicle["Hub.1"], navigate);
         if (navigate != nullptr) navigate->Release();
         return status;
       }},
      {"ZYNIImmInstanceNavigate::GetOccurrences", Kind::kResult,
       [&] {
         ZYNListPtrZYNIImmOccurrenceNavigate occurrences;
         const HRESULT status = instanceNavigate->GetOccurrences(occurrences);
         // Each entry came with a reference of its own, and the list holds plain pointers that it
         // does not release.
         ReleaseAll(occurrences);
         return status;
       }},
      {"ZYNIImmReferenceNavigate::GetOccurrences", Kind::kResult,
       [&] {
         ZYNListPtrZYNIImmOccurrenceNavigate occurrences;
         const HRESULT status = referenceNavigate->GetOccurrences(occurrences);
         ReleaseAll(occurrences);
         return status;
       }},
      {"ZYNIImmOccurrenceNavigate::GetParentOccurrence", Kind::kResult,
       [&] {
         ZYNIImmOccurrenceNavigate* parent = nullptr;
         const HRESULT status = occurrence->GetParentOccurrence(parent);
         if (parent != nullptr) parent->Release();
         return status;
       }},
      {"ZYNIImmUITreeNode::GetParentNode", Kind::kPointer,
       [&] { return Given(uiNode->GetParentNode().Get()); }},
      {"ZYNIImmContainedObject::GetContainer", Kind::kResult,
       [&] {
         ZYNBaseUnknown* container = nullptr;
         const HRESULT status = ZYNIImmContainedObject_var(vehicle["Car"])->GetContainer(container);
         if (container != nullptr) container->Release();
         return status;
       }},
      {"ZYNIImmNavigateFactory::CreateNavigateObject", Kind::kResult,
       [&] {
         ZYNBaseUnknown* navigate = nullptr;
         const HRESULT status = factory->CreateNavigateObject(tree.Get(), vehicle["Car"], navigate);
         if (navigate != nullptr) navigate->Release();
         return status;
       }},
      {"ZYNIQXRNavObjAttrRead::GetAttrValue", Kind::kResult,
       [&] {
         ZYNUnicodeString value;
         return ZYNIQXRNavObjAttrRead_var(vehicle["Body.1"])->GetAttrValue("IsRoot", value);
       }},
      {"ZYNINavigateObject::GetChildNodes", Kind::kPointer,
       [&] {
         const ZYNINavigateObject_var navigation(vehicle["Car"]);
         // The list is handed over to the caller: the unique_ptr deletes it, and the references of
         // its elements go with it. A null answer is simply not deleted.
         const std::unique_ptr<ZYNListValZYNBaseUnknown_var> children(navigation->GetChildNodes());
         return Given(children.get());
       }},
      {"ZYNIPLMComponent::GetComponentAdpType", Kind::kResult,
       [&] {
         ZYNIAdpType* adpType = nullptr;
         const HRESULT status = ZYNIPLMComponent_var(vehicle["Car"])->GetComponentAdpType(&adpType);
         if (adpType != nullptr) adpType->Release();
         return status;
       }},
      {"ZYNIPLMComponentsSet::GetComponents", Kind::kResult,
       [&] {
         ZYNListPtrZYNIPLMComponent components;
         const HRESULT status = set->GetComponents(components);
         ReleaseAll(components);
         return status;
       }},
      {"ZYNPLMType::GetAdpTypeFromPLMTypeId", Kind::kResult,
       [] {
         ZYNIAdpType* adpType = nullptr;
         const HRESULT status =
             ZYNPLMType::GetAdpTypeFromPLMTypeId(ZYNPLMTypeId("Product"), adpType);
         if (adpType != nullptr) adpType->Release();
         return status;
       }},
      {"ZYNIAdpType::GetPLMTypeId", Kind::kResult,
       [&] {
         ZYNPLMTypeId id;
         return typeHandle->GetPLMTypeId(id);
       }},
      {"ZYNImmModelServices::GetApplicativeItf", Kind::kResult,
       [&] {
         void* applicative = nullptr;
         const HRESULT status = ZYNImmModelServices::GetApplicativeItf(
             typeHandle.Get(), "NavigateFactory", IID_ZYNIImmNavigateFactory, &applicative,
             nullptr);
         if (applicative != nullptr) static_cast<ZYNBaseUnknown*>(applicative)->Release();
         return status;
       }},
      // The PLM session.
      {"ZYNPLMID::GetPLMIDFromAdpIdentificator", Kind::kResult,
       [] {
         ZYNPLMID id;
         // Null is enough as an identifier here. The row does not need the operation to succeed,
         // only to give the same answer each time and one that is not 7.
         return ZYNPLMID::GetPLMIDFromAdpIdentificator(nullptr, id);
       }},
      {"ZYNPLMSessionHelpers::PrepareLoad", Kind::kResult,
       [&] {
         ZYNPLMBag bag;
         ZYNListValZYNPLMID ids;
         // Null, an empty bag and an empty list do for the same reason: what the call answers does
         // not matter as long as it is steady and differs from the injected result.
         return helpers->PrepareLoad(bag, nullptr, ZYNPLMQEState_Open, ids, 0, 0);
       }},
      {"ZYNPLMSessionHelpers::Commit", Kind::kResult,
       [&] { return helpers->Commit(nullptr, nullptr); }},
      {"ZYNPLMSessionHelpers::GetRoots", Kind::kResult,
       [&] {
         ZYNListValZYNBaseUnknown_var roots;
         return helpers->GetRoots(roots);
       }},
  };

  // The value injected into each kResult row. It must differ from what the row's own work gives,
  // which the ASSERT_NE in the loop checks row by row.
  constexpr int kInjected = 7;
  const std::vector<std::string>& listed = control::FaultOperations();
  // Sorted, each name once: a tool looks a name up by halves.
  EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
  // Looks for two equal neighbours. This proves that no name is listed twice only because the list
  // is sorted, which puts equal names side by side.
  EXPECT_EQ(std::adjacent_find(listed.begin(), listed.end()), listed.end());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.operation);
    EXPECT_TRUE(std::binary_search(listed.begin(), listed.end(), std::string(row.operation)));
    // The answer without a fault, taken first. The two later comparisons with it show that neither
    // the raise nor the injected result outlives its one call or leaves the scene changed.
    const int real = row.call();
    // Emptied after the plain call, so that the entries looked at next can only come from the call
    // that raises.
    control::ClearJournal();
    control::InjectRaise(row.operation);
    EXPECT_THROW(row.call(), zynhost::InjectedFault);
    EXPECT_EQ(LastCall(), row.operation);  // journalled under the name, before raising
    EXPECT_EQ(LastResultOf(row.operation), "raised");
    EXPECT_EQ(row.call(), real);  // the raise was for one call
    if (row.kind == Kind::kRaiseOnly) continue;
    // For a pointer the injected result is 0, which stands for null, and Given turns a null
    // pointer into 0. One comparison therefore serves both kinds.
    const int injected = row.kind == Kind::kResult ? kInjected : 0;
    // With equal values the check of the injected call would pass even if the fault never fired.
    // This ends the whole test and not just the row.
    ASSERT_NE(real, injected) << "the row cannot tell the injection from the work";
    control::InjectResult(row.operation, injected, 1);
    control::ClearJournal();
    EXPECT_EQ(row.call(), injected);
    // The journal shows the injected result as the call gave it: a status by
    // its name, a number as it is, a pointer as null.
    if (row.kind == Kind::kPointer) {
      EXPECT_EQ(LastResultOf(row.operation), "null");
    } else {
      // Only the start of the text is compared, so anything the journal adds after the number or
      // the status name does not matter. Either form is accepted, as the rows mix statuses with
      // plain numbers.
      EXPECT_THAT(LastResultOf(row.operation),
                  testing::AnyOf(testing::StartsWith(std::to_string(kInjected)),
                                 testing::StartsWith(control::StatusName(kInjected))));
    }
    EXPECT_EQ(row.call(), real);
  }
  // Every operation a fault can be injected into has its row here, so that
  // a fault point that never fires shows; the steps of a repository save
  // have a table of their own, with the old file kept at each.
  for (const std::string& operation : listed) {
    // The steps of a save cannot be called on their own from a row. One of them,
    // os::OutputFile::Flush, is failed through SaveRepository in the test of the flush below.
    if (operation.starts_with("RepositorySave::") || operation.starts_with("os::")) continue;
    // The loop above checked that each row's name is listed; this checks the other direction. A
    // name added to the list of the host without a row here fails with its name in the message.
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                            [&](const Row& row) { return row.operation == operation; }))
        << operation << " has no row";
  }
  // The references from the instantiation and from new. The table still refers to both pointers
  // but is not called again.
  highlighter->Release();
  publisher->Release();
}

// A fault for no call at all is no fault: nothing fires.
TEST_F(FaultInjectionTest, AFaultForNoCallNeverFires) {
  scene::FrameScene frame;
  ZYNPathElement* path = frame.Path({frame.Object("A")});
  // The number of calls is the second argument of a raise but the third of a result, after the
  // result itself. Both are 0 here, so the path answers with its real size of 1.
  control::InjectRaise("ZYNPathElement::GetSize", 0);
  control::InjectResult("ZYNPathElement::GetSize", 9, 0);
  EXPECT_EQ(path->GetSize(), 1);
  EXPECT_EQ(control::FaultsFired("ZYNPathElement::GetSize"), 0U);
}

TEST_F(FaultInjectionTest, CountToSkipFailsOnlyTheLaterCalls) {
  scene::FrameScene frame;
  ZYNPathElement* path = frame.Path({frame.Object("A")});

  // The arguments are the result, the calls to fail and the calls to skip. With one of each, the
  // three calls give 1, 9 and 1.
  control::InjectResult("ZYNPathElement::GetSize", 9, 1, 1);
  EXPECT_EQ(path->GetSize(), 1);
  EXPECT_EQ(path->GetSize(), 9);
  EXPECT_EQ(path->GetSize(), 1);

  // A negative count to skip skips none.
  control::InjectResult("ZYNPathElement::GetSize", 9, 1, -1);
  EXPECT_EQ(path->GetSize(), 9);
  EXPECT_EQ(path->GetSize(), 1);

  // A count of -1 does not stop at the first hit: with two calls skipped, the four calls give 1,
  // 1, 9 and 9.
  control::InjectResult("ZYNPathElement::GetSize", 9, -1, 2);
  EXPECT_EQ(path->GetSize(), 1);
  EXPECT_EQ(path->GetSize(), 1);
  EXPECT_EQ(path->GetSize(), 9);
  EXPECT_EQ(path->GetSize(), 9);
  // That fault is still waiting to answer, so it is cleared before the next part counts its calls.
  control::ClearFaults();

  // For a raise the arguments are the calls to fail and the calls to skip, so only the middle one
  // of the three calls raises.
  control::InjectRaise("ZYNPathElement::GetSize", 1, 1);
  EXPECT_NO_THROW(path->GetSize());
  EXPECT_THROW(path->GetSize(), zynhost::InjectedFault);
  EXPECT_NO_THROW(path->GetSize());

  // Raises and results are counted apart; a raise comes first.
  control::InjectRaise("ZYNPathElement::GetSize", 1);
  control::InjectResult("ZYNPathElement::GetSize", 9, 1);
  EXPECT_THROW(path->GetSize(), zynhost::InjectedFault);
  // The call that raised did not use up the injected result, which is still there for this one.
  EXPECT_EQ(path->GetSize(), 9);
}

TEST_F(FaultInjectionTest, AnswersCarryOutputs) {
  scene::StructureScene structure;
  Vehicle vehicle(structure);
  ZYNIQXRNavTOS_var tree(vehicle.tree);

  // A read that fails and still fills its value, with or without the work.
  ZYNIQXRNavObjAttrRead_var body(vehicle["Body.1"]);
  // A starting text that no answer here gives, so each later value shows that the call wrote it.
  // AfterWork does the real read first and changes only the status, which is why the value becomes
  // 1 beside E_FAIL.
  ZYNUnicodeString value("untouched");
  control::InjectAnswer("ZYNIQXRNavObjAttrRead::GetAttrValue", control::AfterWork(E_FAIL), 1);
  EXPECT_EQ(body->GetAttrValue("IsRoot", value), E_FAIL);
  EXPECT_STREQ(value.ConvertToChar(), "1");
  control::InjectAnswer("ZYNIQXRNavObjAttrRead::GetAttrValue", control::WithText(E_FAIL, "0"), 1);
  // The real value is 1, as the read before showed, so the 0 that follows can come only from the
  // text of the answer.
  EXPECT_EQ(body->GetAttrValue("IsRoot", value), E_FAIL);
  EXPECT_STREQ(value.ConvertToChar(), "0");
  ZYNSysSettingRepository* repository = ZYNSysSettingRepository::GetRepository("Faults", 0);
  ZYNUnicodeString stored("kept");
  // WriteAttr answers 1 when it has stored the value, and not S_OK, which is 0.
  ASSERT_EQ(repository->WriteAttr("A", &stored), 1);
  control::InjectAnswer("ZYNSysSettingRepository::ReadAttr", control::AfterWork(0), 1);
  // The variable still holds 0 from the read above, so finding the stored text in it shows that
  // the repository was really read although the answer says 0.
  EXPECT_EQ(repository->ReadAttr("A", &value), 0);
  EXPECT_STREQ(value.ConvertToChar(), "kept");
  // An answer given no result gives 0.
  control::InjectAnswer("ZYNSysSettingRepository::ReadAttr", control::Answer{}, 1);
  EXPECT_EQ(repository->ReadAttr("A", &value), 0);

  // A query that fails and still hands back its pointer, borrowed.
  ZYNBaseUnknown* car = vehicle["Car"];
  const int references = control::ReferenceCount(car);
  void* itf = nullptr;
  control::InjectAnswer("ZYNBaseUnknown::QueryInterface", control::AfterWork(E_FAIL), 1);
  EXPECT_EQ(car->QueryInterface(IID_ZYNIPLMComponent, &itf), E_FAIL);
  EXPECT_NE(itf, nullptr);
  // The count is the same as before the query, so this pointer came without a reference. That is
  // why no Release follows here, unlike after a query that succeeds.
  EXPECT_EQ(control::ReferenceCount(car), references);

  // Lists with a null entry after their own.
  control::InjectAnswer("ZYNINavigateObject::GetChildNodes", control::WithNullEntry(S_OK), 1);
  const ZYNINavigateObject_var navigation(car);
  const std::unique_ptr<ZYNListValZYNBaseUnknown_var> children(navigation->GetChildNodes());
  ASSERT_EQ(children->Size(), 4);  // Axle.1, Axle.2, Body.1, null
  EXPECT_EQ((*children)[4].Get(), nullptr);
  ZYNBaseUnknown* navigate = nullptr;
  ASSERT_EQ(tree->GetNavigateObject(vehicle["Hub.1"], navigate), S_OK);
  ZYNIImmInstanceNavigate_var hub(navigate);
  navigate->Release();
  control::InjectAnswer("ZYNIImmInstanceNavigate::GetOccurrences", control::WithNullEntry(S_OK), 1);
  ZYNListPtrZYNIImmOccurrenceNavigate occurrences;
  EXPECT_EQ(hub->GetOccurrences(occurrences), S_OK);
  // Two occurrences of Hub.1 and then the null entry at position 3. ReleaseAll below passes over
  // the null and gives back the other two.
  ASSERT_EQ(occurrences.Size(), 3);
  EXPECT_EQ(occurrences[3], nullptr);
  ReleaseAll(occurrences);

  // A navigate object of the caller's choosing, with a reference for the caller.
  auto* neither = new Widget;
  control::InjectAnswer("ZYNIQXRNavTOS::GetNavigateObject", control::WithObject(S_OK, neither), 1);
  // The variable still holds the pointer released above. Cleared, it cannot be mistaken for an
  // answer if the call hands nothing back.
  navigate = nullptr;
  EXPECT_EQ(tree->GetNavigateObject(vehicle["Hub.1"], navigate), S_OK);
  EXPECT_EQ(navigate, neither);
  // One reference from new and one for the caller of GetNavigateObject. The two releases that
  // follow balance them, the first through the pointer that was handed out.
  EXPECT_EQ(control::ReferenceCount(neither), 2);
  navigate->Release();
  neither->Release();
}

// Every operation that hands an answer's object back through an out-parameter
// hands it with a reference for the caller, and leaves the object it was
// given no weaker: the caller's Release balances it.
TEST_F(FaultInjectionTest, AnAnsweredObjectIsHandedOverWithAReferenceForTheCaller) {
  scene::StructureScene structure;
  Vehicle vehicle(structure);
  ZYNIQXRNavTOS_var tree(vehicle.tree);
  ZYNIAdpType_var typeHandle = ProductType();
  ZYNIImmNavigateFactory_var factory = NavigateFactoryOf(typeHandle.Get());
  ASSERT_NE(factory, nullptr);
  ZYNIImmOccurrenceNavigate_var occurrence(
      structure.OccurrenceNavigate(vehicle.Occurrence("Car/Axle.1")));
  // An occurrence other than the parent of Car/Axle.1, so that the GetParentOccurrence row cannot
  // get it from the real work.
  ZYNIImmOccurrenceNavigate_var other(
      structure.OccurrenceNavigate(vehicle.Occurrence("Car/Body.1")));
  ZYNBaseUnknown_var widget(new Widget);
  // Gives back the reference from new; the handle alone keeps the widget alive until the end of
  // the test.
  widget->Release();

  // An operation, the object its answer carries, and a call that brings the operation's own type
  // of out-parameter down to a base pointer. The loop can then treat every row alike.
  struct HandOverRow {
    const char* operation;
    ZYNBaseUnknown* given;  // the answer's object, of the type the operation hands back
    std::function<HRESULT(ZYNBaseUnknown*& out)> call;
  };
  // A plain widget serves where the out-parameter is a void or a base pointer. The rows with a
  // typed out-parameter get an object of that type, since the pointer handed back is used as one.
  const std::vector<HandOverRow> rows = {
      {"ZYNInstantiateComponent", widget.Get(),
       [](ZYNBaseUnknown*& out) {
         void* made = nullptr;
         const HRESULT status =
             ZYNInstantiateComponent("ZYNXHiliteProvider", IID_ZYNIXHiliteProvider, &made);
         out = static_cast<ZYNBaseUnknown*>(made);
         return status;
       }},
      {"ZYNBaseUnknown::QueryInterface", widget.Get(),
       [&](ZYNBaseUnknown*& out) {
         void* found = nullptr;
         const HRESULT status = vehicle["Car"]->QueryInterface(IID_ZYNIPLMComponent, &found);
         out = static_cast<ZYNBaseUnknown*>(found);
         return status;
       }},
      {"ZYNImmModelServices::GetApplicativeItf", widget.Get(),
       [&](ZYNBaseUnknown*& out) {
         void* found = nullptr;
         const HRESULT status = ZYNImmModelServices::GetApplicativeItf(
             typeHandle.Get(), "NavigateFactory", IID_ZYNIImmNavigateFactory, &found, nullptr);
         out = static_cast<ZYNBaseUnknown*>(found);
         return status;
       }},
      {"ZYNIQXRNavTOS::GetNavigateObject", widget.Get(),
       [&](ZYNBaseUnknown*& out) { return tree->GetNavigateObject(vehicle["Hub.1"], out); }},
      {"ZYNIImmOccurrenceNavigate::GetParentOccurrence", other.Get(),
       [&](ZYNBaseUnknown*& out) {
         ZYNIImmOccurrenceNavigate* parent = nullptr;
         const HRESULT status = occurrence->GetParentOccurrence(parent);
         // The reference that came with parent passes to out; the loop releases it, so it must not
         // be released here.
         out = parent;
         return status;
       }},
      {"ZYNIImmContainedObject::GetContainer", widget.Get(),
       [&](ZYNBaseUnknown*& out) {
         return ZYNIImmContainedObject_var(vehicle["Car"])->GetContainer(out);
       }},
      {"ZYNIImmNavigateFactory::CreateNavigateObject", widget.Get(),
       [&](ZYNBaseUnknown*& out) {
         return factory->CreateNavigateObject(tree.Get(), vehicle["Car"], out);
       }},
      {"ZYNIPLMComponent::GetComponentAdpType", typeHandle.Get(),
       [&](ZYNBaseUnknown*& out) {
         ZYNIAdpType* adpType = nullptr;
         const HRESULT status = ZYNIPLMComponent_var(vehicle["Car"])->GetComponentAdpType(&adpType);
         out = adpType;
         return status;
       }},
      {"ZYNPLMType::GetAdpTypeFromPLMTypeId", typeHandle.Get(),
       [](ZYNBaseUnknown*& out) {
         ZYNIAdpType* adpType = nullptr;
         const HRESULT status =
             ZYNPLMType::GetAdpTypeFromPLMTypeId(ZYNPLMTypeId("Product"), adpType);
         out = adpType;
         return status;
       }},
  };
  for (const HandOverRow& row : rows) {
    SCOPED_TRACE(row.operation);
    // Read before the answer is set, so that a reference kept back by the answer itself would show
    // in the two counts below as well.
    const int references = control::ReferenceCount(row.given);
    control::InjectAnswer(row.operation, control::WithObject(S_OK, row.given), 1);
    ZYNBaseUnknown* out = nullptr;
    EXPECT_EQ(row.call(out), S_OK);
    // Shows that the object came from the answer. The equality below cannot do this alone where
    // the real work may give the same object, as for typeHandle, which was itself got for the type
    // Product.
    EXPECT_EQ(control::FaultsFired(row.operation), 1U);
    // Stops the test on null, as the lines after it call through out.
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->IsEqual(row.given));
    EXPECT_EQ(control::ReferenceCount(row.given), references + 1);
    out->Release();
    // The caller's one Release must bring the count back to where it was: a higher count would be
    // a leaked reference, and a lower one would take a reference from the handle that keeps the
    // object.
    EXPECT_EQ(control::ReferenceCount(row.given), references);
  }
}

TEST_F(FaultInjectionTest, RecordCanCaptureAndReplayAtOnce) {
  // Taking the variable away and restarting gives a host that neither captures nor replays, so
  // GetMain has no record to hand out until one is injected.
  SetEnv("ZYNHOST_RECORD", nullptr);
  RestartHost();
  EXPECT_EQ(ZYNRecord::GetMain(), nullptr);
  control::InjectResult("ZYNRecord::GetMain", 1, 1);
  ZYNRecord* record = ZYNRecord::GetMain();
  ASSERT_NE(record, nullptr);
  // The injected 1 makes GetMain give the record but switches no mode on, so both questions still
  // answer 0.
  EXPECT_EQ(record->IsCapture(), 0);
  EXPECT_EQ(record->IsReplay(), 0);

  const std::string file = (SettingsDir() / "record.json").string();
  // The part before the first colon chooses the mode, and the rest is the path of the record file,
  // kept in the settings directory of the test.
  SetEnv("ZYNHOST_RECORD", ("capture:" + file).c_str());
  RestartHost();
  // The record is the same object after a restart, so the pointer taken before it can still be
  // used for the questions below.
  ASSERT_EQ(ZYNRecord::GetMain(), record);
  // Capture comes from the environment and replay from this injection, so the two answers of 1
  // have different sources.
  control::InjectResult("ZYNRecord::IsReplay", 1);
  EXPECT_EQ(record->IsCapture(), 1);
  EXPECT_EQ(record->IsReplay(), 1);
  // An injected 0 hides the record although the environment asks for one, the reverse of the
  // injected 1 above.
  control::InjectResult("ZYNRecord::GetMain", 0, 1);
  EXPECT_EQ(ZYNRecord::GetMain(), nullptr);
  SetEnv("ZYNHOST_RECORD", nullptr);
}

TEST_F(FaultInjectionTest, SaveFlushesWhatItWroteBeforeReplacingTheFile) {
  ZYNSysSettingRepository* repository = ZYNSysSettingRepository::GetRepository("Flushed", 0);
  ZYNUnicodeString value("old");
  ASSERT_EQ(repository->WriteAttr("A", &value), 1);
  // The first save has to succeed, as it makes the file whose bytes are kept for the comparison at
  // the end.
  ASSERT_EQ(repository->SaveRepository(nullptr), S_OK);
  const std::string saved = ReadBytes(SettingsDir() / "settings" / "Flushed.json");
  value = "new";
  // The repository in memory now differs from the file, so a save that replaced the file in spite
  // of the failed flush would change its bytes.
  ASSERT_EQ(repository->WriteAttr("A", &value), 1);
  // The system's flush fails: the save says so and the old file stays.
  control::InjectResult("os::OutputFile::Flush", E_FAIL, 1);
  EXPECT_TRUE(FAILED(repository->SaveRepository(nullptr)));
  // Shows that the save got as far as the flush. Without this check, a save that failed at an
  // earlier step would pass the test too.
  EXPECT_EQ(control::FaultsFired("os::OutputFile::Flush"), 1U);
  EXPECT_EQ(ReadBytes(SettingsDir() / "settings" / "Flushed.json"), saved);
}

TEST_F(FaultInjectionTest, NavigateFactoryIsLookedUpForTheInterfaceAsked) {
  scene::StructureScene structure;
  Vehicle vehicle(structure);
  ZYNIAdpType* type = nullptr;
  ASSERT_EQ(ZYNPLMType::GetAdpTypeFromPLMTypeId(ZYNPLMTypeId("Product"), type), S_OK);
  void* itf = nullptr;
  // The factory is registered under this name but does not offer the interface asked for, so the
  // lookup must fail and leave the pointer null.
  EXPECT_EQ(ZYNImmModelServices::GetApplicativeItf(type, "NavigateFactory", IID_ZYNIQXRNavTOS, &itf,
                                                   nullptr),
            E_NOINTERFACE);
  EXPECT_EQ(itf, nullptr);
  EXPECT_EQ(ZYNImmModelServices::GetApplicativeItf(type, "NavigateFactory", IID_ZYNBaseUnknown,
                                                   &itf, nullptr),
            S_OK);
  ASSERT_NE(itf, nullptr);
  // Asked for as a base object, the pointer must still lead to the factory: a handle of the
  // factory type built from it is not null. That handle is a temporary and gives back its own
  // reference at the end of the statement.
  EXPECT_NE(ZYNIImmNavigateFactory_var(static_cast<ZYNBaseUnknown*>(itf)), nullptr);
  // The reference handed over by the second lookup. The first one failed with a null pointer and
  // left nothing to release.
  static_cast<ZYNBaseUnknown*>(itf)->Release();
  type->Release();
}

TEST_F(FaultInjectionTest, JournalHoldsTheArgumentsTheHostIgnores) {
  auto* publisher = new Widget;
  int data = 0;
  // The subscriber is null but the data is not, so the entry checked below cannot read "null" when
  // the data is recorded.
  const int id = AddCallback(publisher, nullptr, "E", &Listener::OnEvent, &data);
  RemoveCallback(publisher, nullptr, id);
  const std::vector<control::JournalEntry> journal = control::Journal();
  ASSERT_FALSE(journal.empty());
  // The oldest entry must be the registration, so creating the widget before it must not put a
  // call in the journal. The removal comes after it.
  EXPECT_EQ(journal.front().call, "AddCallback");
  // The call has five arguments and the journal keeps four texts. The size is an ASSERT because
  // the next line reads the one at index 3.
  ASSERT_EQ(journal.front().arguments.size(), 4U);
  EXPECT_NE(journal.front().arguments[3], "null");
  publisher->Release();
}

}  // namespace
}  // namespace zyntest

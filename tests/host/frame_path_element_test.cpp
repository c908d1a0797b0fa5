// tests/host/frame_path_element_test.cpp - the host's path: held elements, value semantics, walks,
// allocator forms.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "host/control/control.h"
#include "host/frame/frame_scene.h"
#include "platform/frame_interfaces.h"
#include "platform/path_element.h"
#include "tests/support/host_test.h"
#include "tests/support/test_widget.h"

namespace zyntest {
namespace {

namespace control = zynhost::control;
using zynhost::scene::FrameScene;
using PathElementTest = HostTest;
using PathElementDeathTest = HostTest;

// Restarts the top-down walk itself, so the result does not depend on where earlier calls left the
// position. It leaves that walk at its end, so a test that goes on stepping by hand must call
// InitToTopElement again. The pointers returned carry no reference for the caller and are only
// compared.
std::vector<ZYNBaseUnknown*> WalkDown(ZYNPathElement& path) {
  std::vector<ZYNBaseUnknown*> seen;
  path.InitToTopElement();
  for (ZYNBaseUnknown* e = path.NextChildElement(); e != nullptr; e = path.NextChildElement()) {
    seen.push_back(e);
  }
  return seen;
}

// The mirror of WalkDown for the leaf-up walk: a path of a, b, c gives c, b, a, ending at the
// first null.
std::vector<ZYNBaseUnknown*> WalkUp(ZYNPathElement& path) {
  std::vector<ZYNBaseUnknown*> seen;
  path.InitToLeafElement();
  for (ZYNBaseUnknown* e = path.NextFatherElement(); e != nullptr; e = path.NextFatherElement()) {
    seen.push_back(e);
  }
  return seen;
}

// A class of the navigator's kind: derived from the path, no data of its own.
class DerivedPath final : public ZYNPathElement {
 public:
  explicit DerivedPath(const ZYNBaseUnknown* object) : ZYNPathElement(object) {}
};

TEST_F(PathElementTest, ElementsAreHeldOnceByEachPathAndCopiesAreIndependentValues) {
  FrameScene scene;
  ZYNBaseUnknown* a = scene.Object("A");
  ZYNBaseUnknown* b = scene.Object("B");
  ZYNBaseUnknown* c = scene.Object("C");
  {
    ZYNPathElement path(a);
    EXPECT_EQ(path.AddChildElement(b, nullptr), S_OK);
    EXPECT_EQ(control::ReferenceCount(a), 2);  // the scene's and the path's
    ZYNPathElement copy(path);
    EXPECT_EQ(control::ReferenceCount(a), 3);
    EXPECT_EQ(copy == path, 1);

    copy.AddChildElement(c, nullptr);  // the original does not change
    EXPECT_EQ(path.GetSize(), 2);
    EXPECT_EQ(copy.GetSize(), 3);
    EXPECT_EQ(copy == path, 0);

    copy = path;  // assignment drops what the copy held before
    EXPECT_EQ(control::ReferenceCount(c), 1);
    EXPECT_EQ(control::ReferenceCount(b), 3);
    const ZYNPathElement& same = copy;
    copy = same;  // self-assignment keeps the elements alive
    EXPECT_EQ(WalkDown(copy), (std::vector<ZYNBaseUnknown*>{a, b}));

    ZYNPathElement empty(nullptr);
    EXPECT_EQ(empty.GetSize(), 0);
    empty.InitToTopElement();
    EXPECT_EQ(empty.NextChildElement(), nullptr);
  }
  EXPECT_EQ(control::ReferenceCount(a), 1);
  EXPECT_EQ(control::ReferenceCount(b), 1);
}

// Two paths are equal when every element is, the leaf as much as the top; a
// null child is refused and leaves the path as it was.
TEST_F(PathElementTest, PathsAreEqualElementByElementAndRefuseANullChild) {
  FrameScene scene;
  ZYNBaseUnknown* a = scene.Object("A");
  ZYNBaseUnknown* b = scene.Object("B");
  ZYNBaseUnknown* c = scene.Object("C");
  const ZYNPathElement& path = *scene.Path({a, b});
  struct Row {
    const char* name;
    zynhost::scene::Elements other;
    int equal;
  };
  for (const Row& row : {Row{"the same", {a, b}, 1}, Row{"another leaf", {a, c}, 0},
                         Row{"another top", {c, b}, 0}, Row{"longer", {a, b, c}, 0}}) {
    SCOPED_TRACE(row.name);
    const ZYNPathElement& other = *scene.Path(row.other);
    EXPECT_EQ(path == other, row.equal);
    EXPECT_EQ(other == path, row.equal);
  }
  ZYNPathElement grown(a);
  EXPECT_EQ(grown.AddChildElement(nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(grown.GetSize(), 1);
}

TEST_F(PathElementTest, TheTwoWalksRunIndependentlyAndRestartWhenTheChainChanges) {
  FrameScene scene;
  ZYNBaseUnknown* a = scene.Object("A");
  ZYNBaseUnknown* b = scene.Object("B");
  ZYNBaseUnknown* c = scene.Object("C");
  ZYNPathElement* path = scene.Path({a, b, c});

  EXPECT_EQ(WalkDown(*path), (std::vector<ZYNBaseUnknown*>{a, b, c}));
  EXPECT_EQ(WalkUp(*path), (std::vector<ZYNBaseUnknown*>{c, b, a}));

  // Both walks are set before either moves, and the steps then alternate. With one shared position
  // the third and fourth steps could not both arrive at b.
  path->InitToTopElement();
  path->InitToLeafElement();
  EXPECT_EQ(path->NextChildElement(), a);
  EXPECT_EQ(path->NextFatherElement(), c);
  EXPECT_EQ(path->NextChildElement(), b);  // the leaf-up walk did not move this one
  EXPECT_EQ(path->NextFatherElement(), b);

  // Drops the leaf c while both walks stand at b. Without a restart the top-down walk would be
  // past the end of the new chain a, b, and the leaf-up walk would go on to a; instead they start
  // again and give a and b.
  path->RemoveChildElement();
  EXPECT_EQ(path->NextChildElement(), a);  // back at the top after a change
  EXPECT_EQ(path->NextFatherElement(), b);
}

// What both walks give from where they stand, with no Init first: a path at
// its start gives its chain top first, then leaf first.
std::vector<ZYNBaseUnknown*> WalksAsTheyStand(ZYNPathElement& path) {
  std::vector<ZYNBaseUnknown*> seen;
  for (ZYNBaseUnknown* e = path.NextChildElement(); e != nullptr; e = path.NextChildElement()) {
    seen.push_back(e);
  }
  for (ZYNBaseUnknown* e = path.NextFatherElement(); e != nullptr; e = path.NextFatherElement()) {
    seen.push_back(e);
  }
  return seen;
}

// Each walk one step on, so that a walk that did not restart shows.
void WalkOneStepEach(ZYNPathElement& path) {
  path.InitToTopElement();
  path.NextChildElement();
  path.InitToLeafElement();
  path.NextFatherElement();
}

// A new path, a copy, an assigned path and a path whose chain was changed in
// any way have both walks at their start, whatever the walks of the path or
// its source had done.
TEST_F(PathElementTest, EveryNewOrChangedChainHasBothWalksAtTheirStart) {
  FrameScene scene;
  ZYNBaseUnknown* a = scene.Object("A");
  ZYNBaseUnknown* b = scene.Object("B");
  ZYNBaseUnknown* c = scene.Object("C");
  ZYNBaseUnknown* d = scene.Object("D");
  ZYNPathElement* source = scene.Path({a, b, c});
  WalkOneStepEach(*source);

  ZYNPathElement fresh(a);
  EXPECT_EQ(WalksAsTheyStand(fresh), (std::vector<ZYNBaseUnknown*>{a, a}));
  ZYNPathElement copy(*source);
  EXPECT_EQ(WalksAsTheyStand(copy), (std::vector<ZYNBaseUnknown*>{a, b, c, c, b, a}));
  // An empty path given its first element, whichever way.
  for (const auto add : {&ZYNPathElement::AddChildElement, &ZYNPathElement::AddFatherElement,
                         &ZYNPathElement::AddBrotherElement}) {
    ZYNPathElement empty;
    WalksAsTheyStand(empty);
    (empty.*add)(d, nullptr);
    EXPECT_EQ(WalksAsTheyStand(empty), (std::vector<ZYNBaseUnknown*>{d, d}));
  }

  const struct {
    const char* change;
    std::function<void(ZYNPathElement&)> apply;
    std::vector<ZYNBaseUnknown*> walks;
  } rows[] = {
      {"assigned", [&](ZYNPathElement& p) { p = *source; }, {a, b, c, c, b, a}},
      {"AddChildElement",
       [&](ZYNPathElement& p) { p.AddChildElement(a, nullptr); },
       {d, c, b, a, a, b, c, d}},
      {"AddFatherElement",
       [&](ZYNPathElement& p) { p.AddFatherElement(a, nullptr); },
       {a, d, c, b, b, c, d, a}},
      {"AddBrotherElement",
       [&](ZYNPathElement& p) { p.AddBrotherElement(a, nullptr); },
       {d, c, a, a, c, d}},
      {"RemoveElement", [&](ZYNPathElement& p) { p.RemoveElement(b); }, {d, c, c, d}},
      {"RemoveChildElement", [](ZYNPathElement& p) { p.RemoveChildElement(); }, {d, c, c, d}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.change);
    ZYNPathElement path(d);
    path.AddChildElement(c, nullptr);
    path.AddChildElement(b, nullptr);
    WalkOneStepEach(path);
    row.apply(path);
    EXPECT_EQ(WalksAsTheyStand(path), row.walks);
  }
}

TEST_F(PathElementTest, PathBuiltLeafFirstWithAddFatherElementReadsFromTheTop) {
  FrameScene scene;
  ZYNBaseUnknown* top = scene.Object("T");
  ZYNBaseUnknown* middle = scene.Object("M");
  ZYNBaseUnknown* leaf = scene.Object("L");
  // The path starts as L alone, and each father goes in front of what is there: L, then M L, then
  // T M L. The refused null adds nothing, as the walk of three elements shows.
  ZYNPathElement path(leaf);
  EXPECT_EQ(path.AddFatherElement(middle, nullptr), S_OK);
  EXPECT_EQ(path.AddFatherElement(top, nullptr), S_OK);
  EXPECT_EQ(path.AddFatherElement(nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(WalkDown(path), (std::vector<ZYNBaseUnknown*>{top, middle, leaf}));
}

TEST_F(PathElementTest, CloneIsANewPathWithOneReferenceForTheCaller) {
  FrameScene scene;
  ZYNBaseUnknown* a = scene.Object("A");
  ZYNBaseUnknown* b = scene.Object("B");
  ZYNPathElement* path = scene.Path({a, b});
  // Moves the source's walk past a before cloning. A clone that copied the position would answer b
  // at its first step, so its a below proves a fresh walk, while the source still goes on to b.
  path->InitToTopElement();
  path->NextChildElement();

  ZYNPathElement* clone = path->Clone();
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(clone, path);
  EXPECT_EQ(control::ReferenceCount(clone), 1);
  EXPECT_EQ(*clone == *path, 1);
  EXPECT_EQ(clone->NextChildElement(), a);  // its walk starts at the top
  EXPECT_EQ(path->NextChildElement(), b);
  // The scene, the path and the clone each hold a. The clone has a single reference, so releasing
  // it destroys it and brings a back to 2.
  EXPECT_EQ(control::ReferenceCount(a), 3);
  clone->Release();
  EXPECT_EQ(control::ReferenceCount(a), 2);

  // Makes the very next allocation fail, which Clone reports as null rather than as an exception.
  control::FailAllocation(1);
  EXPECT_EQ(path->Clone(), nullptr);
}

// A path handed back in place of the work's, by an injected answer, is a new
// path for the caller all the same: one reference added, which the caller
// gives back.
TEST_F(PathElementTest, InjectedPathAnswerCarriesAReferenceForTheCaller) {
  FrameScene scene;
  ZYNBaseUnknown* a = scene.Object("A");
  ZYNPathElement* path = scene.Path({a});
  ZYNPathElement* answer = scene.Path({a, scene.Object("B")});
  const struct {
    const char* operation;
    ZYNPathElement* (*call)(const ZYNPathElement&);
  } rows[] = {
      {"ZYNPathElement::Clone", [](const ZYNPathElement& p) { return p.Clone(); }},
      {"ZYNPathElement::GetSubPath", [](const ZYNPathElement& p) { return p.GetSubPath(1, 1); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.operation);
    control::InjectAnswer(row.operation, control::WithObject(S_OK, answer), 1);
    ZYNPathElement* given = row.call(*path);
    EXPECT_EQ(given, answer);
    EXPECT_EQ(control::ReferenceCount(answer), 2);  // the scene's and the caller's
    if (given != nullptr) given->Release();
    EXPECT_EQ(control::ReferenceCount(answer), 1);
  }
}

TEST_F(PathElementTest, DerivedClassIsAllocatedWithTheThreeArgumentFormAndFreedByRelease) {
  FrameScene scene;
  ZYNBaseUnknown* a = scene.Object("A");
  // Only the difference is tested, since earlier allocations may already be in the count.
  const std::size_t before = control::AllocationCount();
  auto* derived = new (nullptr, nullptr, 0) DerivedPath(a);
  ASSERT_NE(derived, nullptr);
  EXPECT_EQ(control::AllocationCount(), before + 1);  // through the base object's allocator
  EXPECT_EQ(derived->GetSize(), 1);
  // DerivedPath declares no metaclass of its own, so it answers with the name of the class it
  // derives from.
  EXPECT_EQ(derived->IsAKindOf("ZYNPathElement"), 1);
  EXPECT_STREQ(derived->IsA(), "ZYNPathElement");
  derived->Release();  // the leak check sees it go

  // Each call fails a single allocation, so it is repeated before the second new. When an operator
  // new that does not throw returns null, the constructor is skipped; the final count of 1 on a
  // confirms that neither failed object took a reference.
  control::FailAllocation(1);
  EXPECT_EQ(new (nullptr, nullptr, 0) DerivedPath(a), nullptr);  // no constructor ran on null
  control::FailAllocation(1);
  EXPECT_EQ(new ZYNPathElement(a), nullptr);
  EXPECT_EQ(control::ReferenceCount(a), 1);
}

TEST_F(PathElementTest, EditingOperationsReleaseWhatTheyDrop) {
  FrameScene scene;
  ZYNBaseUnknown* a = scene.Object("A");
  ZYNBaseUnknown* b = scene.Object("B");
  ZYNBaseUnknown* c = scene.Object("C");
  ZYNBaseUnknown* d = scene.Object("D");
  ZYNPathElement path(nullptr);
  EXPECT_EQ(path.AddBrotherElement(a, nullptr), S_OK);  // on an empty path: the only element
  path.AddChildElement(b, nullptr);
  EXPECT_EQ(path.AddBrotherElement(c, nullptr), S_OK);  // replaces the leaf
  EXPECT_EQ(WalkDown(path), (std::vector<ZYNBaseUnknown*>{a, c}));
  EXPECT_EQ(control::ReferenceCount(b), 1);

  path.AddChildElement(d, nullptr);
  EXPECT_EQ(path.RemoveElement(b), S_FALSE);
  EXPECT_EQ(path.RemoveElement(c), S_OK);  // c and everything below it go
  EXPECT_EQ(WalkDown(path), (std::vector<ZYNBaseUnknown*>{a}));
  EXPECT_EQ(control::ReferenceCount(d), 1);
  EXPECT_EQ(path.RemoveChildElement(), S_OK);
  EXPECT_EQ(path.RemoveChildElement(), S_FALSE);
  EXPECT_EQ(control::ReferenceCount(a), 1);
  // No element to edit with: refused, on an empty path as on a full one.
  for (ZYNPathElement* edited : {&path, scene.Path({a, c})}) {
    EXPECT_EQ(edited->AddBrotherElement(nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(edited->RemoveElement(nullptr), E_INVALIDARG);
  }

  path.SetInteractiveContext(b);
  EXPECT_EQ(path.GetInteractiveContext(), b);
  EXPECT_EQ(control::ReferenceCount(b), 2);
  path.SetInteractiveContext(nullptr);
  EXPECT_EQ(control::ReferenceCount(b), 1);
}

TEST_F(PathElementTest, LookupsCompareComponentsNotPointers) {
  FrameScene scene;
  ZYNFrmEditor* editor = scene.Editor();
  ZYNBaseUnknown* component = scene.EditorComponent(editor);
  ZYNIEditor_var editorSide(component);  // another object of the same component
  ASSERT_NE(editorSide.Get(), nullptr);
  ZYNBaseUnknown* a = scene.Object("A");
  ZYNBaseUnknown* document = scene.Document("D");
  ZYNPathElement* path = scene.Path({a, component, document});

  EXPECT_EQ(path->FindElement(editorSide.Get()), 2);
  EXPECT_EQ(path->FindElement(a), 1);
  EXPECT_EQ(path->FindElement(document), 3);  // the last element is found too
  EXPECT_EQ(path->FindElement(editor), 0);
  EXPECT_EQ(path->FindElement(nullptr), 0);
  EXPECT_EQ(path->FindObject(IID_ZYNIDocumentEdit), document);
  EXPECT_EQ(path->FindObject(IID_ZYNIImmNav3DWindowOptions), nullptr);
  EXPECT_EQ(path->Search("ZYNBaseUnknown"), a);
  path->SetOffsetForSearch(2);
  EXPECT_EQ(path->Search("ZYNBaseUnknown"), component);
  EXPECT_EQ(path->Search("ZYNFrmEditor"), nullptr);
  // Positions start at 1: an offset below it searches from the top.
  for (const int below : {0, -3}) {
    path->SetOffsetForSearch(below);
    EXPECT_EQ(path->Search("ZYNBaseUnknown"), a);
  }
  EXPECT_EQ(path->SafeCastToPathElementWithPositions(), nullptr);

  ZYNPathElement sameComponent(a);
  sameComponent.AddChildElement(editorSide.Get(), nullptr);
  ZYNPathElement* sub = path->GetSubPath(1, 2);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(*sub == sameComponent, 1);
  sub->Release();
  EXPECT_EQ(path->GetSubPath(2, 4), nullptr);
  EXPECT_EQ(path->GetSubPath(0, 1), nullptr);
}

// A path keeps a short chain inside itself and moves a longer one to the
// heap: every operation must give the same chain on both sides of that line,
// and give back every reference it took.
// The three-argument class allocation is known with null, null and 0 only:
// a place, data or flags, any one of them, is misuse.
TEST_F(PathElementDeathTest, ClassAllocationWithAPlaceDataOrFlagsIsMisuse) {
  int room = 0;
  const std::string known = "the host knows null, null and 0 only";
  EXPECT_DEATH(new (&room, nullptr, 0) ZYNPathElement, "flags 0: " + known);
  EXPECT_DEATH(new (nullptr, &room, 0) ZYNPathElement, "flags 0: " + known);
  EXPECT_DEATH(new (nullptr, nullptr, 2) ZYNPathElement, "flags 2: " + known);
}

TEST_F(PathElementTest, ChainsLongerThanTheUsualDepthKeepEveryOperationWhole) {
  for (const int length : {2, 15, 16, 17, 33, 40}) {
    SCOPED_TRACE("length " + std::to_string(length));
    FrameScene scene;
    std::vector<ZYNBaseUnknown*> chain;  // top first
    chain.reserve(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i) chain.push_back(scene.Object("E" + std::to_string(i)));
    {
      ZYNPathElement path(chain.back());  // built from the leaf up, as a highlight builds it
      for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) {
        ASSERT_EQ(path.AddFatherElement(*it, nullptr), S_OK);
      }
      EXPECT_EQ(WalkDown(path), chain);
      ZYNPathElement downwards(chain.front());  // and from the top down
      for (auto it = chain.begin() + 1; it != chain.end(); ++it) {
        ASSERT_EQ(downwards.AddChildElement(*it, nullptr), S_OK);
      }
      EXPECT_EQ(downwards == path, 1);
      EXPECT_EQ(WalkUp(downwards), std::vector<ZYNBaseUnknown*>(chain.rbegin(), chain.rend()));

      ZYNPathElement copy(path);
      EXPECT_EQ(WalkDown(copy), chain);
      ZYNPathElement shortPath(chain.front());
      shortPath = path;  // a short chain takes a long one, and back
      EXPECT_EQ(WalkDown(shortPath), chain);
      copy = ZYNPathElement(chain.back());
      EXPECT_EQ(WalkDown(copy), std::vector<ZYNBaseUnknown*>{chain.back()});

      ZYNPathElement* sub = path.GetSubPath(2, length);
      ASSERT_NE(sub, nullptr);
      EXPECT_EQ(WalkDown(*sub), std::vector<ZYNBaseUnknown*>(chain.begin() + 1, chain.end()));
      sub->Release();

      const int middle = length / 2;
      EXPECT_EQ(path.RemoveElement(chain[static_cast<std::size_t>(middle)]), S_OK);
      EXPECT_EQ(WalkDown(path),
                std::vector<ZYNBaseUnknown*>(chain.begin(), chain.begin() + middle));
      EXPECT_EQ(downwards.RemoveChildElement(), S_OK);
      EXPECT_EQ(downwards.GetSize(), length - 1);
      EXPECT_EQ(control::ReferenceCount(chain.front()),
                4);  // the scene's, path, downwards, shortPath
    }
    for (ZYNBaseUnknown* element : chain) EXPECT_EQ(control::ReferenceCount(element), 1);
  }
}

// A widget that notes, as it dies, its value and the size of the path that
// held it, so that a test sees the order of the releases and what the dying
// object would find of its path.
struct Deaths {
  std::vector<int> values;
  std::vector<int> pathSizes;
};

class WatchedElement final : public Widget {
 public:
  WatchedElement(int value, Deaths& deaths, const ZYNPathElement*& path)
      : Widget(value), deaths_(deaths), path_(path) {}

 private:
  ~WatchedElement() override {
    deaths_.values.push_back(Value());
    deaths_.pathSizes.push_back(path_->GetSize());
  }

  Deaths& deaths_;
  const ZYNPathElement*& path_;
};

std::vector<int> Values(int from, int to) {
  std::vector<int> values;
  for (int value = from; value <= to; ++value) values.push_back(value);
  return values;
}

// Whatever a dropped element reaches in its last release finds the path
// without it already, and the elements a change drops go top first, for a
// chain in place as for one on the heap.
TEST_F(PathElementTest, DroppedElementsLeaveThePathBeforeTheyGoAndGoTopFirst) {
  const struct {
    const char* name;
    // Changes `path` (given up by a release when `ends` is true); `other`
    // holds two widgets of its own, `spare` is one more.
    void (*change)(ZYNPathElement& path, const ZYNPathElement& other, Widget* spare);
    bool ends;
    int (*firstGone)(int length);  // then each element down to the leaf
    int (*sizeSeen)(int length);
  } cases[] = {
      {"the path's end",
       [](ZYNPathElement& path, const ZYNPathElement&, Widget*) { path.Release(); }, true,
       [](int) { return 1; }, [](int) { return 0; }},
      {"RemoveElement",
       [](ZYNPathElement& path, const ZYNPathElement&, Widget*) {
         path.InitToTopElement();
         path.NextChildElement();
         EXPECT_EQ(path.RemoveElement(path.NextChildElement()), S_OK);
       },
       false, [](int) { return 2; }, [](int) { return 1; }},
      {"operator=",
       [](ZYNPathElement& path, const ZYNPathElement& other, Widget*) { path = other; }, false,
       [](int) { return 1; }, [](int) { return 2; }},
      {"RemoveChildElement",
       [](ZYNPathElement& path, const ZYNPathElement&, Widget*) {
         EXPECT_EQ(path.RemoveChildElement(), S_OK);
       },
       false, [](int length) { return length; }, [](int length) { return length - 1; }},
      {"AddBrotherElement",
       [](ZYNPathElement& path, const ZYNPathElement&, Widget* spare) {
         EXPECT_EQ(path.AddBrotherElement(spare, nullptr), S_OK);
       },
       false, [](int length) { return length; }, [](int length) { return length; }},
  };
  for (const auto& row : cases) {
    for (const int length : {3, 20}) {
      SCOPED_TRACE(std::string(row.name) + ", length " + std::to_string(length));
      Deaths deaths;
      const ZYNPathElement* watching = nullptr;
      auto* path = new ZYNPathElement;
      watching = path;
      for (int value = 1; value <= length; ++value) {
        auto* element = new WatchedElement(value, deaths, watching);
        path->AddChildElement(element, nullptr);
        element->Release();  // the path's reference is the only one
      }
      auto* spare = new Widget;
      auto* first = new Widget;
      auto* second = new Widget;
      ZYNPathElement other(first);
      other.AddChildElement(second, nullptr);
      first->Release();
      second->Release();

      row.change(*path, other, spare);
      EXPECT_EQ(deaths.values, Values(row.firstGone(length), length));
      EXPECT_EQ(deaths.pathSizes, std::vector<int>(deaths.values.size(), row.sizeSeen(length)));
      deaths = Deaths{};
      spare->Release();
      if (!row.ends) path->Release();
    }
  }
}

}  // namespace
}  // namespace zyntest

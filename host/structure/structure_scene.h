// host/structure/structure_scene.h - the control side's builder of product structures, navigator
// trees and their faults.
//
// A StructureScene makes a product structure (references, instances, PLM
// types, navigator attributes and PLM-root marks) in a few lines or from a
// compact description, opens it in navigator trees, makes the component sets
// that 3D navigator windows show, and binds extensions (a cross-highlight
// adapter, say) into components, as the application would. It owns what it
// makes and gives it all up in its destructor, trees first (closing them cuts
// every link they hold), then the structure; extensions live as long as the
// component they were bound to. Keep a scene local to the test body, so that
// it is gone before the fixture's leak check runs. What it hands out is
// borrowed from the scene. Not thread-safe: a scene is built and used from
// one thread.
//
// The compact description is a list of statements, one per line or separated
// by ';'. A statement `Name[*][@Type] [: Child[*] Child[*] ...]` declares the
// reference Name (marked as a PLM root with '*', of PLM type Type, "Product"
// when none is given) and gives it, in order, one instance of each Child
// reference (declared on first mention, possibly later in the text); a '*'
// after a child marks that instance. The k-th instance of a reference R in
// the whole structure is named "R.k". Example:
//
//   Car: Axle Axle Body
//   Axle*: Wheel Wheel
//   Body: Door Door*
//
// Occurrences are named by their instance path from the root reference, as
// "Car/Axle.2/Wheel.1". The free functions at the end read and steer the
// host's cross-highlighting provider.
#ifndef ZYNIMMQXRBASESERVICES_HOST_STRUCTURE_SCENE_H
#define ZYNIMMQXRBASESERVICES_HOST_STRUCTURE_SCENE_H

#include <memory>
#include <string>
#include <vector>

#include "host/control/control.h"
#include "host/object_model/host_export.h"
#include "platform/base_unknown.h"
#include "platform/hresult.h"

namespace zynhost {
class ProductStructure;
}  // namespace zynhost

namespace zynhost::scene {

// How a new navigator tree is made.
struct TreeOptions {
  // Whether occurrences have a node in the navigator's UI tree.
  bool uiNodes = true;
};

// How large an occurrence tree is: its occurrences, and its path elements
// (each occurrence's depth plus one, added up: what the paths of all its
// occurrences hold, which a long chain makes grow with the square of its
// length).
struct TreeSize {
  // The occurrences.
  std::size_t occurrences = 0;
  // The path elements of all the occurrences' paths.
  std::size_t pathElements = 0;
};

// One occurrence of a tree, as the tree names it.
struct TreeOccurrence {
  ZYNBaseUnknown* occurrence = nullptr;  // its implementation object, borrowed
  std::string path;                      // its instance path: "Car/Axle.2/Wheel.1"
  std::string name;                      // its own part of the path: "Wheel.1"
  int depth = 0;                         // 0 for a root occurrence
  std::string type;                      // the PLM type of the reference it shows
  std::string instanceType;              // its instance's PLM type ("" for a root occurrence)
  bool plmRoot = false;                  // its navigator attribute "IsRoot" reads "1"
};

// A builder of product structures and navigator trees; it owns what it makes
// (see above).
class ZYNHOST_API StructureScene {
 public:
  StructureScene();
  ~StructureScene();
  StructureScene(const StructureScene&) = delete;
  StructureScene& operator=(const StructureScene&) = delete;

  // --- Product structure -------------------------------------------------------
  // A new reference, of PLM type `type`.
  ZYNBaseUnknown* Reference(const std::string& name, const std::string& type = "Product");
  // A new instance of `reference` in `parent`; named "R.k" when `name` is empty.
  ZYNBaseUnknown* Instance(ZYNBaseUnknown* parent, ZYNBaseUnknown* reference,
                           const std::string& name = "",
                           const std::string& type = "ProductInstance");
  // Builds the description (see above) and returns its first reference.
  ZYNBaseUnknown* Build(const std::string& description);
  // The component of that name or id; a name or id that names none is misuse.
  ZYNBaseUnknown* Component(const std::string& name) const;
  // The component of that id; an id that names none is misuse.
  ZYNBaseUnknown* Component(int id) const;
  // The component of that name, or null when there is none (never misuse).
  ZYNBaseUnknown* FindComponent(const std::string& name) const;
  // The name Instance gives an instance of `reference` asked to be named
  // `name`: `name` itself, or when it is empty the next "R.k". A caller that
  // cannot rule out a taken name asks FindComponent before making it.
  std::string InstanceName(ZYNBaseUnknown* reference, const std::string& name) const;
  // The id of `component`.
  int Id(const ZYNBaseUnknown* component) const;
  // The name of `component`.
  const std::string& Name(const ZYNBaseUnknown* component) const;
  // Sets the navigator attribute `name` of `component` to `value`.
  void SetAttribute(ZYNBaseUnknown* component, const std::string& name, const std::string& value);
  // Sets the navigator attribute "IsRoot" to "1".
  void MarkPLMRoot(ZYNBaseUnknown* component);
  // Registers `factory` as the applicative object `name` of PLM type `type`.
  void AddApplicative(const std::string& type, const std::string& name,
                      control::ComponentFactory factory);
  // The product structure the scene builds.
  ProductStructure& Structure();

  // --- Navigator trees --------------------------------------------------------------
  // A new, empty navigator tree.
  ZYNBaseUnknown* Tree(const std::string& name, TreeOptions options = {});
  // Opens the reference `root` in `tree`; returns its root occurrence.
  ZYNBaseUnknown* Open(ZYNBaseUnknown* tree, ZYNBaseUnknown* root);
  // A new UI folder of `tree` (below the folders made before, above the root
  // occurrences); returns it.
  ZYNBaseUnknown* Folder(ZYNBaseUnknown* tree, const std::string& name);
  // Closes `tree`: it forgets its occurrences and folders, and its roots leave it.
  void Close(ZYNBaseUnknown* tree);
  // The occurrence of that path (its implementation object); a path the
  // tree does not show is misuse.
  ZYNBaseUnknown* Occurrence(ZYNBaseUnknown* tree, const std::string& path) const;
  // What the occurrence's parent query hands out for it: its
  // ZYNIImmOccurrenceNavigate, not its implementation object.
  ZYNBaseUnknown* OccurrenceNavigate(ZYNBaseUnknown* occurrence) const;
  // The occurrences of an instance or a reference in `tree`, in tree order.
  std::vector<ZYNBaseUnknown*> Occurrences(ZYNBaseUnknown* tree, ZYNBaseUnknown* component) const;
  // The number of occurrences `tree` shows.
  std::size_t OccurrenceCount(ZYNBaseUnknown* tree) const;
  // Every occurrence `tree` shows, in tree order (a node before its children).
  std::vector<TreeOccurrence> TreeOccurrences(ZYNBaseUnknown* tree) const;
  // The size of the occurrence tree that opening the reference `root` would
  // expand, counted by the same walk without making anything; counting
  // stops as soon as either figure passes its figure in `limit`.
  TreeSize OpeningSize(ZYNBaseUnknown* root, TreeSize limit) const;

  // --- Sets and components -----------------------------------------------------------
  // A set of PLM components (null members allowed), as a 3D window's root.
  ZYNBaseUnknown* ComponentsSet(const std::vector<ZYNBaseUnknown*>& members);
  // Binds `extension` (whose creator's reference the binding takes over) to
  // the component of `component` as its interface `iid`, `itf` being the
  // extension seen as that interface.
  void Bind(ZYNBaseUnknown* component, ZYNBaseUnknown* extension, const IID& iid, void* itf);

  // --- Faults -----------------------------------------------------------------------
  // From now on until the scene ends, a query of `object`'s component for
  // `iid` gives S_OK with a null pointer (whichever of its objects is asked).
  void AnswerNullInterface(ZYNBaseUnknown* object, const IID& iid);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// --- Cross-highlighting provider ----------------------------------------------------------

// The documents registered now, in the order they were entered.
ZYNHOST_API std::vector<const ZYNBaseUnknown*> RegisteredDocuments();
// The number of providers created with an interface since the last reset.
ZYNHOST_API int HiliteProvidersCreated();
// The next `times` creations of a provider give `status`, with a provider
// (one reference for the caller, as on success) when `giveProvider`, else
// with none.
ZYNHOST_API void SetProviderCreation(HRESULT status, bool giveProvider, int times = 1);
// Forgets registrations, steered creations and the count (the host's Reset
// does this too).
ZYNHOST_API void ResetHighlightProvider();

}  // namespace zynhost::scene

#endif  // ZYNIMMQXRBASESERVICES_HOST_STRUCTURE_SCENE_H

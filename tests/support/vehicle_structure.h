// tests/support/vehicle_structure.h - the small product structure the navigator tests share.
//
// Car holds two instances of Axle and one of Body; Axle holds Hub and Wheel;
// Body holds Door and Seat. The instances Body.1, Wheel.1 and Door.1 are marked as PLM
// roots, so that a search from Car meets Wheel.1 along two routes and never
// reaches Door.1 below the marked Body.1. Car is open in the navigator tree
// "Navigator", whose root occurrence hangs below the UI folder "Products":
//
//   Car                      (UI parent: Products, then the tree's node)
//     Car/Axle.1             Car/Axle.1/Hub.1   Car/Axle.1/Wheel.1*
//     Car/Axle.2             Car/Axle.2/Hub.1   Car/Axle.2/Wheel.1*
//     Car/Body.1*            Car/Body.1/Door.1*     Car/Body.1/Seat.1
//
// NameOf names the objects that paths hold: components and trees by name, an
// occurrence's implementation object by its path, its occurrence interface by
// its path after '^', anything else added with Name by that name.
#ifndef ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_VEHICLE_STRUCTURE_H
#define ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_VEHICLE_STRUCTURE_H

#include <map>
#include <string>
#include <vector>

#include "host/structure/structure_scene.h"
#include "platform/path_element.h"

namespace zyntest {

inline constexpr const char* kVehicle =
    "Car: Axle Axle Body*\n"
    "Axle: Hub Wheel*\n"
    "Body: Door* Seat\n";

inline constexpr int kVehicleComponents = 14;

inline const std::vector<std::string> kVehicleOccurrences = {"Car",
                                                             "Car/Axle.1",
                                                             "Car/Axle.1/Hub.1",
                                                             "Car/Axle.1/Wheel.1",
                                                             "Car/Axle.2",
                                                             "Car/Axle.2/Hub.1",
                                                             "Car/Axle.2/Wheel.1",
                                                             "Car/Body.1",
                                                             "Car/Body.1/Door.1",
                                                             "Car/Body.1/Seat.1"};

class Vehicle {
 public:
  explicit Vehicle(zynhost::scene::StructureScene& scene) : scene_(scene) {
    car = scene.Build(kVehicle);
    tree = scene.Tree("Navigator");
    folder = scene.Folder(tree, "Products");
    scene.Open(tree, car);
    Name(tree, "Navigator");
    Name(folder, "Products");
  }

  ZYNBaseUnknown* operator[](const std::string& component) const {
    return scene_.Component(component);
  }
  ZYNBaseUnknown* Occurrence(const std::string& path) const {
    return scene_.Occurrence(tree, path);
  }

  // Gives `object` a name for NameOf.
  void Name(const ZYNBaseUnknown* object, const std::string& name) { names_[object] = name; }

  std::string NameOf(const ZYNBaseUnknown* object) const {
    if (object == nullptr) return "null";
    const auto named = names_.find(object);
    if (named != names_.end()) return named->second;
    for (const std::string& path : kVehicleOccurrences) {
      ZYNBaseUnknown* occurrence = Occurrence(path);
      if (object == occurrence) return path;
      if (object == scene_.OccurrenceNavigate(occurrence)) return "^" + path;
    }
    for (int id = 1; id <= kVehicleComponents; ++id) {
      if (object == scene_.Component(id)) return scene_.Name(object);
    }
    return "?";
  }

  // The elements of `path`, top first, by NameOf. Moves the top-down walk.
  std::vector<std::string> Names(ZYNPathElement& path) const {
    std::vector<std::string> names;
    path.InitToTopElement();
    for (ZYNBaseUnknown* e = path.NextChildElement(); e != nullptr; e = path.NextChildElement()) {
      names.push_back(NameOf(e));
    }
    return names;
  }

  ZYNBaseUnknown* car = nullptr;
  ZYNBaseUnknown* tree = nullptr;
  ZYNBaseUnknown* folder = nullptr;

 private:
  zynhost::scene::StructureScene& scene_;
  std::map<const ZYNBaseUnknown*, std::string> names_;
};

}  // namespace zyntest

#endif  // ZYNIMMQXRBASESERVICES_TESTS_SUPPORT_VEHICLE_STRUCTURE_H

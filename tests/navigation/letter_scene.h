// tests/navigation/letter_scene.h - objects named by one letter, for writing paths as short texts.
//
// Within one scene each letter names one object, made on first use: 'D' and
// 'E' are documents (they answer ZYNIDocumentEdit), every other letter a plain
// object. A path written "DAB" holds D, A and B from the top down.
#ifndef ZYNIMMQXRBASESERVICES_TESTS_NAVIGATION_LETTER_SCENE_H
#define ZYNIMMQXRBASESERVICES_TESTS_NAVIGATION_LETTER_SCENE_H

#include <map>
#include <string>

#include "host/frame/frame_scene.h"
#include "platform/path_element.h"

namespace zyntest {

class Letters {
 public:
  explicit Letters(zynhost::scene::FrameScene& scene) : scene_(scene) {}

  ZYNBaseUnknown* operator()(char letter) {
    auto found = objects_.find(letter);
    if (found != objects_.end()) return found->second;
    const std::string name(1, letter);
    ZYNBaseUnknown* object =
        letter == 'D' || letter == 'E' ? scene_.Document(name) : scene_.Object(name);
    objects_.emplace(letter, object);
    return object;
  }

  zynhost::scene::Elements Of(const std::string& letters) {
    zynhost::scene::Elements elements;
    for (char letter : letters) elements.push_back((*this)(letter));
    return elements;
  }

  // The path's elements as letters, top first ('?' for an object of no
  // letter). Walks the path from its top.
  std::string Names(ZYNPathElement& path) const {
    std::string names;
    path.InitToTopElement();
    for (ZYNBaseUnknown* e = path.NextChildElement(); e != nullptr; e = path.NextChildElement()) {
      names += NameOf(e);
    }
    return names;
  }

  char NameOf(const ZYNBaseUnknown* object) const {
    for (const auto& [letter, known] : objects_) {
      if (known == object) return letter;
    }
    return '?';
  }

 private:
  zynhost::scene::FrameScene& scene_;
  std::map<char, ZYNBaseUnknown*> objects_;
};

}  // namespace zyntest

#endif  // ZYNIMMQXRBASESERVICES_TESTS_NAVIGATION_LETTER_SCENE_H

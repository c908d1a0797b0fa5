// bench/support/structure_trees.cpp - builds a product structure breadth first.
#include "bench/support/structure_trees.h"

#include <deque>
#include <string>

namespace zynbench {

// Takes parents from the front of a queue and puts their new children at the back, so levels fill
// in order.
BuiltTree BuildTree(zynhost::scene::StructureScene& scene, std::int64_t references, int fanOut) {
  BuiltTree tree;
  tree.top = scene.Reference("R0");
  std::deque<ZYNBaseUnknown*> open{tree.top};
  std::int64_t made = 1;
  // A fanOut of at least 1 keeps the queue from running empty here.
  while (made < references) {
    ZYNBaseUnknown* parent = open.front();
    open.pop_front();
    // With 4 references and fanOut 2, R0 gets R1 and R2, then R1 gets only R3.
    for (int child = 0; child < fanOut && made < references; ++child, ++made) {
      ZYNBaseUnknown* reference = scene.Reference("R" + std::to_string(made));
      tree.lastInstance = scene.Instance(parent, reference, "I" + std::to_string(made));
      open.push_back(reference);
    }
  }
  return tree;
}

}  // namespace zynbench

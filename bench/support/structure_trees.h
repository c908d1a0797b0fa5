// bench/support/structure_trees.h - product structures of a given size for the searches to walk.
//
// A tree of references and instances built breadth first through the control
// side: each reference holds `fanOut` instances, each of a reference of its
// own, so that no node is reached twice. With a fan-out of 1 it is the chain
// R0 -> I1 -> R1 -> ... -> In -> Rn. The scene owns everything built.
#ifndef ZYNIMMQXRBASESERVICES_BENCH_SUPPORT_STRUCTURE_TREES_H
#define ZYNIMMQXRBASESERVICES_BENCH_SUPPORT_STRUCTURE_TREES_H

#include <cstdint>

#include "host/structure/structure_scene.h"
#include "platform/base_unknown.h"

namespace zynbench {

struct BuiltTree {
  ZYNBaseUnknown* top = nullptr;           // the reference R0
  ZYNBaseUnknown* lastInstance = nullptr;  // the instance made last (null for one node)
};

// A tree of `references` references R0 ... (and one instance fewer, I1 ...),
// `fanOut` children under each reference.
BuiltTree BuildTree(zynhost::scene::StructureScene& scene, std::int64_t references, int fanOut);

}  // namespace zynbench

#endif  // ZYNIMMQXRBASESERVICES_BENCH_SUPPORT_STRUCTURE_TREES_H

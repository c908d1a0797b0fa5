// tools/navhost/picture.cpp - drawing the lit branches of a tree, folding the rest.
#include "tools/navhost/picture.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>

namespace navhost {

namespace {

struct Branch {
  const DrawnOccurrence* occurrence = nullptr;  // null for the tree's top
  bool lit = false;
  std::vector<std::unique_ptr<Branch>> children;  // the drawn ones
  std::size_t folded = 0;                         // occurrences under it not drawn
  std::size_t foldedLit = 0;                      // how many of those are lit
};

struct Connectors {
  const char* middle;
  const char* last;
  const char* through;
  const char* after;
};

constexpr Connectors kUtf8{"\u251c\u2500 ", "\u2514\u2500 ", "\u2502  ", "   "};
constexpr Connectors kAscii{"|- ", "`- ", "|  ", "   "};

// What Grow drew of a tree's lit occurrences.
struct LitCount {
  std::size_t all = 0;
  std::size_t drawn = 0;
};

// The drawn branches of `tree`: its first `litDrawn` lit occurrences and
// those above them. Each occurrence not drawn counts as folded under its
// nearest drawn ancestor.
Branch Grow(const DrawnTree& tree, const std::set<std::string>& lit, std::size_t litDrawn,
            LitCount& count) {
  const std::vector<DrawnOccurrence>& all = tree.occurrences;
  std::vector<bool> drawn(all.size(), false);
  std::vector<std::size_t> above;  // indices of the current occurrence's ancestors
  for (std::size_t i = 0; i < all.size(); ++i) {
    while (!above.empty() && all[above.back()].depth >= all[i].depth) above.pop_back();
    if (lit.count(all[i].name) != 0 && count.all++ < litDrawn) {
      ++count.drawn;
      drawn[i] = true;
      for (const std::size_t ancestor : above) drawn[ancestor] = true;
    }
    above.push_back(i);
  }
  Branch top;
  std::vector<std::pair<int, Branch*>> chain;  // the ancestors: depth, drawn branch or null
  for (std::size_t i = 0; i < all.size(); ++i) {
    while (!chain.empty() && chain.back().first >= all[i].depth) chain.pop_back();
    // Every ancestor of a drawn occurrence is drawn: the nearest drawn one
    // is its parent, or where its folded branch begins.
    const auto drawnAbove = std::find_if(chain.rbegin(), chain.rend(),
                                         [](const auto& entry) { return entry.second != nullptr; });
    Branch* nearest = drawnAbove == chain.rend() ? &top : drawnAbove->second;
    if (!drawn[i]) {
      ++nearest->folded;
      if (lit.count(all[i].name) != 0) ++nearest->foldedLit;
      chain.emplace_back(all[i].depth, nullptr);
      continue;
    }
    auto branch = std::make_unique<Branch>();
    branch->occurrence = &all[i];
    branch->lit = lit.count(all[i].name) != 0;
    chain.emplace_back(all[i].depth, branch.get());
    nearest->children.push_back(std::move(branch));
  }
  return top;
}

void Draw(const Branch& branch, const std::string& prefix, const Connectors& connectors,
          std::vector<std::string>& lines) {
  const std::size_t items = branch.children.size() + (branch.folded > 0 ? 1 : 0);
  for (std::size_t i = 0; i < branch.children.size(); ++i) {
    const Branch& child = *branch.children[i];
    const bool last = i + 1 == items;
    std::string line = prefix + (last ? connectors.last : connectors.middle);
    line += child.lit ? "* " : "";
    line += child.occurrence->label;
    if (child.lit) line += "  " + child.occurrence->name;
    lines.push_back(line);
    Draw(child, prefix + (last ? connectors.after : connectors.through), connectors, lines);
  }
  if (branch.folded > 0) {
    std::string line = prefix + connectors.last + "(" + std::to_string(branch.folded) +
                       (branch.folded == 1 ? " occurrence" : " occurrences") + " folded";
    if (branch.foldedLit > 0) line += ", " + std::to_string(branch.foldedLit) + " highlighted";
    lines.push_back(line + ")");
  }
}

// The drawn branches under `top` as data, in tree order, each with its
// depth below the top (so that a deep chain nests no JSON and no call):
// members that say nothing (not lit, nothing folded) are left out to keep
// large trees small.
Json BranchData(const Branch& top) {
  Json data = Json::array();
  std::vector<std::pair<const Branch*, int>> pending;  // the branches still to write, last first
  for (std::size_t k = top.children.size(); k-- > 0;)
    pending.emplace_back(top.children[k].get(), 0);
  while (!pending.empty()) {
    const auto [branch, depth] = pending.back();
    pending.pop_back();
    Json item = {{"depth", depth}, {"label", branch->occurrence->label}};
    if (branch->lit) {
      item["name"] = branch->occurrence->name;
      item["lit"] = true;
    }
    if (branch->folded > 0) item["folded"] = branch->folded;
    if (branch->foldedLit > 0) item["foldedLit"] = branch->foldedLit;
    data.push_back(std::move(item));
    for (std::size_t k = branch->children.size(); k-- > 0;)
      pending.emplace_back(branch->children[k].get(), depth + 1);
  }
  return data;
}

}  // namespace

Json HighlightTreeData(const std::vector<DrawnTree>& trees, const std::set<std::string>& lit,
                       std::size_t litDrawn) {
  Json data = Json::array();
  for (const DrawnTree& tree : trees) {
    LitCount count;
    const Branch top = Grow(tree, lit, litDrawn, count);
    data.push_back({{"tree", tree.name},
                    {"folders", tree.folders},
                    {"occurrences", tree.occurrences.size()},
                    {"lit", count.all},
                    {"drawn", count.drawn},
                    {"branches", BranchData(top)},
                    {"folded", top.folded},
                    {"foldedLit", top.foldedLit}});
  }
  return data;
}

std::vector<std::string> HighlightPicture(const std::vector<DrawnTree>& trees,
                                          const std::set<std::string>& lit, bool utf8,
                                          std::size_t litDrawn) {
  std::vector<std::string> lines;
  for (const DrawnTree& tree : trees) {
    LitCount count;
    Branch top = Grow(tree, lit, litDrawn, count);
    if (top.children.empty()) {
      lines.push_back("tree " + tree.name + ": nothing highlighted (" +
                      std::to_string(tree.occurrences.size()) + " occurrences)");
      continue;
    }
    if (count.drawn == count.all) {
      lines.push_back("tree " + tree.name + " (* highlighted)");
    } else {
      lines.push_back("tree " + tree.name + " (* highlighted: the first " +
                      std::to_string(count.drawn) + " of " + std::to_string(count.all) +
                      " drawn, the others counted where they fold)");
    }
    std::string prefix;
    for (const std::string& folder : tree.folders) {
      lines.push_back(prefix);
      lines.back() += "[" + folder + "]";
      prefix += "  ";
    }
    Draw(top, prefix, utf8 ? kUtf8 : kAscii, lines);
  }
  return lines;
}

std::vector<std::string> FoldedList(std::vector<std::string> texts, const char* noun,
                                    std::size_t shown) {
  if (texts.size() <= shown) return texts;
  const std::size_t others = texts.size() - shown;
  texts.resize(shown);
  texts.push_back("(" + std::to_string(others) + " more " + noun + "; --json lists them all)");
  return texts;
}

bool LocaleIsUtf8() {
  const char* locale = nullptr;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') {
      locale = value;
      break;
    }
  }
  if (locale == nullptr) return false;
  std::string text;
  for (const char* c = locale; *c != '\0'; ++c) {
    if (*c != '-') text += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  }
  return text.find("utf8") != std::string::npos;
}

}  // namespace navhost

// A result nested 10,000 levels deep (an inner sheaf in every entry) is
// copied, counted, written, flattened and destroyed with a stack of 256 KB:
// nothing on the way may recurse per level. The test re-runs this binary
// under `ulimit -s 256` and does the work in that child.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "mql_flat_sheaf.h"
#include "results_fixture.h"
#include "string2som_map.h"

namespace {

const int kDepth = 10000;

size_t occurrences(const std::string& text, const std::string& piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

// Entry i holds the sheaf of entry i + 1; the innermost holds none.
Sheaf* deepSheaf(const ObjectBlockBase* block) {
  Sheaf* inner = nullptr;
  for (int level = kDepth; level >= 1; --level) {
    MatchedObject* mo = new MatchedObject(level, level, level, inner, block);
    mo->addOvexValue(0, intValue(level));
    inner = sheafOf({strawOf({mo})});
  }
  return inner;
}

void walkDeepTree() {
  std::unique_ptr<ObjectBlockBase> block(
      makeBlock("word", 2 << 16, kRetrievalFocus, "`m", {{"n", FEATURE_TYPE_INTEGER}}));
  std::unique_ptr<Sheaf> sheaf(deepSheaf(block.get()));
  if (sheaf->getNoOfMatchedObjects(true) != kDepth) std::exit(2);
  if (sheaf->getNoOfStraws() != kDepth) std::exit(3);
  if (sheaf->getSOM(false).toString() != " { 1-10000 } ") std::exit(4);
  String2SOMMap marks;
  sheaf->collectMarks(marks, true);
  if (marks.getSOM("`m").toString() != " { 1-10000 } ") std::exit(5);

  const std::string console = written(kOutputConsole, [&](OvexOutput* o) { sheaf->printConsole(o); });
  if (occurrences(console, "[ word") != kDepth) std::exit(6);
  const std::string xml = written(kOutputCompactXML, [&](OvexOutput* o) { sheaf->printXML(o); });
  if (occurrences(xml, "<matched_object ") != kDepth) std::exit(7);
  const std::string json = written(kOutputCompactJSON, [&](OvexOutput* o) {
    o->jsonStartStruct();
    sheaf->printJSON(o);
    o->jsonEndStruct();
  });
  if (occurrences(json, "\"matched_objects\"") != kDepth) std::exit(8);

  Sheaf* copy = new Sheaf(*sheaf);
  const MatchedObject* outermost = StrawConstIterator(SheafConstIterator(copy).next()).next();
  std::unique_ptr<MatchedObject> entryCopy(new MatchedObject(*outermost));
  if (entryCopy->getNoOfMatchedObjects(false) != kDepth) std::exit(9);
  std::unique_ptr<FlatSheaf> flat(mql_flatten_sheaf(&copy));
  FlatStrawConstIterator flatWords(FlatSheafConstIterator(flat.get()).next());
  for (int level = 1; level <= kDepth; ++level) {
    if (!flatWords.hasNext() || flatWords.next()->getID_D() != level) std::exit(10);
  }
  flat.reset();
  entryCopy.reset();
  sheaf.reset();
}

TEST(DeepTree, TenThousandLevelsWithASmallStack) {
  if (std::getenv("KORPEX_DEEP_TREE_CHILD") != nullptr) {
    walkDeepTree();
    return;
  }
  const std::string cmd =
      "ulimit -s 256 && KORPEX_DEEP_TREE_CHILD=1 "
      "/proc/" + std::to_string(getpid()) + "/exe "
      "--gtest_filter=DeepTree.TenThousandLevelsWithASmallStack >/dev/null";
  const int rc = std::system(cmd.c_str());
  EXPECT_EQ(rc, 0) << cmd;
}

}  // namespace

// An object type's features listed inside the user's transaction, where
// the engine keeps what it read of the catalogue from one statement to the
// next, with every allocation failing in turn: once memory is there again,
// the same listing in the same transaction answers every feature, never the
// part of them a read stopped part-way had got to.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "korpex_environment.h"
#include "refusing_allocator.h"
#include "sweep_support.h"

namespace {

using namespace refusal;

class FeatureListMemory : public TransactionMemory {
 protected:
  std::string setup() const override {
    return "CREATE OBJECT TYPE [w a : INTEGER; b : STRING; c : SET OF MONADS; d : ID_D; "
           "e : STRING FROM SET;] GO";
  }
};

const char kListing[] = "SELECT FEATURES FROM OBJECT TYPE [w] GO";

TEST_F(FeatureListMemory, AReadStoppedPartWayLeavesNoPartOfTheListBehind) {
  std::string whole;
  int failedThenListed = 0;
  for (long n = 0;; ++n) {
    Sink sink;
    std::ostream out(&sink);
    std::unique_ptr<KorpexEnv> engine = freshEngine(out, kOutputConsole);
    bool compiler = true;
    ASSERT_TRUE(engine->executeString("BEGIN TRANSACTION GO", compiler, false, false));
    const bool first = executeRefusing(*engine, kListing, n);
    const bool refused = g_failed;
    sink.clear();
    const bool listed = engine->executeString(kListing, compiler, true, false) && compiler;
    const std::string where = "failing allocation " + std::to_string(n) + "\n" + sink.text();
    if (n == 0) {
      ASSERT_TRUE(listed) << engine->getDBError();
      whole = sink.text();
      ASSERT_NE(whole.find("\n| e "), std::string::npos) << whole;
      continue;
    }
    if (listed) {
      EXPECT_EQ(sink.text(), whole) << where;
      failedThenListed += first ? 0 : 1;
    }
    if (HasFailure() || !refused) break;
  }
  EXPECT_GT(failedThenListed, 0);
}

}  // namespace

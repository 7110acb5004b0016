// A read of the catalogue that fails because an allocation was refused, the
// engine's or SQLite's own, says that memory ran out: a text that names only
// the query that failed leaves the user to guess why.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "korpex_environment.h"
#include "refusing_allocator.h"
#include "sweep_support.h"

namespace {

using namespace refusal;

class CatalogueReadMemory : public TransactionMemory,
                            public ::testing::WithParamInterface<const char*> {
 protected:
  std::string setup() const override {
    return "CREATE ENUMERATION colour = { red = 1, green = 2 } GO "
           "CREATE OBJECT TYPE [w c : colour; s : STRING FROM SET;] GO";
  }
};

TEST_P(CatalogueReadMemory, AReadRefusedForMemorySaysSo) {
  int failed = 0;
  for (long n = 1;; ++n) {
    Sink sink;
    std::ostream out(&sink);
    std::unique_ptr<KorpexEnv> engine = freshEngine(out, kOutputConsole);
    const bool answered = executeRefusing(*engine, GetParam(), n);
    const bool refused = g_failed;
    const std::string said = engine->getDBError();
    if (!answered) {
      ++failed;
      EXPECT_NE(said.find("out of memory"), std::string::npos)
          << "failing allocation " << n << "\n"
          << said;
    }
    if (HasFailure() || !refused) break;
  }
  EXPECT_GT(failed, 0);
}

INSTANTIATE_TEST_SUITE_P(Reads, CatalogueReadMemory,
                         ::testing::Values("SELECT OBJECT TYPES GO",
                                           "SELECT FEATURES FROM OBJECT TYPE [w] GO",
                                           "SELECT ENUMERATIONS GO",
                                           "SELECT ENUMERATION CONSTANTS FROM ENUMERATION colour GO",
                                           "GET SET FROM FEATURE s [w] GO"));

}  // namespace

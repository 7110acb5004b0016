// DROP INDEXES on every type runs under the statement's write lock, in no
// unit of work of its own, with every allocation failing in turn: the
// indices it dropped before memory ran out are committed as its lock ends,
// part of a type's too, and its answer says whether any were; one whose
// commit is refused keeps none.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "korpex_environment.h"
#include "refusing_allocator.h"
#include "sweep_support.h"

namespace {

using namespace refusal;

// word's one index, then two of each of a, b and c, dropped in that order.
class DropIndexesMemory : public TransactionMemory {
 protected:
  std::string setup() const override {
    return "CREATE OBJECT TYPE [a f : INTEGER WITH INDEX;] GO "
           "CREATE OBJECT TYPE [b f : INTEGER WITH INDEX;] GO "
           "CREATE OBJECT TYPE [c f : INTEGER WITH INDEX;] GO";
  }

  long indexesLeft() const {
    const std::string names = StoredFile(m_path).rows(
        "SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite%'");
    return std::count(names.begin(), names.end(), '\n');
  }
};

const char kPartWay[] = "The statement ran out of memory after some of its writes went through.";
const char kNothing[] = "The statement ran out of memory.\n";
const char kRolledBack[] = "could not be committed and was rolled back";

TEST_F(DropIndexesMemory, WhatItSaysItKeptIsWhatTheFileHolds) {
  const long all = 7;
  int partWay = 0;
  int partOfAType = 0;
  for (long n = 1;; ++n) {
    Sink out;
    Sink progress;
    std::ostream printed(&out);
    std::streambuf* const cerr = std::cerr.rdbuf(&progress);
    std::string said;
    {
      std::unique_ptr<KorpexEnv> engine = freshEngine(printed, kOutputConsole);
      executeRefusing(*engine, "DROP INDEXES ON OBJECT TYPES [ALL] GO", n);
      said = engine->getDBError();
    }
    std::cerr.rdbuf(cerr);
    const bool refused = g_failed;
    const long left = indexesLeft();
    const std::string where = "failing allocation " + std::to_string(n) + ", " +
                              std::to_string(left) + " indices left\n" + said;
    if (said.find(kPartWay) != std::string::npos) {
      EXPECT_LT(left, all) << where;
      ++partWay;
      partOfAType += left % 2;
    } else if (said.find(kNothing) != std::string::npos) {
      EXPECT_EQ(left, all) << where;
    }
    if (said.find(kRolledBack) != std::string::npos) {
      EXPECT_EQ(left, all) << where;
    }
    if (HasFailure() || !refused) break;
  }
  EXPECT_GT(partWay, 0);
  EXPECT_GT(partOfAType, 0);
}

}  // namespace

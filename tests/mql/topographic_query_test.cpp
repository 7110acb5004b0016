// Topographic queries through the facade, end to end: the application's
// start-up queries on a keyed database, the limits (a STAR over an element
// that can match without consuming a monad, the deepest nesting the parser
// accepts, a result of over 100,000 straws), the result callback, the
// objects of a NORETRIEVE block kept for a reference, the start monads a
// query tries when an alternative names a set or matches no monad or a
// NOTEXIST block searches from where it stands, and what that search meets.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fresh_engine.h"
#include "korpex_environment.h"
#include "mql_execution_environment.h"
#include "mql_matched_object.h"
#include "mql_result_callback.h"
#include "mql_sheaf.h"

namespace {

using dbtest::FreshEngine;

// Feature 0 of the first object of the first straw, as the application
// reads it; "" when there is none.
std::string firstFeature(KorpexEnv& engine) {
  std::unique_ptr<Sheaf> sheaf(engine.takeOverSheaf());
  if (!sheaf) return "<no sheaf>";
  SheafConstIterator straws(sheaf.get());
  if (!straws.hasNext()) return "";
  StrawConstIterator objects(straws.next());
  return objects.hasNext() ? objects.next()->getFeatureAsString(0) : "";
}

// The words w1 ... wN at monads 1 ... N, with num = monad % 3.
std::string words(int count) {
  std::string text =
      "CREATE OBJECT TYPE WITH SINGLE MONAD OBJECTS [word num : INTEGER;] GO\n"
      "CREATE OBJECTS WITH OBJECT TYPE [word]\n";
  for (int m = 1; m <= count; ++m) {
    text += "CREATE OBJECT FROM MONADS = {" + std::to_string(m) + "} [num := " +
            std::to_string(m % 3) + ";]\n";
  }
  return text + "GO\n";
}

int64_t strawCount(KorpexEnv& engine) {
  std::unique_ptr<Sheaf> sheaf(engine.takeOverSheaf());
  if (!sheaf || sheaf->isFail()) return -1;
  int64_t count = 0;
  SheafConstIterator straws(sheaf.get());
  while (straws.hasNext()) {
    straws.next();
    ++count;
  }
  return count;
}

TEST(TopographicQueryTest, StartUpQueriesReadTheContentOfAKeyedDatabase) {
  FreshEngine fresh(kOutputConsole, "Kx7#p2q");
  ASSERT_TRUE(fresh.run(
      "CREATE OBJECT TYPE [db dbname : STRING; editionname : STRING; json : STRING;] GO\n"
      "CREATE OBJECT TYPE [image imagename : STRING; imagedata : STRING;] GO\n"
      "CREATE OBJECT FROM MONADS = {1} [db dbname := \"latin\"; editionname := \"First\";"
      " json := \"{\\\"latin\\\": {}}\";] GO\n"
      "CREATE OBJECT FROM MONADS = {1} [image imagename := \"home.png\";"
      " imagedata := \"iVBORw0KGgo=\";] GO\n")) << fresh->getDBError() << fresh->getCompilerError();
  ASSERT_TRUE(fresh.compiler) << fresh->getCompilerError();

  // The application's queries, run and read as it runs and reads them.
  bool compiler = false;
  ASSERT_TRUE(fresh->executeString("SELECT ALL OBJECTS WHERE [db GET dbname,editionname]GO",
                                   compiler, false, true));
  ASSERT_TRUE(compiler);
  EXPECT_EQ(firstFeature(fresh.engine()), "latin");
  ASSERT_TRUE(fresh->executeString("SELECT ALL OBJECTS WHERE [db GET json]GO", compiler, false,
                                   true));
  ASSERT_TRUE(compiler);
  EXPECT_EQ(firstFeature(fresh.engine()), "{\"latin\": {}}");
  ASSERT_TRUE(fresh->executeString(
      "SELECT ALL OBJECTS WHERE [image imagename = \"home.png\" GET imagedata] GO", compiler,
      false, true));
  EXPECT_EQ(firstFeature(fresh.engine()), "iVBORw0KGgo=");

  // Without the key the plain client cannot read the file.
  int status = 0;
  const std::string plain = dbtest::sqliteClient(fresh.path(), "SELECT dbname FROM db_objects;",
                                                 &status);
  EXPECT_NE(status, 0) << plain;
  EXPECT_EQ(plain.find("latin"), std::string::npos) << plain;
}

TEST(TopographicQueryTest, StarOverAnElementThatMatchesNothingEnds) {
  FreshEngine fresh;
  ASSERT_TRUE(fresh.run(words(3)));
  // At each word: zero repetitions, and one that matched nothing; further
  // repetitions consume no monad and are not made.
  const struct {
    const char* query;
    int64_t straws;
  } cases[] = {
      {"SELECT ALL OBJECTS WHERE [gap?]* [word] GO", 6},
      {"SELECT ALL OBJECTS WHERE [[gap?]]*{0-5} [word] GO", 6},
      {"SELECT ALL OBJECTS WHERE [[word num = 7]*]* [word] GO", 6},
      // Words reached directly and after a zero repetition both count.
      {"SELECT ALL OBJECTS WHERE [[word]*{0-1}]* GO", 12},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(fresh.run(c.query, false)) << c.query << fresh->getDBError();
    ASSERT_TRUE(fresh.compiler) << c.query << fresh->getCompilerError();
    EXPECT_EQ(strawCount(fresh.engine()), c.straws) << c.query;
  }
}

TEST(TopographicQueryTest, DeepestNestingThatParsesRunsToTheEnd) {
  FreshEngine fresh;
  ASSERT_TRUE(fresh.run(words(1)));
  auto nested = [](int depth) {
    std::string query = "SELECT ALL OBJECTS WHERE ";
    for (int i = 0; i < depth; ++i) query += "[word ";
    return query + std::string(static_cast<std::size_t>(depth), ']') + " GO";
  };
  // The deepest nesting the parser's stack takes.
  int accepted = 1;
  int refused = 4096;
  while (refused - accepted > 1) {
    const int depth = (accepted + refused) / 2;
    fresh.run(nested(depth), false);
    (fresh.compiler ? accepted : refused) = depth;
  }
  ASSERT_GT(accepted, 50);
  ASSERT_TRUE(fresh.run(nested(accepted), false)) << fresh->getDBError();
  ASSERT_TRUE(fresh.compiler) << fresh->getCompilerError();
  std::unique_ptr<Sheaf> sheaf(fresh->takeOverSheaf());
  ASSERT_TRUE(sheaf);
  // One straw at every level, each holding the word and the level below.
  EXPECT_EQ(sheaf->getNoOfStraws(), accepted);
  EXPECT_EQ(sheaf->getNoOfMatchedObjects(false), accepted);
}

TEST(TopographicQueryTest, OverOneHundredThousandStraws) {
  FreshEngine fresh;
  ASSERT_TRUE(fresh.run(words(1051)));
  // Every pair of words at most 99 words apart: 100 * 1051 - 5050.
  ASSERT_TRUE(fresh.run("SELECT ALL OBJECTS WHERE [word] .. < 100 [word] GO", false));
  EXPECT_EQ(strawCount(fresh.engine()), 100050);
}

// Collects what the matcher hands on; stops after `stop_after` batches.
class Collector : public MQLResultCallback {
 public:
  explicit Collector(int stop_after) : m_stop_after(stop_after) {}
  bool startSheaf(bool& keep_straws) override {
    keep_straws = false;
    events += "start ";
    return true;
  }
  void endSheaf(bool failed) override { events += failed ? "end(failed)" : "end"; }
  bool nextStraws(ListOfStraws* pStraws) override {
    int n = 0;
    SheafIterator it(pStraws);
    while (it.hasNext()) {
      entries += it.next()->getNoOfMatchedObjects(false);
      ++n;
    }
    events += std::to_string(n) + " ";
    return --m_stop_after > 0;
  }
  bool resultStillToPrint() override { return false; }
  void reset() override {}

  std::string events;
  // The entries of the straws handed on, those of their inner sheaves too.
  int64_t entries = 0;

 private:
  int m_stop_after;
};

TEST(TopographicQueryTest, ResultCallbackReceivesTheStrawsBatchByBatch) {
  FreshEngine fresh;
  ASSERT_TRUE(fresh.run(words(4)));
  const std::string query = "SELECT ALL OBJECTS WHERE [word num > 0] .. < 2 [word] GO";
  const struct {
    int stop_after;
    const char* events;
  } cases[] = {
      // Words 1, 2 and 4 have num > 0; 4 has nothing after it.
      {10, "start 2 2 end"},
      {1, "start 2 end(failed)"},
  };
  for (const auto& c : cases) {
    Collector collector(c.stop_after);
    bool compiler = false;
    ASSERT_TRUE(fresh->executeString(query, compiler, false, false, &collector));
    EXPECT_EQ(collector.events, c.events);
    std::unique_ptr<Sheaf> sheaf(fresh->takeOverSheaf());
    ASSERT_TRUE(sheaf);
    EXPECT_EQ(sheaf->isFail(), c.stop_after == 1);
    EXPECT_EQ(sheaf->getNoOfStraws(), 0);
  }
}

// A NORETRIEVE block that a later reference reads is matched as its
// RETRIEVE form is, yet its objects reach neither the callback nor the sheaf.
TEST(TopographicQueryTest, ObjectsKeptForAReferenceAreHandedOnNowhere) {
  FreshEngine fresh;
  ASSERT_TRUE(fresh.run(words(4) +
                        "CREATE OBJECT TYPE WITH SINGLE RANGE OBJECTS [clause] GO\n"
                        "CREATE OBJECT FROM MONADS = {1-2} [clause] GO\n"));
  // Word 1 (num 1) in the clause, word 3 (num 0) after it.
  const std::string query =
      "SELECT ALL OBJECTS WHERE [clause [word AS w NORETRIEVE num = 1]] [word num <> w.num] GO";
  Collector collector(10);
  bool compiler = false;
  ASSERT_TRUE(fresh->executeString(query, compiler, false, false, &collector));
  EXPECT_EQ(collector.events, "start 1 end");
  EXPECT_EQ(collector.entries, 2);  // the clause and word 3
  ASSERT_TRUE(fresh.run(query, false));
  std::unique_ptr<Sheaf> sheaf(fresh->takeOverSheaf());
  ASSERT_TRUE(sheaf);
  EXPECT_EQ(sheaf->getNoOfStraws(), 1);  // the clause keeps no inner straw
  EXPECT_EQ(sheaf->getNoOfMatchedObjects(false), 2);

  // An inner straw that loses a kept entry ends where what it keeps ends:
  // in the clause word 1, before the kept word 2 (num 2); word 3 after it.
  ASSERT_TRUE(fresh.run(
      "SELECT ALL OBJECTS WHERE [clause [word] [word AS w NORETRIEVE]] [word num <> w.num] GO",
      false));
  sheaf.reset(fresh->takeOverSheaf());
  ASSERT_TRUE(sheaf && !sheaf->isFail());
  SheafConstIterator straws(sheaf.get());
  ASSERT_TRUE(straws.hasNext());
  StrawConstIterator entries(straws.next());
  ASSERT_TRUE(entries.hasNext());
  const Sheaf* inner = entries.next()->getSheaf();
  ASSERT_TRUE(inner && !inner->isFail());
  SheafConstIterator innerStraws(inner);
  ASSERT_TRUE(innerStraws.hasNext());
  const Straw* kept = innerStraws.next();
  EXPECT_EQ(kept->getNoOfMatchedObjects(false), 1);
  EXPECT_EQ(kept->getLast(), 1);
  EXPECT_FALSE(innerStraws.hasNext());
}

// An engine that tells how many start monads its last query tried.
class CountingEngine : public KorpexEnv {
 public:
  CountingEngine(const std::string& path, std::ostream* out)
      : KorpexEnv(out, kOutputConsole, kCSUTF8, "", "", "", path, kSQLite3) {}
  int64_t startsTried() const { return m_pEE->m_startsTried; }
};

// The id_ds of the objects of the sheaf's straws, in order.
std::string ids(KorpexEnv& engine) {
  std::unique_ptr<Sheaf> sheaf(engine.takeOverSheaf());
  if (!sheaf || sheaf->isFail()) return "<failed>";
  std::string text;
  SheafConstIterator straws(sheaf.get());
  while (straws.hasNext()) {
    StrawConstIterator objects(straws.next());
    while (objects.hasNext()) text += std::to_string(objects.next()->getID_D()) + " ";
  }
  return text;
}

// A query's cost grows with the objects it can meet: an alternative that
// names a set adds the monads where its objects begin, however far its set
// (or the IN set) reaches. Words 101-105 lie at 1-5; m 301 at 1 has the set
// {4, 7}.
TEST(TopographicQueryTest, AnAlternativeNamingASetTriesOnlyWhereObjectsBegin) {
  FreshEngine fresh;
  ASSERT_TRUE(fresh.run(
      "CREATE OBJECT TYPE WITH SINGLE MONAD OBJECTS [m k : INTEGER; span : SET OF MONADS;] GO\n"
      "CREATE OBJECT TYPE WITH SINGLE MONAD OBJECTS [w n : INTEGER;] GO\n"
      "CREATE OBJECTS WITH OBJECT TYPE [w]\n"
      "CREATE OBJECT FROM MONADS = { 1 } WITH ID_D = 101 [n := 1;]\n"
      "CREATE OBJECT FROM MONADS = { 2 } WITH ID_D = 102 [n := 2;]\n"
      "CREATE OBJECT FROM MONADS = { 3 } WITH ID_D = 103 [n := 1;]\n"
      "CREATE OBJECT FROM MONADS = { 4 } WITH ID_D = 104 [n := 2;]\n"
      "CREATE OBJECT FROM MONADS = { 5 } WITH ID_D = 105 [n := 1;]\n"
      "GO\n"
      "CREATE OBJECT FROM MONADS = { 1 } WITH ID_D = 301 [m k := 1; span := { 4, 7 };] GO\n",
      false))
      << fresh->getDBError() << fresh->getCompilerError();
  const std::string path = fresh.path();
  std::ostringstream out;
  CountingEngine engine(path, &out);
  // Every start is one of the five monads, where 301's set begins too.
  const int64_t kMonads = 5;
  const struct {
    const char* query;
    const char* found;
  } cases[] = {
      // Past the last monad the IN set holds no start.
      {"SELECT ALL OBJECTS IN { 1-100000 } WHERE [w n = 1] OR [m PART_OF(span, SUBSTRATE) k = 9] GO",
       "101 103 105 "},
      {"SELECT ALL OBJECTS IN { 1-100000 } WHERE [w n = 1] OR [m STARTS_IN(span, SUBSTRATE)] GO",
       "101 103 301 105 "},
      {"SELECT ALL OBJECTS IN { 1-2000000000 } WHERE [w n = 1] OR "
       "[m PART_OF(span, SUBSTRATE) k = 9] GO",
       "101 103 105 "},
      // OVERLAP on a named set reaches to the largest monad there can be.
      {"SELECT ALL OBJECTS IN { 1-5 } WHERE [w n = 1] OR [m OVERLAP(span, UNIVERSE)] GO",
       "101 103 301 105 "},
  };
  for (const auto& c : cases) {
    bool compiler = false;
    ASSERT_TRUE(engine.executeString(c.query, compiler, false, false))
        << c.query << engine.getDBError();
    ASSERT_TRUE(compiler) << c.query << engine.getCompilerError();
    // Asserted before the next query, which would otherwise go on for ever.
    ASSERT_LE(engine.startsTried(), kMonads) << c.query;
    EXPECT_EQ(ids(engine), c.found) << c.query;
  }
}

// Where an alternative matches no monad (a NOTEXIST block, an optional gap)
// a query costs no more for a set that reaches far past the last monad: it
// tries the same starts and finds the same objects over { 1-20 } and over
// { 1-20000000 }. Words 101-105 lie at 1-5; m 301 (k 1) and 302 (k 2) at 1
// with the sets {7-8} and {9-10}.
TEST(TopographicQueryTest, AnAlternativeMatchingNoMonadCostsNothingPastTheLastMonad) {
  FreshEngine fresh;
  ASSERT_TRUE(fresh.run(
      "CREATE OBJECT TYPE WITH SINGLE MONAD OBJECTS [m k : INTEGER; span : SET OF MONADS;] GO\n"
      "CREATE OBJECT TYPE WITH SINGLE MONAD OBJECTS [w n : INTEGER;] GO\n"
      "CREATE OBJECTS WITH OBJECT TYPE [w]\n"
      "CREATE OBJECT FROM MONADS = { 1 } WITH ID_D = 101 [n := 1;]\n"
      "CREATE OBJECT FROM MONADS = { 2 } WITH ID_D = 102 [n := 2;]\n"
      "CREATE OBJECT FROM MONADS = { 3 } WITH ID_D = 103 [n := 1;]\n"
      "CREATE OBJECT FROM MONADS = { 4 } WITH ID_D = 104 [n := 2;]\n"
      "CREATE OBJECT FROM MONADS = { 5 } WITH ID_D = 105 [n := 1;]\n"
      "GO\n"
      "CREATE OBJECTS WITH OBJECT TYPE [m]\n"
      "CREATE OBJECT FROM MONADS = { 1 } WITH ID_D = 301 [k := 1; span := { 7-8 };]\n"
      "CREATE OBJECT FROM MONADS = { 1 } WITH ID_D = 302 [k := 2; span := { 9-10 };]\n"
      "GO\n",
      false))
      << fresh->getDBError() << fresh->getCompilerError();
  std::ostringstream out;
  CountingEngine engine(fresh.path(), &out);
  const struct {
    const char* where;
    const char* found;
  } cases[] = {
      {"NOTEXIST [m PART_OF(span, SUBSTRATE) k = 9] [m PART_OF(span, SUBSTRATE) k = 1] OR "
       "[w n = 99]",
       "301 "},
      {"[w n = 1] OR NOTEXIST [m PART_OF(span, SUBSTRATE) k = 9]", "101 103 105 "},
      {"[m PART_OF(span, SUBSTRATE) k = 1] .. NOTEXIST [m PART_OF(span, SUBSTRATE) k = 9]",
       "301 "},
      {"[m PART_OF(span, SUBSTRATE) k = 1] .. [[gap?] [m PART_OF(span, SUBSTRATE) k = 2]]",
       "301 302 "},
      // Its search once tried every monad up to the largest there can be.
      {"[m OVERLAP(span, SUBSTRATE) k = 2] OR NOTEXIST [m OVERLAP(span, SUBSTRATE) k = 9]",
       "302 "},
  };
  for (const auto& c : cases) {
    int64_t tried[2] = {0, 0};
    const char* reaches[2] = {"{ 1-20 }", "{ 1-20000000 }"};
    for (int i = 0; i < 2; ++i) {
      const std::string query =
          std::string("SELECT ALL OBJECTS IN ") + reaches[i] + " WHERE " + c.where + " GO";
      bool compiler = false;
      ASSERT_TRUE(engine.executeString(query, compiler, false, false))
          << query << engine.getDBError();
      ASSERT_TRUE(compiler) << query << engine.getCompilerError();
      tried[i] = engine.startsTried();
      // Asserted before the next query, which may otherwise take long.
      ASSERT_EQ(ids(engine), c.found) << query;
    }
    ASSERT_EQ(tried[1], tried[0]) << c.where;
  }
}

// A NOTEXIST block that stands after another element searches from where it
// stands to the end of the substrate, once for each start: its search goes
// from object to object of its store, so that the starts a query tries grow
// with the words, not with their square. Words at 1 ... N with num = monad %
// 3; the one mark lies at 1, before every search.
TEST(TopographicQueryTest, ALaterNotExistTriesOnlyWhereItsObjectsBegin) {
  const char* const wheres[] = {
      "[word num = 0] NOTEXIST [mark] [word num = 1]",
      "[word num = 0] [NOTEXIST [mark] [word num = 1] OR NOTEXIST [mark] [word num = 2]]",
  };
  const int kWords[2] = {150, 300};
  int64_t tried[2][2] = {{0, 0}, {0, 0}};
  for (int size = 0; size < 2; ++size) {
    FreshEngine fresh;
    ASSERT_TRUE(fresh.run(words(kWords[size]) +
                              "CREATE OBJECT TYPE WITH SINGLE MONAD OBJECTS [mark] GO\n"
                              "CREATE OBJECT FROM MONADS = { 1 } [mark] GO\n",
                          false))
        << fresh->getDBError();
    std::ostringstream out;
    CountingEngine engine(fresh.path(), &out);
    for (int i = 0; i < 2; ++i) {
      const std::string query = "SELECT ALL OBJECTS IN { 1-" + std::to_string(kWords[size]) +
                                " } WHERE " + wheres[i] + " GO";
      bool compiler = false;
      ASSERT_TRUE(engine.executeString(query, compiler, false, false))
          << query << engine.getDBError();
      ASSERT_TRUE(compiler) << query << engine.getCompilerError();
      // Each word of num 0 but the last is followed by one of num 1.
      EXPECT_EQ(strawCount(engine), kWords[size] / 3 - 1) << query;
      tried[size][i] = engine.startsTried();
    }
  }
  for (int i = 0; i < 2; ++i) {
    // Twice the words, about twice the starts (a walk of every monad from
    // each start: four times).
    EXPECT_LT(tried[1][i], 3 * tried[0][i]) << wheres[i] << ": " << tried[0][i] << ", "
                                            << tried[1][i];
  }
}

// A NOTEXIST block after another element searches the substrate from where
// it stands, and an OVERLAP block there meets the objects that begin before
// that and reach into it: within the database's monads (u 402 on {3-5}
// after the word at 4) and on a named set past the last monad (m 302 on
// {8-10} after 301 on {7-8}). Words 101-105 lie at 1-5.
TEST(TopographicQueryTest, ALaterNotExistMeetsAnOverlappingObjectThatBeginsBefore) {
  FreshEngine fresh;
  ASSERT_TRUE(fresh.run(
      "CREATE OBJECT TYPE WITH SINGLE MONAD OBJECTS [m k : INTEGER; span : SET OF MONADS;] GO\n"
      "CREATE OBJECT TYPE WITH SINGLE MONAD OBJECTS [w n : INTEGER;] GO\n"
      "CREATE OBJECT TYPE WITH SINGLE RANGE OBJECTS [u] GO\n"
      "CREATE OBJECTS WITH OBJECT TYPE [w]\n"
      "CREATE OBJECT FROM MONADS = { 1 } WITH ID_D = 101 [n := 1;]\n"
      "CREATE OBJECT FROM MONADS = { 2 } WITH ID_D = 102 [n := 2;]\n"
      "CREATE OBJECT FROM MONADS = { 3 } WITH ID_D = 103 [n := 1;]\n"
      "CREATE OBJECT FROM MONADS = { 4 } WITH ID_D = 104 [n := 2;]\n"
      "CREATE OBJECT FROM MONADS = { 5 } WITH ID_D = 105 [n := 1;]\n"
      "GO\n"
      "CREATE OBJECT FROM MONADS = { 1-2 } WITH ID_D = 401 [u] GO\n"
      "CREATE OBJECT FROM MONADS = { 3-5 } WITH ID_D = 402 [u] GO\n"
      "CREATE OBJECTS WITH OBJECT TYPE [m]\n"
      "CREATE OBJECT FROM MONADS = { 1 } WITH ID_D = 301 [k := 1; span := { 7-8 };]\n"
      "CREATE OBJECT FROM MONADS = { 1 } WITH ID_D = 302 [k := 2; span := { 8-10 };]\n"
      "GO\n",
      false))
      << fresh->getDBError() << fresh->getCompilerError();
  const struct {
    const char* query;
    const char* found;
  } cases[] = {
      // The search after 104 begins at 5, which 402 reaches.
      {"IN { 1-5 } WHERE [w n = 2] NOTEXIST [u OVERLAP(SUBSTRATE)]", ""},
      {"IN { 1-20 } WHERE [m PART_OF(span, SUBSTRATE) k = 1] "
       "NOTEXIST [m OVERLAP(span, SUBSTRATE) k = 2]",
       ""},
      // 302 is not part of what lies from 9 on.
      {"IN { 1-20 } WHERE [m PART_OF(span, SUBSTRATE) k = 1] "
       "NOTEXIST [m PART_OF(span, SUBSTRATE) k = 2]",
       "301 "},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(fresh.run(std::string("SELECT ALL OBJECTS ") + c.query + " GO", false))
        << c.query << fresh->getDBError();
    ASSERT_TRUE(fresh.compiler) << c.query << fresh->getCompilerError();
    // A query that finds nothing answers a failed sheaf.
    const std::string found = ids(fresh.engine());
    EXPECT_EQ(found == "<failed>" ? "" : found, c.found) << c.query;
  }
}

}  // namespace

// Sheaf results through the engine's facade: reading and taking over the
// sheaf (or flat sheaf) of the last statement, and the callback that prints
// a query's straws batch by batch.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "korpex_environment.h"
#include "mql_execution_environment.h"
#include "mql_flat_sheaf.h"
#include "mql_matched_object.h"
#include "mql_object_block_base.h"
#include "mql_result.h"
#include "mql_result_callback_output.h"
#include "mql_sheaf.h"
#include "mql_statement.h"
#include "ovex_output.h"
#include "table.h"

namespace {

// A straw of one object of type "word" over the given monad.
Straw* wordStraw(const ObjectBlockBase* block, int monad) {
  Straw* straw = new Straw();
  straw->append(new MatchedObject(monad, monad, monad, nullptr, block));
  return straw;
}

// A finished query whose result holds a sheaf with one straw, built the way
// a topographic query leaves it: the environment's object-block copies move
// into the sheaf with the result.
class SheafStatement : public Statement {
 public:
  explicit SheafStatement(MQLExecEnv* pEE) : Statement(pEE) {
    ObjectBlockBase* block = new ObjectBlockBase("word", "", 1, nullptr, false);
    pEE->m_pOBBVec = new std::vector<ObjectBlockBase*>{block};
    Sheaf* sheaf = new Sheaf(new ListOfStraws());
    sheaf->getList()->append(wordStraw(block, 7));
    m_pResult = new MQLResult(sheaf, pEE);
  }
};

// An engine on no database that can be handed a finished statement.
class Engine : public KorpexEnv {
 public:
  explicit Engine(std::ostream* out)
      : KorpexEnv(out, kOutputConsole, kCSUTF8, "", "", "", "", kSQLite3) {}
  void placeSheafStatement() {
    m_pEE->clean();
    m_pEE->m_pStatement = new SheafStatement(m_pEE.get());
  }
  void flatten() { getResult()->flatten(); }
};

TEST(SheafFacade, TakingOverASheafHandsItOverOnce) {
  std::ostringstream out;
  Engine engine(&out);
  engine.placeSheafStatement();
  EXPECT_TRUE(engine.isSheaf());
  EXPECT_FALSE(engine.isTable());
  EXPECT_FALSE(engine.isFlatSheaf());
  ASSERT_NE(engine.getSheaf(), nullptr);
  EXPECT_EQ(engine.getFlatSheaf(), nullptr);

  std::unique_ptr<Sheaf> sheaf(engine.takeOverSheaf());
  ASSERT_NE(sheaf, nullptr);
  EXPECT_EQ(engine.getStatement(), nullptr);
  EXPECT_EQ(engine.getResult(), nullptr);
  EXPECT_EQ(engine.getSheaf(), nullptr);
  EXPECT_EQ(engine.takeOverSheaf(), nullptr);

  // The sheaf carries the object-block copies its objects refer to, so it
  // stays readable after the statement and result are gone.
  ASSERT_NE(sheaf->getOBBVec(), nullptr);
  EXPECT_EQ(sheaf->getNoOfStraws(), 1);
  EXPECT_EQ(sheaf->countObjectsFromObjectType("word", false), 1);
  engine.out(sheaf.get());
  EXPECT_NE(out.str().find(" // "), std::string::npos);
}

TEST(SheafFacade, TakingOverAFlatSheafHandsItOverOnce) {
  std::ostringstream out;
  Engine engine(&out);
  engine.placeSheafStatement();
  engine.flatten();
  EXPECT_TRUE(engine.isFlatSheaf());
  EXPECT_EQ(engine.getSheaf(), nullptr);
  ASSERT_NE(engine.getFlatSheaf(), nullptr);
  // Not a sheaf: the result is discarded all the same.
  EXPECT_EQ(engine.takeOverSheaf(), nullptr);
  EXPECT_EQ(engine.getResult(), nullptr);

  engine.placeSheafStatement();
  engine.flatten();
  std::unique_ptr<FlatSheaf> flat(engine.takeOverFlatSheaf());
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(engine.takeOverFlatSheaf(), nullptr);
  engine.out(flat.get());
  EXPECT_NE(out.str().find("word"), std::string::npos);
}

TEST(SheafFacade, TakingOverATableDiscardsASheaf) {
  std::ostringstream out;
  Engine engine(&out);
  engine.placeSheafStatement();
  EXPECT_EQ(engine.takeOverTable(), nullptr);
  EXPECT_EQ(engine.getStatement(), nullptr);
  EXPECT_EQ(engine.takeOverSheaf(), nullptr);
}

struct Writer {
  explicit Writer(eOutputKind kind) : out(kCSUTF8, &stream, kind, 3), ee(nullptr, &out) {}
  std::string take() {
    out.flush();
    std::string text = stream.str();
    stream.str("");
    return text;
  }
  std::ostringstream stream;
  OvexOutput out;
  MQLExecEnv ee;
};

// Batch by batch the callback writes what the sheaf of all batches would
// write at once.
TEST(ResultCallbackOutput, BatchesPrintAsTheWholeSheaf) {
  ObjectBlockBase block("word", "", 1, nullptr, false);
  for (eOutputKind kind :
       {kOutputConsole, kOutputXML, kOutputCompactXML, kOutputJSON, kOutputCompactJSON}) {
    Writer w(kind);
    MQLResultCallbackOutput callback(&w.ee, true);
    bool keep = true;
    EXPECT_TRUE(callback.startSheaf(keep));
    EXPECT_FALSE(keep);
    EXPECT_FALSE(callback.resultStillToPrint());
    for (int monad : {1, 2}) {
      ListOfStraws batch;
      batch.append(wordStraw(&block, monad));
      EXPECT_TRUE(callback.nextStraws(&batch));
    }
    callback.endSheaf(false);
    const std::string batched = w.take();

    ListOfStraws* whole = new ListOfStraws();
    whole->append(wordStraw(&block, 1));
    whole->append(wordStraw(&block, 2));
    Writer at_once(kind);
    MQLResult result(new Sheaf(whole), &at_once.ee);
    result.out(&at_once.out);
    EXPECT_EQ(batched, at_once.take()) << kind;

    callback.reset();
    EXPECT_TRUE(callback.resultStillToPrint());
  }
}

TEST(ResultCallbackOutput, QueriesWithoutStraws) {
  const struct {
    eOutputKind kind;
    bool failed;
    const char* written;
  } cases[] = {
      {kOutputConsole, false, " // "},
      {kOutputConsole, true, " // \n"},
      {kOutputCompactJSON, false, "\"sheaf\":{}"},
      {kOutputCompactXML, false, "<sheaf></sheaf>"},
  };
  for (const auto& c : cases) {
    Writer w(c.kind);
    MQLResultCallbackOutput callback(&w.ee, false);
    bool keep = true;
    callback.startSheaf(keep);
    callback.endSheaf(c.failed);
    EXPECT_EQ(w.take(), c.written) << c.kind << c.failed;
  }
  // The go-on answer is the environment's continue flag.
  Writer w(kOutputConsole);
  MQLResultCallbackOutput callback(&w.ee, false);
  w.ee.m_bContinue = false;
  bool keep = true;
  EXPECT_FALSE(callback.startSheaf(keep));
}

}  // namespace

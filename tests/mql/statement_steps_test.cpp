// The statement life cycle as the pipeline drives it: the order of the
// steps, where it stops, the stage it leaves, the stage lines in front of
// the statement's own messages, the progress element, and result ownership.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "mql_error_text.h"
#include "mql_execute.h"
#include "mql_execution_environment.h"
#include "mql_result.h"
#include "mql_statement.h"
#include "ovex_output.h"
#include "string_func.h"
#include "thrown_text.h"

namespace {

// A statement whose check steps fail as told, recording the steps it ran.
class ScriptedStatement : public Statement {
 public:
  // The two failures leave a step through different channels: kCompilerError clears bResult while
  // the step still returns true, kDatabaseError returns false and leaves bResult alone.
  // runCheckStages has to keep them apart.
  enum Outcome { kPass, kCompilerError, kDatabaseError };

  // The vector is borrowed and written only while a step runs. With kPass the failing_stage stops
  // nothing, though that step still adds its detail text to the error.
  ScriptedStatement(MQLExecEnv* pEE, int failing_stage, Outcome outcome,
                    std::vector<std::string>* steps)
      : Statement(pEE), m_failing_stage(failing_stage), m_outcome(outcome), m_steps(steps) {}

  // weed() returns void, so a database failure cannot be reported from here; that is why the table
  // below has only a compiler-error row for kStageWeed.
  void weed(bool& bResult) override { step(kStageWeed, "weed", bResult); }
  bool symbol(bool& bResult) override { return step(kStageSymbol, "symbol", bResult); }
  bool type(bool& bResult) override { return step(kStageType, "type", bResult); }
  bool monads(bool& bResult) override { return step(kStageMonads, "monads", bResult); }
  // exec() has no compiler flag to hand back, so the one step() clears is a local that is dropped.
  // Only the return value counts, and the table has only a database-error row for kStageExec.
  bool exec() override {
    bool ignored = true;
    return step(kStageExec, "exec", ignored);
  }

 private:
  bool step(int stage, const char* name, bool& bResult) {
    // Recorded before the failure check, so the failing step is itself the last name in the list.
    m_steps->push_back(name);
    if (stage != m_failing_stage) return true;
    // The detail is in the error text before runCheckStages learns of the failure. Expecting the
    // stage line first therefore proves that it is put in front of text already there, not
    // appended.
    m_pExecEnv->m_pError->append(std::string("detail of ") + name + "\n");
    if (m_outcome == kCompilerError) bResult = false;
    return m_outcome != kDatabaseError;
  }

  int m_failing_stage;
  Outcome m_outcome;
  std::vector<std::string>* m_steps;
};

struct Environment {
  // Members are built in declaration order: out takes the address of stream and ee the address of
  // out, so stream, out, ee must stay in this order. Destruction runs the other way, ee first. The
  // null first argument leaves the environment without a database.
  explicit Environment(eOutputKind kind = kOutputConsole)
      : out(kCSUTF8, &stream, kind, 3), ee(nullptr, &out) {}
  std::ostringstream stream;
  OvexOutput out;
  MQLExecEnv ee;
};

TEST(StatementSteps, DefaultStatementPassesEveryStepWithoutResult) {
  Environment env;
  env.ee.m_pStatement = new Statement(&env.ee);
  // Starts false so that the expectation below shows runCheckStages setting the flag itself.
  bool compiler = false;
  EXPECT_TRUE(runCheckStages(&env.ee, compiler));
  EXPECT_TRUE(compiler);
  EXPECT_EQ(env.ee.m_nStage, kStageExec);
  EXPECT_EQ(env.ee.m_pStatement->getResult(), nullptr);
  EXPECT_EQ(env.ee.m_pError->get(), "");
  EXPECT_EQ(env.stream.str(), "");  // nothing written in the console kind
}

TEST(StatementSteps, StopsAtTheFirstFailingStepWithItsStageLineInFront) {
  using S = ScriptedStatement;
  // db_flag is what runCheckStages returns and compiler_flag what it leaves in its reference
  // argument; in each row exactly one of them is false. A type step failing with kDatabaseError,
  // for example, gives false and true, and steps ends at "type" because monads and exec must not
  // run.
  const struct {
    int stage;
    S::Outcome outcome;
    bool db_flag;
    bool compiler_flag;
    const char* text;
    std::vector<std::string> steps;
  } cases[] = {
      {kStageWeed,
       S::kCompilerError,
       true,
       false,
       "Weeding failed with compiler error\ndetail of weed\n",
       {"weed"}},
      {kStageSymbol,
       S::kCompilerError,
       true,
       false,
       "Symbolchecking failed with compiler error\ndetail of symbol\n",
       {"weed", "symbol"}},
      {kStageSymbol,
       S::kDatabaseError,
       false,
       true,
       "Symbolchecking failed with database error\ndetail of symbol\n",
       {"weed", "symbol"}},
      {kStageType,
       S::kCompilerError,
       true,
       false,
       "Typechecking failed with compiler error\ndetail of type\n",
       {"weed", "symbol", "type"}},
      {kStageType,
       S::kDatabaseError,
       false,
       true,
       "Typechecking failed with database error\ndetail of type\n",
       {"weed", "symbol", "type"}},
      {kStageMonads,
       S::kCompilerError,
       true,
       false,
       "Monads-checking failed with compiler error\ndetail of monads\n",
       {"weed", "symbol", "type", "monads"}},
      {kStageMonads,
       S::kDatabaseError,
       false,
       true,
       "Monads-checking failed with database error\ndetail of monads\n",
       {"weed", "symbol", "type", "monads"}},
      {kStageExec,
       S::kDatabaseError,
       false,
       true,
       "Executing failed with database error\ndetail of exec\n",
       {"weed", "symbol", "type", "monads", "exec"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A new environment for each row, since the error text is appended to and the stage is kept
    // from run to run.
    Environment env;
    std::vector<std::string> steps;
    env.ee.m_pStatement = new ScriptedStatement(&env.ee, c.stage, c.outcome, &steps);
    bool compiler = true;
    EXPECT_EQ(runCheckStages(&env.ee, compiler), c.db_flag);
    EXPECT_EQ(compiler, c.compiler_flag);
    EXPECT_EQ(env.ee.m_nStage, c.stage);
    EXPECT_EQ(env.ee.m_pError->get(), c.text);
    EXPECT_EQ(steps, c.steps);
  }
}

TEST(StatementSteps, NoStatementIsAnInternalFault) {
  Environment env;
  bool compiler = true;
  // With no statement set there is no step to blame, so the fault is thrown and not reported
  // through either flag.
  EXPECT_THROW_TEXT(runCheckStages(&env.ee, compiler), KorpexException, "pStatement was 0");
}

TEST(StatementSteps, XMLKindsAnnounceExecutionWithAnEmptyProgressElement) {
  const struct {
    eOutputKind kind;
    const char* written;
  } cases[] = {
      {kOutputXML, "\n<mql_progress>\n   \n</mql_progress>"},
      {kOutputCompactXML, "<mql_progress>\n</mql_progress>"},
      {kOutputConsole, ""},
      {kOutputJSON, ""},
      {kOutputCompactJSON, ""},
  };
  for (const auto& c : cases) {
    Environment env(c.kind);
    std::vector<std::string> steps;
    // kPass makes the stage number harmless: every step succeeds and exec is reached, which is
    // what brings out the progress element.
    env.ee.m_pStatement =
        new ScriptedStatement(&env.ee, kStageSymbol, ScriptedStatement::kPass, &steps);
    bool compiler = true;
    EXPECT_TRUE(runCheckStages(&env.ee, compiler));
    EXPECT_EQ(env.stream.str(), c.written) << c.kind;
  }
  // A statement that stops before exec announces nothing.
  Environment env(kOutputXML);
  std::vector<std::string> steps;
  env.ee.m_pStatement =
      new ScriptedStatement(&env.ee, kStageType, ScriptedStatement::kCompilerError, &steps);
  bool compiler = true;
  runCheckStages(&env.ee, compiler);
  EXPECT_EQ(env.stream.str(), "");
}

// A statement that leaves a one-row table.
class TableStatement : public Statement {
 public:
  using Statement::Statement;
  // Leaves one column and one value, hence one row. The result is stored in m_pResult, which the
  // statement deletes unless setDeleteResult(false) was called.
  bool exec() override {
    m_pResult = new MQLResult();
    m_pResult->appendHeader("n", kTCInteger, "");
    m_pResult->append("7");
    return true;
  }
};

TEST(StatementSteps, ATakenOverResultOutlivesItsStatement) {
  Environment env;
  // Kept out of m_pStatement, because the test deletes the statement itself and the environment
  // must not hold a pointer to it.
  Statement* statement = new TableStatement(&env.ee);
  ASSERT_TRUE(statement->exec());
  MQLResult* result = statement->getResult();
  // Has to come before the delete; otherwise result would point to freed memory in the checks that
  // follow. From here on the test owns the result and deletes it at the end.
  statement->setDeleteResult(false);
  delete statement;
  EXPECT_TRUE(result->isTable());
  EXPECT_EQ(result->size(), 1u);
  delete result;

  // Without the call the statement deletes its result (ASan would report a
  // leak otherwise).
  statement = new TableStatement(&env.ee);
  statement->exec();
  delete statement;
}

TEST(StatementSteps, CleanReleasesTheStatementAndResetsTheStage) {
  Environment env;
  env.ee.m_pStatement = new TableStatement(&env.ee);
  // Run so that clean() has a statement with a result to release, not just an empty one.
  env.ee.m_pStatement->exec();
  // Each of these members is given a value other than the one clean() must leave, so a reset that
  // is skipped shows up below.
  env.ee.m_nStage = kStageExec;
  env.ee.m_bQuit = true;
  env.ee.m_bContinue = false;
  env.ee.m_objectReferences["r"] = 1;
  env.ee.clean();
  EXPECT_EQ(env.ee.m_pStatement, nullptr);
  EXPECT_EQ(env.ee.m_nStage, kStageNone);
  EXPECT_FALSE(env.ee.m_bQuit);
  EXPECT_TRUE(env.ee.m_bContinue);
  EXPECT_TRUE(env.ee.m_objectReferences.empty());
}

TEST(ExecutionEnvironment, NodeTableNumbersNodesFromZero) {
  Environment env;
  // Both nodes are locals, so the table may only borrow them; b is added a second time after
  // clean().
  QueryNode a(kQNObjectBlockBase), b(kQNFFeatures);
  EXPECT_THROW_TEXT(env.ee.getNodeFromNodeNumber(0), KorpexException,
                    "MQLExecEnv::getNodeFromNodeNumber() called with node_number out of range.");
  env.ee.addNode(&a);
  env.ee.addNode(&b);
  EXPECT_EQ(a.getNodeNumber(), 0);
  EXPECT_EQ(b.getNodeNumber(), 1);
  EXPECT_EQ(env.ee.getNodeFromNodeNumber(1), &b);
  // One below the range, then the number just past the last node (two nodes hold 0 and 1), then
  // one further on.
  for (int bad : {-1, 2, 3}) {
    EXPECT_THROW(env.ee.getNodeFromNodeNumber(bad), KorpexException) << bad;
  }
  env.ee.clean();
  // Emptying the table must still leave room for at least 256 nodes.
  EXPECT_GE(env.ee.m_nodes.capacity(), 256u);
  env.ee.addNode(&b);
  // Numbering starts over after clean(), so b's earlier number 1 is overwritten with 0.
  EXPECT_EQ(b.getNodeNumber(), 0);
}

TEST(ExecutionEnvironment, WithoutADatabaseAll_m_1IsEmpty) {
  Environment env;
  // A stale range, there to show that updateAll_m_1() empties the set and does not merely leave an
  // empty one alone.
  env.ee.m_all_m_1.add(3, 9);
  EXPECT_TRUE(env.ee.updateAll_m_1());
  EXPECT_TRUE(env.ee.m_all_m_1.isEmpty());
  // An empty set answers with its first monad above its last, so callers must ask isEmpty() before
  // using the two as a range.
  EXPECT_EQ(env.ee.m_all_m_1.first(), MAX_MONAD);
  EXPECT_EQ(env.ee.m_all_m_1.last(), 0);
}

}  // namespace

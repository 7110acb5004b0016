// A caller's result callback decides whether a statement's table is printed:
// answered false, the run prints each statement's status alone, the
// transaction statements' too, whose printed answer is made before their
// SQL.
#include <gtest/gtest.h>

#include <string>

#include "db_test_util.h"
#include "fresh_engine.h"
#include "mql_result_callback.h"

namespace {

class PrintOrNot : public MQLResultCallback {
 public:
  explicit PrintOrNot(bool print) : m_print(print) {}
  bool startSheaf(bool&) override { return true; }
  void endSheaf(bool) override {}
  bool nextStraws(ListOfStraws*) override { return true; }
  bool resultStillToPrint() override { return m_print; }
  void reset() override {}

 private:
  bool m_print;
};

TEST(ResultCallbackPrinting, TheCallbacksAnswerHoldsForEveryStatement) {
  const struct {
    eOutputKind kind;
    bool print;
    const char* tables;  // jq's reading of which answers carry a table
  } cases[] = {
      {kOutputCompactJSON, false, "[false,false,false]"},
      {kOutputCompactJSON, true, "[true,true,true]"},
      {kOutputJSON, false, "[false,false,false]"},
  };
  for (const auto& c : cases) {
    dbtest::FreshEngine db(c.kind);
    ASSERT_TRUE(db.run("CREATE OBJECT TYPE [word] GO", false) && db.compiler);
    db.written();
    PrintOrNot callback(c.print);
    bool compiler = true;
    ASSERT_TRUE(db->executeString("BEGIN TRANSACTION GO "
                                  "CREATE OBJECT FROM MONADS = { 1 } [word] GO "
                                  "COMMIT TRANSACTION GO",
                                  compiler, true, false, &callback) &&
                compiler)
        << db->getDBError();
    const std::string printed = db.dir().file("printed.json");
    dbtest::writeFile(printed, db.written());
    int status = -1;
    const std::string read = dbtest::run(
        "jq -c '[.mql_results[] | has(\"table\")], [.mql_results[].status_success]' " +
            dbtest::quote(printed),
        &status, true);
    EXPECT_EQ(status, 0) << read;
    EXPECT_EQ(read, std::string(c.tables) + "\n[true,true,true]\n") << c.print;
  }
}

}  // namespace

// CREATE ENUMERATION runs in a transaction of its own when none is open: a
// constant the database refuses half-way leaves no enumeration behind, in
// the file or in the caches. Inside the user's transaction the statement
// leaves the decision to the user. UPDATE ENUMERATION is one unit the same
// way, inside the user's transaction and outside.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "fresh_database.h"
#include "fresh_engine.h"
#include "mql_enumeration_statements.h"
#include "mql_error_text.h"
#include "mql_execute.h"
#include "mql_execution_environment.h"
#include "ovex_output.h"

namespace {

using dbtest::FreshDatabase;

// { good, bad } as the parser chains it: newest first.
ECDeclaration* goodAndBad() {
  ECDeclaration* good = new ECDeclaration(false, new std::string("good"), nullptr, nullptr);
  return new ECDeclaration(false, new std::string("bad"), nullptr, good);
}

class CreateEnumerationTransaction : public ::testing::Test {
 protected:
  CreateEnumerationTransaction()
      : db(withRefusingTrigger(fresh)),
        out(kCSUTF8, &stream, kOutputConsole, 3),
        ee(db.get(), &out) {}

  // The database refuses one constant. The trigger is made before the
  // engine opens the file.
  static std::unique_ptr<dbtest::RecordingSQLiteDB> withRefusingTrigger(FreshDatabase& fresh) {
    fresh.client(
        "CREATE TRIGGER refuse_bad BEFORE INSERT ON enumeration_constants "
        "WHEN NEW.enum_value_name = 'bad' BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    return fresh.reopen();
  }

  bool run(ECDeclaration* declarations, bool& compiler) {
    ee.clean();
    ee.m_pError->clear();
    ee.m_pStatement = new CreateEnumerationStatement(&ee, new std::string("flags"), declarations);
    return runCheckStages(&ee, compiler);
  }

  bool enumExists() {
    bool exists = false;
    int id = 0;
    EXPECT_TRUE(db->enumExists("flags", exists, id));
    return exists;
  }

  FreshDatabase fresh;
  std::unique_ptr<dbtest::RecordingSQLiteDB> db;
  std::ostringstream stream;
  OvexOutput out;
  MQLExecEnv ee;
};

TEST_F(CreateEnumerationTransaction, ARefusedConstantLeavesNoEnumeration) {
  bool compiler = true;
  EXPECT_FALSE(run(goodAndBad(), compiler));
  EXPECT_TRUE(compiler);
  EXPECT_EQ(ee.m_pError->get(),
            "Executing failed with database error\nCould not create constants.\n")
      << db->errorMessage();
  EXPECT_EQ(fresh.client("SELECT COUNT(*) FROM enumerations;"), "0\n");
  EXPECT_EQ(fresh.client("SELECT COUNT(*) FROM enumeration_constants;"), "0\n");
  EXPECT_FALSE(enumExists());  // the caches forgot it too
  std::string name;
  EXPECT_FALSE(db->getEnumConstNameFromValue(1, "flags", name));

  // No transaction is left open, and the name is free again.
  EXPECT_TRUE(db->beginTransaction());
  EXPECT_TRUE(db->abortTransaction());
  ECDeclaration* good = new ECDeclaration(false, new std::string("good"), nullptr, nullptr);
  EXPECT_TRUE(run(good, compiler)) << db->errorMessage();
  EXPECT_EQ(fresh.client("SELECT enum_value_name, value, is_default FROM enumeration_constants;"),
            "good|1|Y\n");
}

// Inside the user's transaction a failed enumeration leaves nothing of
// itself either; the transaction stays open, and the user's COMMIT stores
// the enumeration that went through.
TEST_F(CreateEnumerationTransaction, InsideTheUsersTransactionAFailureLeavesNothing) {
  ASSERT_TRUE(db->beginTransaction());
  bool compiler = true;
  EXPECT_FALSE(run(goodAndBad(), compiler));
  EXPECT_FALSE(enumExists());
  ECDeclaration* good = new ECDeclaration(false, new std::string("good"), nullptr, nullptr);
  EXPECT_TRUE(run(good, compiler)) << db->errorMessage();
  ASSERT_TRUE(db->commitTransaction());
  EXPECT_EQ(fresh.client("SELECT enum_value_name FROM enumeration_constants;"), "good\n");
  EXPECT_EQ(fresh.client("SELECT count(*) FROM enumerations;"), "1\n");
}

// A constant the database refuses in the middle of UPDATE ENUMERATION takes
// the records before it back with it: the enumeration keeps its constants
// and its one default, in the file and in the caches the next statement
// reads, and the user's COMMIT stores nothing of the update.
TEST(UpdateEnumerationTransaction, ARefusedConstantLeavesTheEnumerationAsItWas) {
  const struct {
    const char* begin;
    const char* end;
  } modes[] = {{"", ""}, {"BEGIN TRANSACTION GO", "COMMIT TRANSACTION GO"}};
  for (const auto& mode : modes) {
    dbtest::FreshEngine db;
    ASSERT_TRUE(db.run("CREATE ENUMERATION cases = { DEFAULT nom, gen, dat } GO", false));
    db.client(
        "CREATE TRIGGER refuse_acc BEFORE INSERT ON enumeration_constants "
        "WHEN NEW.enum_value_name = 'acc' BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    ASSERT_TRUE(db.run(mode.begin, false));
    EXPECT_FALSE(db.run("UPDATE ENUMERATION cases = "
                        "{ REMOVE nom, UPDATE gen = 7, ADD DEFAULT acc = 4 } GO",
                        false))
        << mode.begin;
    EXPECT_TRUE(db.run("CREATE OBJECT TYPE [w c : cases;] GO", false))
        << mode.begin << db->getDBError();
    ASSERT_TRUE(db.run(mode.end, false)) << db->getDBError();
    EXPECT_EQ(db.client("SELECT enum_value_name, value, is_default FROM enumeration_constants "
                        "ORDER BY value"),
              "nom|1|Y\ngen|2|N\ndat|3|N\n")
        << mode.begin;
    // The feature's default is the enumeration's default as the file has it.
    EXPECT_EQ(db.client("SELECT default_value FROM features WHERE feature_name = 'vex_c'"),
              "nom\n")
        << mode.begin;
  }
}

}  // namespace

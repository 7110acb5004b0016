// The absent backends (kinds 5 and 6): every row of their behaviour table,
// for both classes, with the line each failing operation leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <set>
#include <string>

#include "absent_ovexdb.h"
#include "db_test_util.h"
#include "inst.h"
#include "inst_object.h"
#include "monads.h"
#include "ovex_ffeatures.h"
#include "table.h"

namespace {

// Exposes the local error text as it stands.
template <class DB>
class Inspectable : public DB {
 public:
  // Empty arguments are enough, as the operations tested through this wrapper answer without a
  // database.
  Inspectable() : DB("", "") {}
  // The member belongs to a base that depends on DB, so it needs this-> to be found, and it must
  // be at least protected there. Reading it gives the raw text, without the headings that
  // errorMessage adds.
  const std::string& localError() const { return this->m_local_errormessage; }
};

// The newline is part of the text: comparisons are exact, and two failures in a row give two whole
// lines with nothing between them.
const char kZRTText[] =
    "ZRTOvexDB::: The ZRT backend is not present in the Open Source version of Korpex.\n";
const char kZRT2Text[] =
    "ZRT2OvexDB::: The ZRT2 backend is not present in the Open Source version of Korpex.\n";

// What an operation answers, and whether it leaves the backend's line.
enum Answer { kFalse, kTrue, kZero, kNull, kEmptyText, kNothing };
// One operation with what it must answer. The answer and leaves_text are separate because one does
// not follow from the other: getNextTypeID and dropDatabase both give false, but only the second
// leaves a line.
struct Row {
  // The part after a slash tells overloads apart, as in enumExists/name and enumExists/id; the
  // name is shown when a row fails.
  const char* name;
  Answer answer;
  bool leaves_text;
  // Every answer is brought down to a long so that one comparison serves all rows: a bool becomes
  // 0 or 1, a pointer is tested against null, a string gives its length, and a void call is
  // followed by 0.
  std::function<long(AbsentOvexDB&)> call;  // the answer as a number
};

// At namespace scope these can be used by lambdas that capture nothing. rows() runs only inside
// the tests, after these objects have been constructed.
const std::string s = "x";
const monad_m kRange[] = {1, 3};
const SetOfMonads som(1, kRange);
const std::list<FeatureInfo> nofeatures;
const FeatureInfo feature("f", "", FEATURE_TYPE_INTEGER, "0");

// Builds a new table at each call. The locals only supply arguments: capture by value gives each
// lambda its own copy, so the table can outlive them, where capture by reference would leave
// dangling references. The mutable keyword lets a copy be handed to a parameter that is written
// to. Whatever an operation writes there stays inside the lambda and is not checked.
std::vector<Row> rows() {
  int i = 0;
  bool b = false;
  std::string t;
  Table table;
  std::list<std::string> names;
  std::list<int> ints;
  std::set<int> seen;
  eObjectRangeType rt = kWithMultipleRangeObjects;
  eMonadUniquenessType ut = kWithoutUniqueMonads;
  std::list<EnumConstInfo> constants;
  std::list<FeatureInfo> features;
  SetOfMonads out;
  ID_DList id_ds;
  // Left empty, so createObjects is called without any InstObject that would have to be made and
  // freed.
  std::list<InstObject*> objects;
  // The first five rows, which deal with ids, fail silently; the long block after them fails with
  // the backend's line. The transaction calls, vacuum and createSequenceTables report success
  // although creating and using a database fail. The factory calls give null, and the casts on
  // nullptr pick the newFFactor overload. dropIndex and createObjectsAppend both return nothing,
  // yet only the second leaves a line. A new operation belongs here with both its answer and its
  // text, unless the two classes differ on it.
  return {
      {"getNextObjectID_D", kFalse, false, [=](AbsentOvexDB& d) mutable { return d.getNextObjectID_D(i); }},
      {"getNextTypeID", kFalse, false, [=](AbsentOvexDB& d) mutable { return d.getNextTypeID(i); }},
      {"getNextOtherID", kFalse, false, [=](AbsentOvexDB& d) mutable { return d.getNextOtherID(i); }},
      {"setNextObjectID_DIfNotHigher", kFalse, false, [](AbsentOvexDB& d) { return d.setNextObjectID_DIfNotHigher(5); }},
      {"getNextID", kFalse, false, [=](AbsentOvexDB& d) mutable { return d.getNextID(0, i); }},
      {"createDatabase/3", kFalse, true, [](AbsentOvexDB& d) { return d.createDatabase(s, kCSUTF8, ""); }},
      {"createDatabase/2", kFalse, true, [](AbsentOvexDB& d) { return d.createDatabase(s, ""); }},
      {"initializeDatabase", kFalse, true, [](AbsentOvexDB& d) { return d.initializeDatabase(s, ""); }},
      {"dropDatabase", kFalse, true, [](AbsentOvexDB& d) { return d.dropDatabase(s); }},
      {"useDatabase/3", kFalse, true, [](AbsentOvexDB& d) { return d.useDatabase(s, "", false); }},
      {"useDatabase/2", kFalse, true, [](AbsentOvexDB& d) { return d.useDatabase("plain_name", ""); }},
      {"databaseIsInitialized", kFalse, true, [=](AbsentOvexDB& d) mutable { return d.databaseIsInitialized(b); }},
      {"getSchemaVersion", kFalse, true, [=](AbsentOvexDB& d) mutable { return d.getSchemaVersion(i); }},
      {"setSchemaVersion", kFalse, true, [](AbsentOvexDB& d) { return d.setSchemaVersion(12); }},
      {"createSchemaVersionTable", kFalse, true, [](AbsentOvexDB& d) { return d.createSchemaVersionTable(12); }},
      {"createObjectType", kFalse, true, [=](AbsentOvexDB& d) mutable { return d.createObjectType(s, nofeatures, rt, ut, i); }},
      {"createObjectTypeOT_objects", kFalse, true, [=](AbsentOvexDB& d) { return d.createObjectTypeOT_objects(s, rt, ut, nofeatures); }},
      {"dropObjectType", kFalse, true, [](AbsentOvexDB& d) { return d.dropObjectType(s, 1); }},
      {"objectTypeExists/name", kFalse, true, [=](AbsentOvexDB& d) mutable { return d.objectTypeExists(s, b, i, rt, ut); }},
      {"objectTypeExists/id", kFalse, true, [=](AbsentOvexDB& d) mutable { return d.objectTypeExists(1, b, t, rt, ut); }},
      {"getLargestObjectLength", kFalse, true, [=](AbsentOvexDB& d) mutable { return d.getLargestObjectLength(s, rt, i); }},
      {"getLargestObjectLengthFromOT_objects", kFalse, true, [=](AbsentOvexDB& d) mutable { return d.getLargestObjectLengthFromOT_objects(s, rt, i); }},
      {"setLargestObjectLength", kFalse, true, [=](AbsentOvexDB& d) { return d.setLargestObjectLength(s, 1, rt, true); }},
      {"createEnum", kFalse, true, [=](AbsentOvexDB& d) mutable { return d.createEnum(s, i); }},
      {"dropEnum", kFalse, true, [](AbsentOvexDB& d) { return d.dropEnum(1); }},
      {"enumExists/name", kFalse, true, [=](AbsentOvexDB& d) mutable { return d.enumExists(s, b, i); }},
      {"enumExists/id", kFalse, true, [=](AbsentOvexDB& d) mutable { return d.enumExists(1, b, t); }},
      {"getDefault", kFalse, true, [=](AbsentOvexDB& d) mutable { return d.getDefault(1, b, t); }},
      {"CreateEnumConst", kFalse, true, [](AbsentOvexDB& d) { return d.CreateEnumConst(1, s, EnumConstInfo("c", 1, true)); }},
      {"enumConstExists/name", kFalse, true, [=](AbsentOvexDB& d) mutable { return d.enumConstExists(s, 1, b, i, b); }},
      {"enumConstExists/value", kFalse, true, [=](AbsentOvexDB& d) mutable { return d.enumConstExists(1, 1, b, t, b); }},
      {"getEnumConstNameFromValue", kFalse, true, [=](AbsentOvexDB& d) mutable { return d.getEnumConstNameFromValue(1, s, t); }},
      {"dropEnumConst", kFalse, true, [](AbsentOvexDB& d) { return d.dropEnumConst(1, s, 1); }},
      {"updateEnumConst", kFalse, true, [](AbsentOvexDB& d) { return d.updateEnumConst(s, 1, 1, 2); }},
      {"setDefaultEnumConst", kFalse, true, [](AbsentOvexDB& d) { return d.setDefaultEnumConst(1, s); }},
      {"addFeature", kFalse, true, [](AbsentOvexDB& d) { return d.addFeature(s, 1, feature); }},
      {"dropFeature", kFalse, true, [](AbsentOvexDB& d) { return d.dropFeature(s, s, 1, 1); }},
      {"addFeatureToOT_objects", kFalse, true, [=](AbsentOvexDB& d) { return d.addFeatureToOT_objects(s, 1, rt, ut, feature); }},
      {"dropFeatureFromOT_objects", kFalse, true, [=](AbsentOvexDB& d) { return d.dropFeatureFromOT_objects(s, s, rt, ut, 1); }},
      {"featureExists", kFalse, true, [=](AbsentOvexDB& d) mutable { return d.featureExists(s, 1, b, i, t, b); }},
      {"getID_DFromStringSet", kFalse, true, [=](AbsentOvexDB& d) mutable { return d.getID_DFromStringSet(s, 1, s, s, s, true, t); }},
      {"createStringSetTable", kFalse, true, [](AbsentOvexDB& d) { return d.createStringSetTable(s, s); }},
      {"dropStringSetTable", kFalse, true, [](AbsentOvexDB& d) { return d.dropStringSetTable(s, s); }},
      {"addStringToStringSetTable", kFalse, true, [=](AbsentOvexDB& d) mutable { return d.addStringToStringSetTable(s, s, s, i); }},
      {"createIndicesOnStringSetTable", kFalse, true, [](AbsentOvexDB& d) { return d.createIndicesOnStringSetTable(s, s); }},
      {"dropIndicesOnStringSetTable", kFalse, true, [](AbsentOvexDB& d) { return d.dropIndicesOnStringSetTable(s, s); }},
      {"getStringSetStrings", kFalse, true, [](AbsentOvexDB& d) { Table r; return d.getStringSetStrings(s, 1, s, r); }},
      {"createMonadSet/range", kFalse, true, [](AbsentOvexDB& d) { return d.createMonadSet(s, 1, 2); }},
      {"tableExists", kFalse, true, [=](AbsentOvexDB& d) mutable { return d.tableExists(s, b); }},
      {"createMin_max_m_table", kFalse, true, [](AbsentOvexDB& d) { return d.createMin_max_m_table(); }},
      {"setMin_max_m_fromObjectTypes", kFalse, true, [](AbsentOvexDB& d) { return d.setMin_max_m_fromObjectTypes(false); }},
      {"setMin_max_m_fromObjectType", kFalse, true, [](AbsentOvexDB& d) { return d.setMin_max_m_fromObjectType(s, false); }},
      {"setMax_m", kFalse, true, [](AbsentOvexDB& d) { return d.setMax_m(1, true); }},
      {"setMin_m", kFalse, true, [](AbsentOvexDB& d) { return d.setMin_m(1, true); }},
      {"getMin_m", kFalse, true, [=](AbsentOvexDB& d) mutable { return d.getMin_m(i); }},
      {"getMax_m", kFalse, true, [=](AbsentOvexDB& d) mutable { return d.getMax_m(i); }},
      {"getObjectsHavingMonadsInMonadSet", kFalse, true, [=](AbsentOvexDB& d) mutable { Table r; return d.getObjectsHavingMonadsInMonadSet(s, som, seen, rt, r); }},
      {"getObjectsHavingMonadsInMSEList", kFalse, true, [=](AbsentOvexDB& d) { Table r; return d.getObjectsHavingMonadsInMSEList(s, som, rt, r); }},
      {"getInst/dispatching", kFalse, true, [=](AbsentOvexDB& d) { SetOfMonadsWithInst r(nofeatures); return d.getInst(s, 1, som, som, "", nullptr, nofeatures, "monads", 0, r); }},
      {"getObjectsStartingAtSm", kFalse, true, [=](AbsentOvexDB& d) mutable { return d.getObjectsStartingAtSm(s, 1, id_ds); }},
      {"getSOMForObject", kFalse, true, [=](AbsentOvexDB& d) mutable { return d.getSOMForObject(s, 1, rt, out); }},
      {"getMonadsFromID_D", kFalse, true, [=](AbsentOvexDB& d) mutable { return d.getMonadsFromID_D(1, 1, out); }},
      {"getMonadsFromID_Ds", kFalse, true, [=](AbsentOvexDB& d) { Table r; return d.getMonadsFromID_Ds(som, s, rt, r); }},
      {"getObjectTypes", kFalse, true, [=](AbsentOvexDB& d) mutable { return d.getObjectTypes(names); }},
      {"getFeaturesForObjectType", kFalse, true, [=](AbsentOvexDB& d) mutable { return d.getFeaturesForObjectType(1, features); }},
      {"getEnumerations", kFalse, true, [=](AbsentOvexDB& d) mutable { return d.getEnumerations(names); }},
      {"getEnumConstants", kFalse, true, [=](AbsentOvexDB& d) mutable { return d.getEnumConstants(1, constants); }},
      {"loadEnumConstantsIntoCache", kFalse, true, [](AbsentOvexDB& d) { return d.loadEnumConstantsIntoCache(1); }},
      {"getObjectTypesUsingEnumeration", kFalse, true, [=](AbsentOvexDB& d) mutable { return d.getObjectTypesUsingEnumeration(1, names); }},
      {"getObjectsWithinMonads", kFalse, true, [=](AbsentOvexDB& d) mutable { return d.getObjectsWithinMonads(som, s, rt, ints); }},
      {"objectID_DExistsInType", kFalse, true, [=](AbsentOvexDB& d) mutable { return d.objectID_DExistsInType(1, s, b); }},
      {"objectID_DExists", kFalse, true, [=](AbsentOvexDB& d) mutable { return d.objectID_DExists(1, b, i); }},
      {"createObject", kFalse, true, [=](AbsentOvexDB& d) { return d.createObject(1, s, 1, som, rt, nofeatures); }},
      {"updateObject", kFalse, true, [=](AbsentOvexDB& d) { return d.updateObject(1, s, 1, nofeatures); }},
      {"dropObject", kFalse, true, [=](AbsentOvexDB& d) { return d.dropObject(1, 1, s, rt); }},
      {"dropObjectsInMonads", kFalse, true, [=](AbsentOvexDB& d) mutable { return d.dropObjectsInMonads(som, s, 1, rt, ints); }},
      {"createObjects", kFalse, true, [=](AbsentOvexDB& d) mutable { return d.createObjects(s, 1, nofeatures, objects, rt, i); }},
      {"createObjectsAppend", kNothing, true, [=](AbsentOvexDB& d) mutable { InstObject o(1, 1, 1, nullptr, 0); d.createObjectsAppend(s, 1, o, som, nofeatures, rt, t); return 0L; }},
      {"createObjectsFlush", kFalse, true, [=](AbsentOvexDB& d) { return d.createObjectsFlush(s, s, rt, nofeatures); }},
      {"comparisonOpCanBePreQueried", kFalse, true, [](AbsentOvexDB& d) { return d.comparisonOpCanBePreQueried(kEqual, kEVInteger); }},
      {"insertMonadRange", kFalse, true, [](AbsentOvexDB& d) { return d.insertMonadRange(1, 2); }},
      {"insertMonads", kFalse, true, [](AbsentOvexDB& d) { return d.insertMonads(s, 1, 2); }},
      {"selectMonadSets", kFalse, true, [=](AbsentOvexDB& d) mutable { return d.selectMonadSets(names); }},
      {"monadSetExists", kFalse, true, [=](AbsentOvexDB& d) mutable { return d.monadSetExists(s, b, out); }},
      {"createMonadSet/set", kFalse, true, [](AbsentOvexDB& d) { return d.createMonadSet(s, som); }},
      {"dropMonadSet", kFalse, true, [](AbsentOvexDB& d) { return d.dropMonadSet(s); }},
      {"connectionOk", kFalse, true, [](AbsentOvexDB& d) { return d.connectionOk(); }},
      {"createIndex/names", kFalse, true, [](AbsentOvexDB& d) { return d.createIndex(s, s, std::list<std::string>{"c"}); }},
      {"createIndex/prefixed", kFalse, true, [](AbsentOvexDB& d) { return d.createIndex(s, s, std::list<std::pair<std::string, int>>{{"c", 20}}); }},
      {"createIndicesOnOTObjects", kFalse, true, [](AbsentOvexDB& d) { return d.createIndicesOnOTObjects(s); }},
      {"dropIndicesOnOTObjects", kFalse, true, [](AbsentOvexDB& d) { return d.dropIndicesOnOTObjects(s); }},
      {"getMaxFromSetJoins", kZero, false, [](AbsentOvexDB& d) { return d.getMaxFromSetJoins(); }},
      {"vacuum", kTrue, false, [](AbsentOvexDB& d) { return d.vacuum(true); }},
      {"beginTransaction", kTrue, false, [](AbsentOvexDB& d) { return d.beginTransaction(); }},
      {"commitTransaction", kTrue, false, [](AbsentOvexDB& d) { return d.commitTransaction(); }},
      {"abortTransaction", kTrue, false, [](AbsentOvexDB& d) { return d.abortTransaction(); }},
      {"createSequenceTables", kTrue, false, [](AbsentOvexDB& d) { return d.createSequenceTables(); }},
      {"newFFactor/negated", kNull, false, [](AbsentOvexDB& d) { return d.newFFactor(static_cast<OvexFFactor*>(nullptr)) != nullptr; }},
      {"newFFactor/parenthesised", kNull, false, [](AbsentOvexDB& d) { return d.newFFactor(static_cast<OvexFFeatures*>(nullptr)) != nullptr; }},
      {"newFFactor/comparison", kNull, false, [](AbsentOvexDB& d) { return d.newFFactor(static_cast<OvexComparison*>(nullptr)) != nullptr; }},
      {"newFTerm", kNull, false, [](AbsentOvexDB& d) { return d.newFTerm(nullptr, nullptr) != nullptr; }},
      {"newFFeatures", kNull, false, [](AbsentOvexDB& d) { return d.newFFeatures(nullptr, nullptr) != nullptr; }},
      {"featureValue2SQLString", kEmptyText, true, [](AbsentOvexDB& d) { return static_cast<long>(d.featureValue2SQLString(s, 1, true, feature).size()); }},
      {"dropIndex", kNothing, false, [](AbsentOvexDB& d) { d.dropIndex(s, s); return 0L; }},
      {"getAll_m_1 (inherited)", kFalse, false, [=](AbsentOvexDB& d) mutable { return d.getAll_m_1(out); }},
      {"createMonadIndexOnOTObjects (inherited)", kTrue, false, [](AbsentOvexDB& d) { return d.createMonadIndexOnOTObjects(s); }},
      {"dropMonadIndexOnOTObjects (inherited)", kTrue, false, [](AbsentOvexDB& d) { return d.dropMonadIndexOnOTObjects(s); }},
      {"lockTablesForCreateObjects (inherited)", kTrue, false, [](AbsentOvexDB& d) { return d.lockTablesForCreateObjects(s, nofeatures); }},
  };
}

// Only kTrue stands for 1. The rest come out as 0 because of how the calls are written: a null
// pointer makes the != nullptr test false, and an empty text has size 0. If featureValue2SQLString
// returned a one-character text, its row would give 1 and fail against 0.
long expectedNumber(Answer answer) { return answer == kTrue ? 1 : 0; }

// Runs the whole table against one class; text is the line that class must leave. The expectations
// are non-fatal, so a failing row does not hide the ones after it.
template <class DB>
void checkEveryRow(const std::string& text) {
  for (const Row& row : rows()) {
    // All rows fail at the same source lines, so without the trace the message would not say which
    // operation was called.
    SCOPED_TRACE(row.name);
    // A new object for each row, because error text piles up: with a shared one, the second
    // failing row would find two lines where one is expected.
    Inspectable<DB> db;
    EXPECT_EQ(row.call(db), expectedNumber(row.answer));
    // For silent rows this demands an empty text, so a line added to an operation that had none is
    // caught as well.
    EXPECT_EQ(db.localError(), row.leaves_text ? text : "");
    // Without a connection the backend's own text is the error message.
    EXPECT_EQ(db.errorMessage(), row.leaves_text ? "Remote error message:\n---------------------\n"
                                                   "Local error message:\n" +
                                                       text + "\n\n---------------------\n"
                                                 : "");
  }
}

TEST(AbsentOvexDB, ZRTAnswersEveryOperationAsItsTableSays) {
  checkEveryRow<ZRTOvexDB>(kZRTText);
}

// createFeature is not among the rows because the two classes disagree on its text; the next test
// covers it.
TEST(AbsentOvexDB, ZRT2AnswersEveryOperationAsItsTableSays) {
  checkEveryRow<ZRT2OvexDB>(kZRT2Text);
}

// Both refuse, but ZRT2 does so silently, so a false from createFeature does not guarantee an
// error text. With one call on each new object, exactly one line, or none, is expected.
TEST(AbsentOvexDB, CreateFeatureFailsWithTheTextOnlyInZRT) {
  Inspectable<ZRTOvexDB> zrt;
  Inspectable<ZRT2OvexDB> zrt2;
  EXPECT_FALSE(zrt.createFeature("t", 1, feature));
  EXPECT_FALSE(zrt2.createFeature("t", 1, feature));
  EXPECT_EQ(zrt.localError(), kZRTText);
  EXPECT_EQ(zrt2.localError(), "");
}

// Covers members that the row table leaves out: fixed values, a validity flag passed by reference,
// and newComparison, which returns an object.
TEST(AbsentOvexDB, FixedAnswersAndNoFile) {
  dbtest::TempDir dir;
  const std::string path = dir.file("missing.db");
  ZRTOvexDB zrt(path, "key");
  ZRT2OvexDB zrt2(path, "");
  // Both constructors get the same path, one with a key and one without, and neither may create a
  // file there. The check comes straight after them, so it covers construction and not the calls
  // that follow.
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(zrt.getBackendKind(), kZRT);
  EXPECT_EQ(zrt2.getBackendKind(), kZRT2);
  EXPECT_EQ(zrt.getBackendName(), "zrt");
  EXPECT_EQ(zrt2.getBackendName(), "zrt2");

  for (const char* name : {"plain_identifier", "", "x.db"}) {
    // Starts as true so that the call has to clear it; if it left the flag alone, the expectation
    // would fail. Even a plain identifier is refused, as are an empty name and one with a dot.
    bool valid = true;
    zrt.databaseNameIsValid(name, valid);
    EXPECT_FALSE(valid) << name;
  }
  // Only 3 is accepted among the codes tried. For 1 the comparison code == 3 is false, and so must
  // the answer be; for 3 both are true.
  for (int code : {0, 1, 3, 15}) {
    EXPECT_EQ(zrt2.canUseEncoding(static_cast<eCharsets>(code)), code == 3) << code;
  }
  EXPECT_EQ(zrt.getDefaultEncoding(), kCSISO_8859_1);
  // The quote comes back as it went in, where SQL escaping would usually double it to it''s.
  EXPECT_EQ(zrt.escapeStringForSQL("it's"), "it's");
  EXPECT_EQ(zrt.getPlaceholderText(), "");

  // Unlike newFFactor, newFTerm and newFFeatures, which give null, this factory returns a real
  // object that the caller has to delete.
  OvexComparison* comparison =
      zrt.newComparison("f", "", FEATURE_TYPE_INTEGER, "t", 1, kEqual, new OvexValue(kEVInteger, int64_t(3)));
  EXPECT_NE(comparison, nullptr);
  delete comparison;
}

// The same failure is caused twice to show that a repeated text is neither dropped nor merged.
TEST(AbsentOvexDB, FailuresAccumulateUntilCleared) {
  Inspectable<ZRTOvexDB> db;
  EXPECT_FALSE(db.dropDatabase("a"));
  EXPECT_FALSE(db.dropDatabase("a"));
  // The first operand is made a std::string because two character arrays cannot be added.
  EXPECT_EQ(db.localError(), std::string(kZRTText) + kZRTText);
  // Error text lasts until this call, so code that reuses one object and wants the text of its
  // latest failure alone has to clear it first.
  db.clearLocalError();
  EXPECT_EQ(db.localError(), "");
}

}  // namespace

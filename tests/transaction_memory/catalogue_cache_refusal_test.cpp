// The engine keeps what it read of the catalogue (enumerations and their
// constants, features, object types, FROM SET strings) in caches, filled as
// statements need them. One allocation refused while a script fills them
// fails one statement at most: once memory is there again, the statements
// after run, and the engine answers as an engine that starts afresh on the
// file does. A cache left half-filled would fail every later statement that
// reads it, or answer from what it half holds.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue_caches.h"
#include "enum_const_cache.h"
#include "korpex_environment.h"
#include "refusing_allocator.h"
#include "string2som_map.h"
#include "string_set_cache.h"
#include "sweep_support.h"

namespace {

using namespace refusal;

struct Fill {
  const char* name;
  const char* setup;   // after the object type word
  const char* script;  // fills the caches, run with an allocation refused
  const char* after;   // writes and reads through them, memory there again
  const char* view;    // reads only
};

void PrintTo(const Fill& fill, std::ostream* out) { *out << fill.name; }

const char kColour[] =
    "CREATE ENUMERATION colour = { red = 1, green = 2 } GO "
    "CREATE OBJECT TYPE [w n : INTEGER; c : colour;] GO "
    "CREATE OBJECT FROM MONADS = { 1 } WITH ID_D = 1 [w n := 1; c := red;] GO";
const char kColourAfter[] =
    "CREATE OBJECT FROM MONADS = { 5 } [w n := 5;] GO "
    "UPDATE OBJECTS BY ID_DS = 1 [w c := red;] GO "
    "SELECT ALL OBJECTS WHERE [w c = red] GO "
    "SELECT ENUMERATION CONSTANTS FROM ENUMERATION colour GO";
const char kColourView[] =
    "SELECT ALL OBJECTS WHERE [w GET n, c] GO "
    "SELECT ENUMERATION CONSTANTS FROM ENUMERATION colour GO";

const Fill kFills[] = {
    {"ObjectsAndAQueryOnAConstant", kColour,
     "CREATE OBJECT FROM MONADS = { 2 } [w n := 2;] GO "
     "CREATE OBJECT FROM MONADS = { 3 } [w n := 3;] GO "
     "SELECT ALL OBJECTS WHERE [w c = red] GO",
     kColourAfter, kColourView},
    {"ConstantsAssignedListedAddedAndChanged", kColour,
     "UPDATE OBJECTS BY ID_DS = 1 [w c := green;] GO "
     "SELECT ENUMERATION CONSTANTS FROM ENUMERATION colour GO "
     "UPDATE ENUMERATION colour = { ADD blue = 3, UPDATE green = 10 } GO "
     "CREATE OBJECT FROM MONADS = { 2 } [w c := green;] GO",
     kColourAfter, kColourView},
    {"FromSetStrings",
     "CREATE OBJECT TYPE [v s : STRING FROM SET;] GO "
     "CREATE OBJECT FROM MONADS = { 1 } WITH ID_D = 1 [v s := \"aa\";] GO",
     "GET FEATURES s FROM OBJECTS WITH ID_DS = 1 [v] GO "
     "CREATE OBJECT FROM MONADS = { 2 } [v s := \"bb\";] GO "
     "SELECT ALL OBJECTS WHERE [v s = \"aa\" OR s = \"bb\" GET s] GO",
     "CREATE OBJECT FROM MONADS = { 5 } [v s := \"bb\";] GO "
     "SELECT ALL OBJECTS WHERE [v s = \"aa\" GET s] GO "
     "GET FEATURES s FROM OBJECTS WITH ID_DS = 1 [v] GO",
     "SELECT ALL OBJECTS WHERE [v GET s] GO"},
};

class CatalogueCacheRefusal : public TransactionMemory,
                              public ::testing::WithParamInterface<Fill> {
 protected:
  std::string setup() const override { return GetParam().setup; }

  // What a run showed, its n-th allocation refused.
  struct Run {
    bool ranThrough = false;
    std::vector<bool> statuses;
    std::string said;
    // The statements after, once memory is there again.
    std::vector<bool> after;
    std::string afterSaid;
    // The view, by this engine and by one that starts afresh on the file.
    std::string viewed;
    std::string viewedAfresh;
  };

  Run runFailing(long n) {
    Run run;
    m_sink.clear();
    std::ostream out(&m_sink);
    std::unique_ptr<KorpexEnv> engine = freshEngine(out);
    bool compiler = true;
    executeRefusing(*engine, GetParam().script, n);
    run.ranThrough = !g_failed;
    run.statuses = statuses(m_sink.text());
    run.said = m_sink.text() + engine->getDBError() + engine->getCompilerError();

    m_sink.clear();
    engine->executeString(GetParam().after, compiler, true, false);
    run.after = statuses(m_sink.text());
    run.afterSaid = m_sink.text() + engine->getDBError() + engine->getCompilerError();

    m_sink.clear();
    engine->executeString(GetParam().view, compiler, true, false);
    run.viewed = m_sink.text();
    std::ostringstream afresh;
    KorpexEnv fresh(&afresh, kOutputXML, kCSUTF8, "", "", key(), m_path, kSQLite3);
    fresh.executeString(GetParam().view, compiler, true, false);
    run.viewedAfresh = afresh.str();
    return run;
  }

  Sink m_sink;
};

TEST_P(CatalogueCacheRefusal, OneRefusedAllocationLeavesNoHalfFilledCache) {
  const Run reference = runFailing(0);
  ASSERT_EQ(reference.statuses, std::vector<bool>(reference.statuses.size(), true))
      << reference.said;
  const std::size_t count = reference.after.size();
  ASSERT_EQ(reference.after, std::vector<bool>(count, true)) << reference.afterSaid;
  ASSERT_NE(reference.viewed.find("<sheaf"), std::string::npos) << reference.viewed;
  long n = 1;
  for (;; ++n) {
    const Run run = runFailing(n);
    const std::string where = "failing allocation " + std::to_string(n) + "\n" + run.said;
    int failed = 0;
    for (bool ok : run.statuses) failed += ok ? 0 : 1;
    EXPECT_LE(failed, 1) << where;
    EXPECT_EQ(run.after, std::vector<bool>(count, true))
        << "the statements after, memory there again\n"
        << run.afterSaid << "\n"
        << where;
    EXPECT_EQ(run.viewed, run.viewedAfresh) << where;
    if (HasFailure() || run.ranThrough) break;
  }
  EXPECT_GT(n, 100);
  RecordProperty("allocations", static_cast<int>(n - 1));
}

// The caches one by one, each fill run with its n-th allocation refused for
// n = 1, 2, ... until one runs through: the cache then answers every way as
// before the fill (nothing found) or every way as after it.

// Runs the fill with its n-th allocation refused; true when none was.
template <class Step>
bool ranThrough(long n, Step fill) {
  g_failed = false;
  g_failAt = n;
  try {
    fill();
  } catch (const std::bad_alloc&) {
  }
  disarm();
  return !g_failed;
}

const int kEnum = 65536;

TEST(CacheFill, AnEnumerationConstantIsFoundEveryWayOrNone) {
  for (long n = 1;; ++n) {
    EnumConstCache cache;
    const bool through = ranThrough(
        n, [&] { cache.addEnumConst(kEnum, "colour", EnumConstInfo("red", 1, false)); });
    const EnumConstInfo* byName = cache.findByName(kEnum, "red");
    EXPECT_EQ(cache.findByValue(kEnum, 1), byName) << "allocation " << n;
    EXPECT_EQ(cache.findByEnumNameAndValue("colour", 1), byName) << "allocation " << n;
    // Memory there again, the constant is added and found every way.
    EXPECT_EQ(cache.addEnumConst(kEnum, "colour", EnumConstInfo("red", 1, false)),
              byName == nullptr)
        << "allocation " << n;
    EXPECT_NE(cache.findByName(kEnum, "red"), nullptr) << "allocation " << n;
    EXPECT_NE(cache.findByEnumNameAndValue("colour", 1), nullptr) << "allocation " << n;
    if (through || ::testing::Test::HasFailure()) break;
  }
}

// The refused enumeration leaves its name to the next one of that name (one
// made anew under another id, say).
TEST(CacheFill, ARefusedEnumerationLeavesItsNameFree) {
  for (long n = 1;; ++n) {
    EnumConstCache cache;
    const bool through = ranThrough(
        n, [&] { cache.addEnumConst(kEnum, "colour", EnumConstInfo("red", 1, false)); });
    // An enumeration in the cache keeps its name, with or without the constant.
    const bool kept = cache.hasEnum(kEnum);
    const EnumConstInfo* first = cache.findByName(kEnum, "red");
    cache.addEnumConst(2 * kEnum, "colour", EnumConstInfo("red", 1, false));
    EXPECT_EQ(cache.findByEnumNameAndValue("colour", 1),
              kept ? first : cache.findByName(2 * kEnum, "red"))
        << "allocation " << n;
    if (through || ::testing::Test::HasFailure()) break;
  }
}

TEST(CacheFill, AConstantGivenANewValueKeepsOneRecord) {
  for (long n = 1;; ++n) {
    EnumConstCache cache;
    cache.addEnumConst(kEnum, "colour", EnumConstInfo("red", 1, false));
    const bool through = ranThrough(n, [&] { cache.updateEnumConst(kEnum, "red", 7); });
    const EnumConstInfo* red = cache.findByName(kEnum, "red");
    ASSERT_NE(red, nullptr) << "allocation " << n;
    EXPECT_EQ(red->getValue(), through ? 7 : 1) << "allocation " << n;
    EXPECT_EQ(cache.findByValue(kEnum, red->getValue()), red) << "allocation " << n;
    EXPECT_EQ(cache.findByValue(kEnum, through ? 1 : 7), nullptr) << "allocation " << n;
    if (through || ::testing::Test::HasFailure()) break;
  }
}

TEST(CacheFill, AnEnumerationIsFoundByIdAndNameOrNeither) {
  for (long n = 1;; ++n) {
    EnumCache cache;
    const bool through = ranThrough(n, [&] { cache.add(kEnum, "colour"); });
    int id = 0;
    EXPECT_EQ(cache.findName(kEnum) != nullptr, cache.findId("colour", id)) << "allocation " << n;
    if (through || ::testing::Test::HasFailure()) break;
  }
}

TEST(CacheFill, AFromSetStringIsFoundByIdAndTextOrNeither) {
  struct Case {
    bool reverseBuilt;
    int id_d;  // 1 holds "aa" already: its text is replaced
  };
  for (const Case c : {Case{false, 2}, Case{true, 2}, Case{true, 1}}) {
    for (long n = 1;; ++n) {
      StringSetCache cache;
      int id_d = 0;
      cache.add(7, "vex_s", 1, "aa");
      if (c.reverseBuilt) cache.getID_D(7, "vex_s", "aa", id_d);
      const bool through = ranThrough(n, [&] { cache.add(7, "vex_s", c.id_d, "bb"); });
      const std::string where = "allocation " + std::to_string(n) +
                                (c.reverseBuilt ? ", reverse map built" : "") + ", id_d " +
                                std::to_string(c.id_d);
      // The text of the id_d is the new one exactly when the text leads to it.
      std::string text;
      const bool byId = cache.getString(7, "vex_s", c.id_d, text);
      id_d = 0;
      const bool byText = cache.getID_D(7, "vex_s", "bb", id_d);
      EXPECT_EQ(byId && text == "bb", byText) << where;
      if (byText) {
        EXPECT_EQ(id_d, c.id_d) << where;
      }
      if (c.id_d == 1) {
        EXPECT_TRUE(byId) << where;
      }
      if (byId && text != "bb") {
        EXPECT_EQ(text, "aa") << where;
      }
      if (through || ::testing::Test::HasFailure()) break;
    }
  }
}

TEST(CacheFill, AKeyComesWithItsMonadsOrNotAtAll) {
  for (long n = 1;; ++n) {
    String2SOMMap map;
    const bool through = ranThrough(n, [&] { map.addMonadRange("a", 3, 5); });
    const SetOfMonads som = map.getSOM("a");
    EXPECT_EQ(som.isEmpty(), !map.hasKey("a")) << "allocation " << n;
    if (!som.isEmpty()) {
      EXPECT_EQ(som.first(), 3) << "allocation " << n;
      EXPECT_EQ(som.last(), 5) << "allocation " << n;
    }
    if (through || ::testing::Test::HasFailure()) break;
  }
}

INSTANTIATE_TEST_SUITE_P(Fills, CatalogueCacheRefusal, ::testing::ValuesIn(kFills),
                         [](const ::testing::TestParamInfo<Fill>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

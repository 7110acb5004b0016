// The items of UPDATE OBJECT TYPE on a real database: the checks' texts, the
// order in which items are applied, and the defaults stored for added
// features, as the plain sqlite3 client reads them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mql_env_fixture.h"
#include "mql_feature_update.h"
#include "mql_types.h"
#include "text_thrown_by.h"

namespace {

using mqltest::EnvOnFreshDatabase;

// Makes a heap string for constructors that take a pointer. Nothing in these tests deletes it, so
// pass the result straight on and keep no copy of the pointer.
std::string* str(const std::string& s) { return new std::string(s); }

// One written item: ADD name : type (type made by the function) or REMOVE name.
struct Item {
  bool add;
  std::string name;
  // A function and not a finished type, so that each chain built from an item gets an MQLType of
  // its own. Null for REMOVE items, where it is not called.
  std::function<MQLType*()> type;
};

Item add(const std::string& name, std::function<MQLType*()> type) { return {true, name, type}; }
Item remove(const std::string& name) { return {false, name, nullptr}; }
MQLType* integer() { return new MQLType(kInteger, false); }

// Builds the linked chain by putting each new item in front of the previous ones, so the head is
// the item written last: {remove q, add p} gives p, whose next is q. An empty list gives a null
// pointer.
std::unique_ptr<FeatureUpdate> updates(const std::vector<Item>& written) {
  FeatureUpdate* head = nullptr;
  for (const Item& i : written) {
    head = i.add ? new FeatureUpdate(new FeatureDeclaration(str(i.name), i.type(), nullptr, false,
                                                            nullptr),
                                     head)
                 : new FeatureUpdate(str(i.name), head);
  }
  return std::unique_ptr<FeatureUpdate>(head);
}

class FeatureUpdates : public ::testing::Test {
 protected:
  void SetUp() override {
    // The enumeration has to exist before a test adds a feature of type e, or symbolEnumerations
    // refuses the item.
    fixture.createEnum("e", {{"a", 1}, {"b", 2}});
    word = fixture.createType("Word", {FeatureInfo("q", "", 0, "0"), FeatureInfo("r", "", 1, "")});
  }
  MQLExecEnv* env() { return fixture.env(); }

  // The checks in the statement's order; the first failing step, or "passed".
  std::string check(FeatureUpdate& chain) {
    // Two results are kept apart: a false return value means the database failed, while bResult
    // turned false means an item was refused. bResult is shared by the steps, so it is tested
    // after each one that may clear it, before the next step runs.
    bool bResult = true;
    chain.weed(env(), bResult);
    if (!bResult) return "weed";
    if (!chain.symbolFeaturesExist(env(), bResult, word)) return "symbol: database";
    if (!bResult) return "symbol";
    if (!chain.symbolEnumerations(env(), bResult)) return "symbol: database";
    if (!bResult) return "symbol";
    if (!chain.typeAssignTypeIDs(env())) return "type: database";
    if (!chain.typeDefaultValues(env(), bResult)) return "type: database";
    return bResult ? "passed" : "type";
  }

  std::string features() {
    // Computed features are filtered out, which leaves the ones stored under a vex_ name. Rows are
    // sorted by name, so they show what is stored and not the order in which it was added.
    return fixture.fresh().client(
        "SELECT feature_name, feature_type_id, default_value FROM features "
        "WHERE computed = 'N' ORDER BY feature_name;");
  }

  EnvOnFreshDatabase fixture;
  int word = 0;
};

TEST_F(FeatureUpdates, FaultyItemsAreRefusedAtTheirStepWithTheirText) {
  struct Case {
    std::vector<Item> written;
    const char* step;
    std::string message;
  };
  // The cases can share one database because check never calls exec, so Word keeps q and r
  // throughout. Names match without regard to case, yet the text repeats the spelling written: Q
  // is refused because q exists. With x and y both unknown only x is reported, although y is the
  // head of the chain, so checking follows the written order and stops at the first fault.
  const Case cases[] = {
      {{remove("First_Monad")}, "weed", "Cannot remove feature 'First_Monad'.\n"},
      {{add("Self", integer)}, "weed",
       "Feature 'Self' is implicitly declared and cannot be declared explicitly.\n"},
      {{remove("q; DROP TABLE word_objects")}, "weed",
       "Feature name 'q; DROP TABLE word_objects' is not an identifier.\n"},
      {{add("q", integer)}, "symbol", "Feature q exists already.  Cannot add again.\n"},
      {{add("Q", integer)}, "symbol", "Feature Q exists already.  Cannot add again.\n"},
      {{remove("nosuch")}, "symbol", "Feature nosuch does not exist for removal.\n"},
      {{add("f", [] { return new MQLType(str("nosuch"), false, false); })}, "symbol",
       "Enumeration nosuch used as the type of feature f does not exist.\n"},
      {{remove("x"), remove("y")}, "symbol", "Feature x does not exist for removal.\n"},
      {{add("p", integer), remove("q")}, "passed", ""},
  };
  for (const Case& c : cases) {
    auto chain = updates(c.written);
    EXPECT_EQ(check(*chain), c.step) << c.written.front().name;
    // Taking the errors also has to empty them, or the text of one case would show up in the next.
    EXPECT_EQ(fixture.takeErrors(), c.message) << c.written.front().name;
  }
}

TEST_F(FeatureUpdates, ItemsAreAppliedInTheOrderWritten) {
  auto chain = updates({add("p", integer), remove("q"),
                        add("l", [] { return new MQLType(str("e"), true, false); })});
  ASSERT_EQ(check(*chain), "passed") << fixture.takeErrors();
  ASSERT_TRUE(chain->exec(env(), "Word", word)) << fixture.db().errorMessage();
  // The first flag of the type is part of the stored id: l, made with true, has 65548 and an empty
  // default, while the same enumeration with false is stored as 65540 with the constant a.
  EXPECT_EQ(features(), "vex_l|65548|\nvex_p|0|0\nvex_r|1|\n");
}

TEST_F(FeatureUpdates, AFailingItemStopsTheItemsAfterIt) {
  // r exists already, so adding it fails in the database (its check is
  // skipped here); q, written after it, must stay.
  auto chain = updates({add("p", integer), add("r", integer), remove("q")});
  bool bResult = true;
  // The type steps still run by hand before exec; only weed and the symbol checks are left out, as
  // the latter would refuse r.
  ASSERT_TRUE(chain->typeAssignTypeIDs(env()));
  ASSERT_TRUE(chain->typeDefaultValues(env(), bResult));
  EXPECT_FALSE(chain->exec(env(), "Word", word));
  // p was applied before the failure and stays, so exec does not undo earlier items by itself.
  EXPECT_EQ(features(), "vex_p|0|0\nvex_q|0|0\nvex_r|1|\n");
}

TEST_F(FeatureUpdates, AddedFeaturesWithoutDefaultStoreTheSuppliedOnes) {
  auto chain = updates({
      add("i", integer),
      add("d", [] { return new MQLType(kID_D, false); }),
      add("s", [] { return new MQLType(kString, true, false); }),
      add("a", [] { return new MQLType(kASCII, false, false); }),
      add("en", [] { return new MQLType(str("e"), false, false); }),
      add("li", [] { return new MQLType(kListOfInteger); }),
      add("som", [] { return new MQLType(kSetOfMonads, false); }),
  });
  ASSERT_EQ(check(*chain), "passed") << fixture.takeErrors();
  ASSERT_TRUE(chain->exec(env(), "Word", word)) << fixture.db().errorMessage();
  // Numbers and id_ds get 0, strings and lists an empty text, the enumeration its constant a, and
  // the set of monads an empty set whose spaces are part of the stored text. q and r keep the
  // defaults they had.
  EXPECT_EQ(features(),
            "vex_a|2|\n"
            "vex_d|3|0\n"
            "vex_en|65540|a\n"
            "vex_i|0|0\n"
            "vex_li|8|\n"
            "vex_q|0|0\n"
            "vex_r|1|\n"
            "vex_s|513|\n"
            "vex_som|5| {  } \n");
}

TEST_F(FeatureUpdates, OnlyRemoveItemsHaveAName) {
  auto chain = updates({remove("q"), add("p", integer)});
  // The head is the ADD item written last, so the REMOVE item is reached through getNext. Asking
  // an ADD item for its name throws, so callers must know the kind of item first.
  EXPECT_EQ(chain->getNext()->getFeatureName(), "q");
  EXPECT_EQ(textThrownBy([&] { chain->getFeatureName(); }), "not removing");
}

}  // namespace

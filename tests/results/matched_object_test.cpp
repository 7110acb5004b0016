// Matched objects: the kinds of entry, their monads, their values as the
// application and the object references read them, and the counts.
#include <gtest/gtest.h>

#include <memory>

#include "arena.h"
#include "inst.h"
#include "inst_object.h"
#include "mql_matched_object.h"
#include "results_fixture.h"
#include "string2som_map.h"
#include "text_thrown_by.h"
#include "thrown_text.h"

namespace {

// Entries are built through the different MatchedObject constructors and read back through the
// accessors that applications use. A description from makeBlock fixes how many value slots an
// entry has and how each slot is turned into text or a number; an entry without one, the NIL kind,
// has to answer the same calls. Descriptions are held in unique_ptrs that outlive the entries
// pointing at them. The tests go from single entries and their refusals to an entry backed by an
// object store, then to counts and marks gathered through inner sheaves.
const int kWordType = 2 << 16;

// The whole message of a plain (unprefixed) engine exception.
template <class F>
std::string plainTextThrownBy(F f) {
  // Exceptions of other kinds pass through and fail the test. If nothing is thrown, the returned
  // marker text makes the comparison fail with a readable message.
  try {
    f();
  } catch (const KorpexException& e) {
    return e.what();
  }
  return "<no exception>";
}

// A word block retrieving one feature of each kind of value.
std::vector<FeatureSpec> allKindsOfFeatures() {
  // The order here fixes the slot numbers used below: surface 0, freq 1, parent 2, pos 3, counts
  // 4, refs 5, tags 6, span 7.
  return {
      {"surface", FEATURE_TYPE_STRING},
      {"freq", FEATURE_TYPE_INTEGER},
      {"parent", FEATURE_TYPE_ID_D},
      {"pos", FEATURE_TYPE_ENUM | (5 << 16), "", "pos_t", {{0, "noun"}, {1, "verb"}}},
      {"counts", FEATURE_TYPE_LIST_OF_INTEGER},
      {"refs", FEATURE_TYPE_LIST_OF_ID_D},
      {"tags", FEATURE_TYPE_LIST_OF_ENUM | (6 << 16), "", "tag_t", {{1, "a"}, {2, "b"}}},
      {"span", FEATURE_TYPE_SET_OF_MONADS},
  };
}

class MatchedObjectTest : public ::testing::Test {
 protected:
  void SetUp() override { word.reset(makeBlock("word", kWordType, kRetrievalRetrieve, "", allKindsOfFeatures())); }

  // An entry holding the given values in slots 0, 1, ...
  std::unique_ptr<MatchedObject> entryWith(std::initializer_list<OvexValue*> values) {
    // Passing fewer than eight values leaves the later slots empty, which some tests rely on. The
    // entry takes over the values, while the description stays with the fixture.
    std::unique_ptr<MatchedObject> mo(new MatchedObject(12, 5, 5, nullptr, word.get()));
    unsigned i = 0;
    for (OvexValue* v : values) mo->addOvexValue(i++, v);
    return mo;
  }

  std::unique_ptr<ObjectBlockBase> word;
};

TEST_F(MatchedObjectTest, NilEntry) {
  // The single monad serves as first and last. There is no description behind this entry, so name,
  // type id and feature lookups must come from fixed answers, not from a block.
  MatchedObject nil(7);
  EXPECT_TRUE(nil.isNIL());
  EXPECT_EQ(nil.getFirst(), 7);
  EXPECT_EQ(nil.getLast(), 7);
  EXPECT_EQ(nil.getObjectTypeName(), "pow_m");
  EXPECT_EQ(nil.getObjectTypeId(), -1);
  EXPECT_TRUE(nil.getFeatureNames().isEmpty());
  EXPECT_EQ(nil.getFeatureIndex("surface"), -1);
  EXPECT_EQ(plainTextThrownBy([&] { nil.getFeatureAsString(0); }),
            "MatchedObject::getFeatureAsString: index out of range");
  EXPECT_EQ(nil.getNoOfMatchedObjects(false), 1);
  // With true, only focus entries count, and a NIL entry is not one.
  EXPECT_EQ(nil.getNoOfMatchedObjects(true), 0);
  EXPECT_FALSE(nil.isRetrieved());
  MatchedObject copy(nil);
  EXPECT_TRUE(copy.isNIL());
  EXPECT_EQ(copy.getObjectBlock(), nullptr);
}

TEST_F(MatchedObjectTest, MonadsInRangeAndSetForm) {
  // A set made of one unbroken range is stored as a plain first and last, not as a set.
  MatchedObject single(1, som({{5, 5}}), nullptr, word.get());
  EXPECT_FALSE(single.isSetForm());
  EXPECT_EQ(single.getFirst(), 5);
  EXPECT_EQ(single.getStoredLast(), 5);

  MatchedObject spread(1, som({{1, 3}, {7, 7}}), nullptr, word.get());
  EXPECT_TRUE(spread.isSetForm());
  // The sign of the stored last monad marks the set form: {1-3, 7} is stored with -7, and
  // getLast() turns it back into 7. Code that reads getStoredLast() must allow for this.
  EXPECT_EQ(spread.getStoredLast(), -7);
  EXPECT_EQ(spread.getLast(), 7);
  EXPECT_EQ(spread.getMonads().toString(), " { 1-3, 7 } ");
  MatchedObject copy(spread);
  EXPECT_EQ(copy.getMonads(), spread.getMonads());

  // An entry needs a first and a last monad, and an empty set has neither.
  EXPECT_EQ(textThrownBy([&] { MatchedObject none(1, SetOfMonads(), new Sheaf(false), word.get()); }),
            "a matched object's monads must not be empty");
}

TEST_F(MatchedObjectTest, FeatureAsStringForEveryKind) {
  // A single id_d of 0 reads as "nil", but a 0 inside a list stays "0". In the tags list 2 and 1
  // become their labels b and a, while 9 has no constant and stays a number, giving "(b,9,a)".
  // Strings come back with their quotes and spaces untouched.
  auto mo = entryWith({stringValue("  \"as stored\"  "), intValue(-42), idValue(0),
                       enumValue(1), listValue(kEVListOfInteger, {-1, 2}),
                       listValue(kEVListOfID_D, {0, 7}), listValue(kEVListOfInteger, {2, 9, 1}),
                       new OvexValue(som({{1, 3}, {5, 5}}))});
  const std::vector<std::string> expected = {"  \"as stored\"  ", "-42", "nil", "verb",
                                             "(-1,2)", "(0,7)", "(b,9,a)", " { 1-3, 5 } "};
  for (int i = 0; i < static_cast<int>(expected.size()); ++i) {
    EXPECT_EQ(mo->getFeatureAsString(i), expected[static_cast<size_t>(i)]) << "slot " << i;
  }
  auto empty = entryWith({stringValue(""), intValue(0), idValue(7), enumValue(9),
                          listValue(kEVListOfInteger, {}), listValue(kEVListOfID_D, {})});
  EXPECT_EQ(empty->getFeatureAsString(2), "7");
  EXPECT_EQ(empty->getFeatureAsString(3), "9");  // no constant has the value 9
  EXPECT_EQ(empty->getFeatureAsString(4), "()");
  EXPECT_EQ(empty->getFeatureAsString(5), "()");
  EXPECT_EQ(empty->getEnumLabel(3), "");  // a label only where a constant has one
  EXPECT_EQ(empty->getFeatureAsLong(3), 9);
  // Slots 6 and 7 were never filled.
  EXPECT_EQ(empty->getNoOfValues(), 8);
  EXPECT_EQ(empty->getOvexValue(6), nullptr);
  EXPECT_EQ(plainTextThrownBy([&] { empty->getFeatureAsString(6); }),
            "MatchedObject::getFeatureAsString: index out of range");
}

TEST_F(MatchedObjectTest, FeatureAsLong) {
  auto mo = entryWith({stringValue("x"), intValue(-5000000000L), idValue(-1), enumValue(1),
                       listValue(kEVListOfInteger, {1}), listValue(kEVListOfID_D, {1}),
                       listValue(kEVListOfInteger, {1}), new OvexValue(som({{1, 1}}))});
  // -5000000000 does not fit in 32 bits, so this fails if the value is narrowed on the way.
  EXPECT_EQ(mo->getFeatureAsLong(1), -5000000000L);
  EXPECT_EQ(mo->getFeatureAsLong(2), -1);
  EXPECT_EQ(mo->getFeatureAsLong(3), 1);
  // Strings, lists and sets of monads have no number to give. The indexes -1 and 8 lie just
  // outside the eight slots, 0 to 7.
  const struct {
    int index;
    const char* text;
  } refusals[] = {
      {0, "MatchedObject::getFeatureAsLong: Cannot convert a string to a long."},
      {4, "MatchedObject::getFeatureAsLong: Cannot convert a list of integer to a long."},
      {5, "MatchedObject::getFeatureAsLong: Cannot convert a list of id_d to a long."},
      {7, "MatchedObject::getFeatureAsLong: Cannot convert a set of monads to a long."},
      {-1, "MatchedObject::getFeatureAsLong: index out of range"},
      {8, "MatchedObject::getFeatureAsLong: index out of range"},
  };
  for (const auto& r : refusals) {
    EXPECT_EQ(plainTextThrownBy([&] { mo->getFeatureAsLong(r.index); }), r.text) << r.index;
  }
}

TEST_F(MatchedObjectTest, LookupsByName) {
  auto mo = entryWith({stringValue("abc"), intValue(3), idValue(4), enumValue(0)});
  // Feature names are matched without regard to case, and an unknown name gives -1 or a null
  // pointer instead of an exception.
  EXPECT_EQ(mo->getFeatureIndex("Surface"), 0);
  EXPECT_EQ(mo->getFeatureIndex("POS"), 3);
  EXPECT_EQ(mo->getFeatureIndex("absent"), -1);
  ASSERT_NE(mo->getOvexValue("FREQ"), nullptr);
  EXPECT_EQ(mo->getOvexValue("FREQ")->getInt(), 3);
  EXPECT_EQ(mo->getOvexValue("absent"), nullptr);
  EXPECT_EQ(mo->getEnumLabel(3), "noun");
  // getEnumLabel is lenient where getFeatureAsString throws: a slot that holds no enumeration and
  // an index past the end both give an empty label.
  EXPECT_EQ(mo->getEnumLabel(0), "");
  EXPECT_EQ(mo->getEnumLabel(99), "");
  // The names come from the description, so all eight appear although four values were added.
  EXPECT_EQ(mo->getFeatureNames().joinToString(","), ",surface,freq,parent,pos,counts,refs,tags,span,");
}

TEST_F(MatchedObjectTest, AddingValues) {
  std::unique_ptr<ObjectBlockBase> bare(makeBlock("word", kWordType, kRetrievalRetrieve));
  // A block that retrieves no features leaves no slots, so even index 0 is refused.
  MatchedObject noFeatures(1, 1, 1, nullptr, bare.get());
  EXPECT_EQ(noFeatures.getNoOfValues(), 0);
  EXPECT_EQ(textThrownBy([&] { noFeatures.addOvexValue(0, intValue(1)); }),
            "value index 0 lies beyond the 0 value slots of the matched object");
  MatchedObject nil(3);
  // Without a description the number of slots is unknown, so this is a different refusal from the
  // one for an index that is too high.
  EXPECT_EQ(textThrownBy([&] { nil.addOvexValue(0, intValue(1)); }), "pObjectBlock was 0");
  auto mo = entryWith({intValue(1)});
  // Adding to a slot that is already filled replaces its value.
  mo->addOvexValue(0, stringValue("replaced"));
  EXPECT_EQ(mo->getFeatureAsString(0), "replaced");
}

// Values read from an object store: shared, never copied or owned.
TEST_F(MatchedObjectTest, InstObjectBackedEntry) {
  SetOfMonadsWithInst holder(std::vector<std::string>{"surface"});
  Inst& inst = *holder.getInst();
  // One value in arena memory, matching the count of 1 passed to the InstObject below.
  auto* values = static_cast<OvexValue*>(inst.getArena()->allocate(sizeof(OvexValue)));
  new (values) OvexValue(std::string("stored"));
  SetOfMonads* spread = new SetOfMonads(som({{1, 2}, {4, 4}}));
  InstObject* object = new (inst.getArena()->allocate(sizeof(InstObject)))
      InstObject(70, spread, values, 1, false);
  inst.add(object, object->getFirst(), object->getLast());
  inst.freeze();

  // Declared after holder, so the entry is gone before the store it reads from.
  MatchedObject mo(object, word.get());
  EXPECT_TRUE(mo.isInstObjectBacked());
  // The entry code of id_d 70 is -75, that is -(70 + 5); getID_D() turns it back.
  EXPECT_EQ(mo.getEntryCode(), -75);
  EXPECT_EQ(mo.getID_D(), 70);
  EXPECT_EQ(mo.getMonads().toString(), " { 1-2, 4 } ");
  EXPECT_EQ(mo.getNoOfValues(), 1);
  EXPECT_EQ(mo.getFeatureAsString(0), "stored");
  EXPECT_EQ(textThrownBy([&] { mo.addOvexValue(0, intValue(1)); }),
            "MatchedObject::addOvexValue called even though m_values is a const InstObject*.  "
            "You cannot do this!");
  MatchedObject copy(mo);
  // The same pointer in both shows that copying the entry does not copy the stored values.
  EXPECT_EQ(copy.getOvexValue(0), mo.getOvexValue(0));
}

TEST_F(MatchedObjectTest, RetrievedAndFocusByKind) {
  std::unique_ptr<ObjectBlockBase> focus(makeBlock("phrase", 3 << 16, kRetrievalFocus));
  std::unique_ptr<ObjectBlockBase> hidden(makeBlock("clause", 4 << 16, kRetrievalNoRetrieve));
  std::unique_ptr<ObjectBlockBase> gap(makeBlock("pow_m", -1, kRetrievalNoRetrieve));
  // For objects both answers follow from the retrieval kind of the block. For gaps they follow
  // from the two flags given to the constructor: the gap block here is kRetrievalNoRetrieve, yet
  // the second and third gap count as retrieved. Not being retrieved does not hide the id_d, as
  // the 9 of the clause shows.
  const struct {
    MatchedObject* mo;
    bool retrieved;
    bool focus;
    int id_d;
  } cases[] = {
      {new MatchedObject(1), false, false, 0},
      {new MatchedObject(som({{1, 1}}), gap.get(), false, false, nullptr), false, false, 0},
      {new MatchedObject(som({{1, 1}}), gap.get(), true, false, nullptr), true, false, 0},
      {new MatchedObject(som({{1, 1}}), gap.get(), true, true, nullptr), true, true, 0},
      {new MatchedObject(9, 1, 1, nullptr, focus.get()), true, true, 9},
      {new MatchedObject(9, 1, 1, nullptr, hidden.get()), false, false, 9},
      {new MatchedObject(0, 1, 1, nullptr, word.get()), true, false, 0},
  };
  for (const auto& c : cases) {
    // Takes over the raw pointer from the table, so each entry is freed at the end of its round.
    std::unique_ptr<MatchedObject> mo(c.mo);
    EXPECT_EQ(mo->isRetrieved(), c.retrieved) << mo->getEntryCode();
    EXPECT_EQ(mo->isFocus(), c.focus) << mo->getEntryCode();
    EXPECT_EQ(mo->getID_D(), c.id_d) << mo->getEntryCode();
  }
}

TEST_F(MatchedObjectTest, CountsAndCollectionsReachInnerSheaves) {
  std::unique_ptr<ObjectBlockBase> phrase(makeBlock("phrase", 3 << 16, kRetrievalFocus, "`p`q"));
  std::unique_ptr<ObjectBlockBase> marked(makeBlock("word", kWordType, kRetrievalRetrieve, "`w"));
  Sheaf* inner = sheafOf({strawOf({new MatchedObject(1, 1, 1, nullptr, marked.get()),
                                   new MatchedObject(2, 2, 3, nullptr, phrase.get())}),
                          strawOf({new MatchedObject(4)})});
  MatchedObject outer(9, som({{1, 4}}), inner, phrase.get());
  // The outer phrase counts itself: 9, then 1, 2 and the NIL entry give 4. Of these the two
  // phrases are focus entries, giving 2.
  EXPECT_EQ(outer.getNoOfMatchedObjects(false), 4);
  EXPECT_EQ(outer.getNoOfMatchedObjects(true), 2);
  // An empty name matches all types.
  EXPECT_EQ(outer.countObjectsFromObjectType("", false), 4);
  EXPECT_EQ(outer.countObjectsFromObjectType("word", false), 1);
  // Object type names are compared exactly here, unlike feature names, so "Word" finds nothing.
  // The NIL entry counts as pow_m.
  EXPECT_EQ(outer.countObjectsFromObjectType("Word", false), 0);
  EXPECT_EQ(outer.countObjectsFromObjectType("pow_m", false), 1);
  EXPECT_EQ(outer.countObjectsFromObjectType("phrase", true), 2);
  EXPECT_EQ(outer.getNoOfStraws(), 2);
  SetOfMonads focusMonads;
  outer.getSOM(focusMonads, true);
  // The focus entries cover 1-4 and 2-3, which merge into 1-4; the word at monad 1 adds nothing of
  // its own.
  EXPECT_EQ(focusMonads.toString(), " { 1-4 } ");

  String2SOMMap split;
  // With true, a mark such as `p`q is split and its monads go under both `p and `q. With false the
  // whole text is one key, so `p alone is not found.
  outer.collectMarks(split, true);
  EXPECT_EQ(split.getSOM("`p").toString(), " { 1-4 } ");
  EXPECT_EQ(split.getSOM("`q").toString(), " { 1-4 } ");
  EXPECT_EQ(split.getSOM("`w").toString(), " { 1 } ");
  String2SOMMap whole;
  outer.collectMarks(whole, false);
  EXPECT_TRUE(whole.hasKey("`p`q"));
  EXPECT_FALSE(whole.hasKey("`p"));
}

TEST(ListJoining, SeparatorBeforeEachElementAndAfterTheLast) {
  IntegerList none;
  // An empty list gives no separator at all, while one element already has two around it.
  EXPECT_EQ(none.joinToString(" "), "");
  IntegerList one;
  one.append(4);
  EXPECT_EQ(one.joinToString(","), ",4,");
  IntegerList three;
  for (long v : {1L, 2L, 3L}) three.append(v);
  EXPECT_EQ(three.joinToString(" "), " 1 2 3 ");
  StringList names;
  names.append("a");
  names.append("b");
  EXPECT_EQ(names.joinToString(" "), " a b ");
}

}  // namespace

// MQLObject (the features an object block needs, and the current object's
// values) and the GET lists that register their features with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inst_object.h"
#include "korpex_exception.h"
#include "monads.h"
#include "mql_feature_list_member.h"
#include "mql_object.h"
#include "mql_parser_records.h"
#include "ovex_value.h"
#include "thrown_text.h"

namespace {

// The second argument is the feature's parameter. Left empty, the feature goes by its bare name,
// unlike first_monad(monads) below.
FeatureInfo stored(const std::string& name, int type = FEATURE_TYPE_INTEGER) {
  return FeatureInfo(name, "", type, "0");
}

// An object of one monad with the given integer values (owned by it).
InstObject* objectWith(int id_d, const std::vector<int>& values) {
  OvexValue* array = new OvexValue[values.size()];
  for (std::size_t i = 0; i < values.size(); ++i) array[i] = OvexValue(kEVInteger, values[i]);
  SetOfMonads* som = new SetOfMonads();
  // The id_d doubles as the object's single monad, so objectWith(2, ...) sits at monad 2.
  som->add(id_d);
  return new InstObject(id_d, som, array, static_cast<int>(values.size()), true);
}

// Five additions leave four entries: LEMMA falls on slot 0, made by Lemma, so the two first_monad
// entries take slots 2 and 3. The spelling added first is the one kept for display.
TEST(MQLObject, NamesDifferingInCaseShareOneEntry) {
  MQLObject object;
  object.addFeatureInfo(stored("Lemma"));
  object.addFeatureInfo(stored("gloss"));
  object.addFeatureInfo(stored("LEMMA"));
  object.addFeatureInfo(FeatureInfo("first_monad", "monads", FEATURE_TYPE_SET_OF_MONADS, ""));
  object.addFeatureInfo(FeatureInfo("first_monad", "span", FEATURE_TYPE_SET_OF_MONADS, ""));
  EXPECT_EQ(object.getFeatureIndex("lemma"), 0);
  EXPECT_EQ(object.getFeatureIndex("Lemma"), 0);
  EXPECT_EQ(object.getFeatureIndex("GLOSS"), 1);
  // The parameter is part of the key, written name(parameter), which keeps the monads and span
  // entries apart.
  EXPECT_EQ(object.getFeatureIndex("first_monad(span)"), 3);
  EXPECT_EQ(object.getHumanReadableFeatureNames(),
            (std::vector<std::string>{"Lemma", "gloss", "first_monad(monads)", "first_monad(span)"}));
  EXPECT_THROW_TEXT(object.getFeatureIndex("surface"), KorpexException,
                    "We shouldn't get here, since it should have been in m_feature_infos");
}

// Two objects are set in turn so that 30 and 40 must replace 10 and 20. A null value is the answer
// both before an object is set and for index 2, one past the two features.
TEST(MQLObject, ValuesAreCopiesOfTheLatestObject) {
  MQLObject object;
  object.addFeatureInfo(stored("a"));
  object.addFeatureInfo(stored("b"));
  EXPECT_EQ(object.getValue(0), nullptr);
  std::unique_ptr<InstObject> first(objectWith(1, {10, 20}));
  std::unique_ptr<InstObject> second(objectWith(2, {30, 40}));
  object.setValuesFromInstObject(*first);
  object.setValuesFromInstObject(*second);
  first.reset();  // the values are copies: nothing of it is read any more
  ASSERT_NE(object.getValue(1), nullptr);
  EXPECT_EQ(object.getValue(0)->getInt(), 30);
  EXPECT_EQ(object.getValue(1)->getInt(), 40);
  EXPECT_EQ(object.getValue(2), nullptr);
}

// Follows one list through two steps: the conversion reverses the records and numbers them, then
// addToMQLObject gives each member the slot of its feature.
TEST(FeatureListMember, AListInWrittenOrderSharesSlotsOfOneFeature) {
  // The parser's list of "f, G, F(monads), f", newest first.
  FeatureListRecord* written = nullptr;
  written = new FeatureListRecord(new std::string("f"), nullptr, written);
  written = new FeatureListRecord(new std::string("G"), nullptr, written);
  written = new FeatureListRecord(new std::string("F"), new std::string("monads"), written);
  written = new FeatureListRecord(new std::string("f"), nullptr, written);
  // The conversion does not take over the records: parser_list still frees them, while list owns
  // the members made from them.
  std::unique_ptr<FeatureListRecord> parser_list(written);
  std::unique_ptr<FeatureListMember> list(FeatureListMember::fromParserList(written));

  std::vector<std::string> names;
  std::vector<int> output_indices;
  for (const FeatureListMember* p = list.get(); p != nullptr; p = p->getNext()) {
    names.push_back(p->getFeatureName() + "(" + p->getParameter() + ")");
    output_indices.push_back(p->getOutputIndex());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"f()", "G()", "F(monads)", "f()"}));
  EXPECT_EQ(output_indices, (std::vector<int>{0, 1, 2, 3}));
  // This lookup ignores case too, but an unknown name gives -1, where MQLObject::getFeatureIndex
  // throws.
  EXPECT_EQ(list->getIndexOfFeatureName("g"), 1);
  EXPECT_EQ(list->getIndexOfFeatureName("h"), -1);

  MQLObject object;
  list->addToMQLObject(object);
  std::vector<int> slots;
  for (const FeatureListMember* p = list.get(); p != nullptr; p = p->getNext()) {
    slots.push_back(p->getMQLObjectIndex());
  }
  // F(monads) shares slot 0 with both f entries despite its parameter, so four outputs draw on two
  // stored features.
  EXPECT_EQ(slots, (std::vector<int>{0, 1, 0, 0}));
  EXPECT_EQ(object.getFeatureInfos().size(), 2u);
}

}  // namespace

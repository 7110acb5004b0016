/*
 * Pins down how JSONValue answers queries, prints itself and owns its parts. Values come from
 * scalars and heap strings, from raw node chains, or from appendToList and addKeyValue on an empty
 * container. Many checks turn a whole tree into text with compact(), so that one comparison covers
 * kind, order and content. Parts are handed over as raw pointers and then belong to the value that
 * accepted them.
 */
#include "json_value.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace {

std::string compact(const JSONValue& value) {
  std::ostringstream out;
  value.printCompact(out, false);
  return out.str();
}

// A list chain in chain order, as the reader builds it (newest first).
JSONListNode* chainOf(std::initializer_list<std::int64_t> values) {
  JSONListNode* head = nullptr;
  JSONListNode* tail = nullptr;
  for (std::int64_t v : values) {
    JSONListNode* node = new JSONListNode(new JSONValue(v), nullptr);
    if (tail) tail->next.reset(node); else head = node;
    tail = node;
  }
  return head;
}

// A getter of another kind neither throws nor converts: the text 7 gives 0 here, whereas toInteger
// reads numbers out of strings.
TEST(JSONValueTest, QueriesOfTheWrongKindGiveEmptyAnswers) {
  JSONValue integer(std::int64_t{7});
  JSONValue text(new std::string("7"));
  JSONValue object(kJSONObject);
  JSONValue list(chainOf({1}));
  EXPECT_EQ(integer.getString(), "");
  EXPECT_EQ(text.getInteger(), 0);
  EXPECT_TRUE(object.getList().empty());
  EXPECT_EQ(list.getObjectValue("a"), nullptr);
  EXPECT_FALSE(list.hasKey("a"));
  EXPECT_TRUE(list.getKeys().empty());
  EXPECT_FALSE(integer.getBoolean());
  // The shared empty list is one object, whoever asks.
  EXPECT_EQ(&object.getList(), &integer.getList());
}

// A string is true unless empty, even a lone blank. toInteger skips leading blanks and stops at
// the first character that fits no number, so " -42x" gives -42.
TEST(JSONValueTest, TruthAndIntegerReadingFollowTheKind) {
  // One null element makes the list true and its integer 1, so both readings go by the element
  // count and not by what the elements hold.
  JSONListNode* oneNull = new JSONListNode(new JSONValue(), nullptr);
  struct Case {
    std::shared_ptr<JSONValue> value;
    bool isTrue;
    std::int64_t integer;
  } cases[] = {
      {std::make_shared<JSONValue>(std::int64_t{0}), false, 0},
      {std::make_shared<JSONValue>(std::int64_t{-1}), true, -1},
      {std::make_shared<JSONValue>(new std::string("")), false, 0},
      {std::make_shared<JSONValue>(new std::string(" ")), true, 0},
      {std::make_shared<JSONValue>(new std::string(" -42x")), true, -42},
      {std::make_shared<JSONValue>(kJSONList), false, 0},
      {std::make_shared<JSONValue>(oneNull), true, 1},
      {std::make_shared<JSONValue>(), false, 0},
      {std::make_shared<JSONValue>(true), true, 1},
      {std::make_shared<JSONValue>(false), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(compact(*c.value));
    EXPECT_EQ(c.value->isTrue(), c.isTrue);
    EXPECT_EQ(c.value->isFalse(), !c.isTrue);
    EXPECT_EQ(c.value->toInteger(), c.integer);
  }
  JSONValue object(kJSONObject);
  for (const char* key : {"a", "b", "c"}) object.addKeyValue(key, new JSONValue());
  EXPECT_EQ(object.toInteger(), 3);
}

TEST(JSONValueTest, ChainsGiveTextOrderAndTheFirstPairOfARepeatedKey) {
  JSONValue list(chainOf({1, 2, 3}));
  EXPECT_EQ(compact(list), "[3,2,1]");

  // Built first but second in the chain: the pair nearer the head wins, so the object keeps 1 and
  // not 2.
  JSONKeyValueNode* second = new JSONKeyValueNode(new std::string("k"), new JSONValue(std::int64_t{2}), nullptr);
  JSONKeyValueNode* first = new JSONKeyValueNode(new std::string("k"), new JSONValue(std::int64_t{1}), second);
  JSONValue object(first);
  EXPECT_EQ(compact(object), "{\"k\":1}");

  EXPECT_EQ(compact(JSONValue(static_cast<JSONListNode*>(nullptr))), "[]");
  EXPECT_EQ(compact(JSONValue(static_cast<JSONKeyValueNode*>(nullptr))), "{}");
}

// If each node freed its successor from its own destructor, a million nodes would need as many
// nested calls and could exhaust the stack.
TEST(JSONValueTest, AVeryLongChainIsTakenApartWithoutDeepRecursion) {
  JSONListNode* head = nullptr;
  for (int i = 0; i < 1000000; ++i) head = new JSONListNode(new JSONValue(std::int64_t{i}), head);
  JSONValue list(head);
  ASSERT_EQ(list.getList().size(), 1000000u);
  EXPECT_EQ(list.getList().front()->getInteger(), 0);

  // A chain that still holds its values, as on a failed parse.
  head = nullptr;
  for (int i = 0; i < 1000000; ++i) head = new JSONListNode(new JSONValue(), head);
  delete head;
}

TEST(JSONValueTest, ChangesTakeOwnershipOnlyWhenTheyApply) {
  JSONValue list(kJSONList);
  EXPECT_TRUE(list.appendToList(new JSONValue(true)));
  // Three calls below reject this value and must leave it alone: had one kept the pointer, it
  // would be freed twice.
  std::unique_ptr<JSONValue> refused(new JSONValue());
  JSONValue text(new std::string("x"));
  EXPECT_FALSE(text.appendToList(refused.get()));

  JSONValue object(kJSONObject);
  EXPECT_TRUE(object.addKeyValue("b", new JSONValue(std::int64_t{2})));
  EXPECT_TRUE(object.addKeyValue("a", new JSONValue(std::int64_t{1})));
  EXPECT_FALSE(object.addKeyValue("a", refused.get()));
  EXPECT_FALSE(list.addKeyValue("a", refused.get()));
  EXPECT_EQ(compact(object), "{\"a\":1,\"b\":2}");
  EXPECT_EQ(compact(list), "[true]");
  EXPECT_EQ(object.getKeys(), (std::list<std::string>{"a", "b"}));
  ASSERT_NE(object.getObjectValue("b"), nullptr);
  EXPECT_EQ(object.getObjectValue("b")->getInteger(), 2);
}

// The lead byte 0xc3 is 195 unsigned and sorts after b at 98; as a signed char it would be -61 and
// sort before B.
TEST(JSONValueTest, KeysSortByUnsignedBytes) {
  JSONValue object(kJSONObject);
  for (const char* key : {"\xc3\xa9", "b", "", "ba", "B"}) object.addKeyValue(key, new JSONValue());
  EXPECT_EQ(object.getKeys(), (std::list<std::string>{"", "B", "b", "ba", "\xc3\xa9"}));
}

TEST(JSONValueTest, CompactAndPrettyText) {
  JSONValue object(kJSONObject);
  JSONValue* two = new JSONValue(kJSONList);
  two->appendToList(new JSONValue(std::int64_t{1}));
  two->appendToList(new JSONValue(true));
  object.addKeyValue("two", two);
  object.addKeyValue("one", new JSONValue());
  EXPECT_EQ(compact(object), "{\"one\":null,\"two\":[1,true]}");
  EXPECT_EQ(object.toString(),
            "{\n"
            "   \"one\" : null,\n"
            "   \"two\" : [\n"
            "      1,\n"
            "      true\n"
            "   ]\n"
            "}\n");

  JSONValue list(chainOf({2, 1}));
  EXPECT_EQ(list.toString(), "[\n   1,\n   2\n]\n");
  EXPECT_EQ(JSONValue(kJSONList).toString(), "[\n\n]\n");
  EXPECT_EQ(JSONValue(std::int64_t{-5}).toString(), "-5\n");
  std::ostringstream out;
  // Level 2 at three blanks a level puts six before the closing brace. The opening brace gets
  // none, so the caller places it, and no newline follows.
  JSONValue(kJSONObject).printPretty(out, 2, false);
  EXPECT_EQ(out.str(), "{\n\n      }");
}

TEST(JSONValueTest, EscapingKeepsEveryStringValidJSON) {
  EXPECT_EQ(escapeJSONString("\t/\x01", false), "\\t/\\u0001");
  EXPECT_EQ(escapeJSONString("\"\\\b\f\n\r", false), "\\\"\\\\\\b\\f\\n\\r");
  // The explicit length keeps the leading NUL from ending the text. 0x7f lies above the control
  // range below 0x20 and passes unchanged.
  EXPECT_EQ(escapeJSONString(std::string("\0\x1f\x7f", 3), false), "\\u0000\\u001f\x7f");
  EXPECT_EQ(escapeJSONString("caf\xc3\xa9", false), "caf\xc3\xa9");
  // With true, non-ASCII text is decoded to its code point: c3 a9 gives 3 * 64 + 41 = 233, hex e9.
  EXPECT_EQ(escapeJSONString("caf\xc3\xa9\n", true), "caf\\u00e9\\n");
  // Split in two because \x02b would be read as one hex escape, the byte 0x2b.
  JSONValue text(new std::string("a\x02" "b"));
  EXPECT_EQ(compact(text), "\"a\\u0002b\"");
}

TEST(JSONValueTest, ADeepCopyOutlivesItsSource) {
  std::unique_ptr<JSONValue> source(new JSONValue(kJSONList));
  source->appendToList(new JSONValue(new std::string("alpha")));
  source->appendToList(new JSONValue(new std::string("beta")));
  JSONValue* inner = new JSONValue(kJSONObject);
  inner->addKeyValue("k", new JSONValue(new std::string("v")));
  source->appendToList(inner);
  JSONValue copy(*source);
  const std::string before = compact(*source);
  // With the source freed first, any node still shared with the copy would be read after its
  // release.
  source.reset();
  EXPECT_EQ(compact(copy), before);
  EXPECT_EQ(copy.getList().front()->getString(), "alpha");
}

}  // namespace

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "korpex_exception.h"
#include "string_list.h"

namespace {

std::string textAfterPrefix(const std::string& msg) {
  std::size_t p = 0;
  for (int i = 0; i < 3; ++i) p = msg.find(':', p) + 1;
  return msg.substr(p);
}

template <typename List, typename T>
std::vector<T> values(const List& list) {
  std::vector<T> v;
  ParserListConstIterator<T> it = list.const_iterator();
  while (it.hasNext()) v.push_back(it.next());
  return v;
}

std::vector<long> ints(const IntegerList& l) { return values<IntegerList, long>(l); }
std::vector<std::string> strs(const StringList& l) { return values<StringList, std::string>(l); }

// Counts live nodes so tests can see every node freed exactly once.
struct Counted {
  static int live;
  int v;
  Counted(int x = 0) : v(x) { ++live; }
  Counted(const Counted& o) : v(o.v) { ++live; }
  ~Counted() { --live; }
};
int Counted::live = 0;

TEST(ParserList, EmptyList) {
  IntegerList l;
  EXPECT_TRUE(l.isEmpty());
  IntegerListConstIterator it = l.const_iterator();
  EXPECT_FALSE(it.hasNext());
  try {
    it.next();
    ADD_FAILURE() << "next past the end did not throw";
  } catch (const KorpexException& e) {
    EXPECT_EQ(textAfterPrefix(e.what()), "m_current is 0");
    EXPECT_EQ(e.what().rfind("KorpexException:korpex/include/string_list.h:", 0), 0u) << e.what();
  }
  EXPECT_FALSE(it.hasNext());
  EXPECT_EQ(l.joinToString(" "), "");
}

TEST(ParserList, AppendAndJoin) {
  IntegerList l;
  IntegerListConstIterator early = l.const_iterator();
  l.append(-5);
  EXPECT_FALSE(early.hasNext());  // made on the empty list
  EXPECT_EQ(l.joinToString(" "), " -5 ");
  l.append(2);
  l.append(3);
  l.append(-9223372036854775807L - 1);
  EXPECT_EQ(l.joinToString(" "), " -5 2 3 -9223372036854775808 ");
  EXPECT_EQ(ints(l), (std::vector<long>{-5, 2, 3, -9223372036854775807L - 1}));

  StringList s;
  s.append("a");
  s.append("c");
  EXPECT_EQ(s.joinToString(", "), ", a, c, ");
  EXPECT_EQ(StringList().joinToString(", "), "");
  StringListConstIterator it = s.const_iterator();
  EXPECT_EQ(it.next(), "a");
  EXPECT_TRUE(it.hasNext());
  EXPECT_EQ(it.next(), "c");
  EXPECT_FALSE(it.hasNext());
}

TEST(ParserList, FromStoredText) {
  struct Case { const char* text; std::vector<long> expected; };
  const Case cases[] = {
      {" 7 8 ", {7, 8}},     {"", {}},         {" 1 x 2 ", {1}},
      {" -3 0 12 ", {-3, 0, 12}}, {"   ", {}},
      // The last number needs no blank after it.
      {"5", {5}}, {"1 2", {1, 2}}, {" 4 -6", {4, -6}},
      // A number out of the 64-bit range ends the list.
      {" 9223372036854775807 ", {9223372036854775807L}},
      {" 1 9223372036854775808 2 ", {1}},
  };
  for (const Case& c : cases) {
    IntegerList l(c.text, " ");
    EXPECT_EQ(ints(l), c.expected) << "'" << c.text << "'";
  }
  // The stored form reads back whole.
  IntegerList src;
  for (long v : {4L, -1L, 100000000000L}) src.append(v);
  IntegerList back(src.joinToString(" "), " ");
  EXPECT_EQ(ints(back), ints(src));

  try {
    IntegerList bad(" 1 2 ", ",");
    ADD_FAILURE() << "a comma delimiter was accepted";
  } catch (const KorpexException& e) {
    EXPECT_EQ(textAfterPrefix(e.what()), "delimiter is not ' '");
  }
}

TEST(ParserList, CopiesAreDeep) {
  StringList s;
  s.append("x");
  s.append("y");
  StringList* copy = copyStringList(&s);
  s.append("z");
  EXPECT_EQ(strs(*copy), (std::vector<std::string>{"x", "y"}));
  *copy = s;
  EXPECT_EQ(strs(*copy), (std::vector<std::string>{"x", "y", "z"}));
  delete copy;

  IntegerList i;
  i.append(1);
  IntegerList* ic = copyIntegerList(&i);
  i.append(2);
  EXPECT_EQ(ints(*ic), (std::vector<long>{1}));
  delete ic;
}

TEST(ParserList, ParserChains) {
  // The parser builds a chain newest-last; each new node links to the last.
  auto* a = new ParserListNode<std::string>("a", nullptr);
  auto* b = new ParserListNode<std::string>("b", a);
  a->m_pNext = b;
  auto* c = new ParserListNode<std::string>("c", b);
  b->m_pNext = c;

  StringList l;
  l.append("first");
  l.appendFromParserNodes(c);
  EXPECT_EQ(strs(l), (std::vector<std::string>{"first", "a", "b", "c"}));
  StringList partial;
  partial.appendFromParserNodes(b);  // a chain held by b ends at b
  EXPECT_EQ(strs(partial), (std::vector<std::string>{"a", "b"}));
  delete c;  // frees the whole chain

  auto* one = new ParserListNode<long>(42);
  IntegerList il;
  il.appendFromParserNodes(one);
  EXPECT_EQ(ints(il), (std::vector<long>{42}));
  delete one;
}

TEST(ParserList, DestructionFreesEveryNodeOnce) {
  Counted::live = 0;
  {
    ParserList<Counted> l;
    for (int i = 0; i < 1000; ++i) l.append(Counted(i));
    EXPECT_EQ(Counted::live, 1000);
    ParserList<Counted> copy(l);
    EXPECT_EQ(Counted::live, 2000);
  }
  EXPECT_EQ(Counted::live, 0);
}

// Destruction must not recurse per node: a long list is destroyed with a
// small stack. The test re-runs this binary under `ulimit -s 256`.
TEST(ParserList, LongListWithSmallStack) {
  const char* inChild = std::getenv("KORPEX_LONG_LIST_CHILD");
  if (inChild != nullptr) {
    const long count = std::atol(inChild);
    IntegerList* l = new IntegerList;
    for (long i = 0; i < count; ++i) l->append(i);
    delete l;
    return;
  }
  // ASan's quarantine would hold on to every freed node; it is not needed
  // for this test.
  const std::string cmd =
      "ulimit -s 256 && KORPEX_LONG_LIST_CHILD=10000000 "
      "ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=0 "
      "/proc/" + std::to_string(getpid()) + "/exe "
      "--gtest_filter=ParserList.LongListWithSmallStack >/dev/null";
  const int rc = std::system(cmd.c_str());
  EXPECT_EQ(rc, 0) << cmd;
}

}  // namespace

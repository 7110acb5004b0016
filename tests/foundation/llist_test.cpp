/*
 * Checks that LVlist keeps its first and last node pointers right while elements are appended,
 * inserted, erased and spliced. listOf builds a list and contents reads it back through a const
 * iterator, so a broken link shows as missing elements. Several tests append once more after a
 * change, because a stale last pointer shows only then. Misuse throws KorpexException, whose
 * message text is compared as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "llist.h"
#include "thrown_text.h"

namespace {

std::vector<int> contents(const LVlist<int>& list) {
  std::vector<int> out;
  LVlistConstIterator<int> it = list.constIterator();
  while (it.hasNext()) out.push_back(it.next());
  return out;
}

LVlist<int> listOf(std::initializer_list<int> values) {
  LVlist<int> list;
  for (int v : values) list.push_back(v);
  return list;
}

// True when `message` is "KorpexException:<file>:<line>:<text>" with a file
// name free of colons and a decimal line number.
bool isComposedKorpexMessage(const std::string& message, const std::string& text) {
  const std::string cls = "KorpexException:";
  if (message.compare(0, cls.size(), cls) != 0) return false;
  const size_t fileEnd = message.find(':', cls.size());
  // cls ends with a colon, so a match right at cls.size() means an empty file name.
  if (fileEnd == std::string::npos || fileEnd == cls.size()) return false;
  const size_t lineEnd = message.find(':', fileEnd + 1);
  if (lineEnd == std::string::npos || lineEnd == fileEnd + 1) return false;
  for (size_t i = fileEnd + 1; i < lineEnd; ++i) {
    if (message[i] < '0' || message[i] > '9') return false;
  }
  // The text is what follows the third colon, compared whole, so it may hold colons itself.
  return message.substr(lineEnd + 1) == text;
}

TEST(LVlist, EmptyListHasNoFirstOrLastElement) {
  LVlist<int> list;
  EXPECT_TRUE(list.isEmpty());
  // Caught by hand, because the complete message with its file and line is examined here.
  bool bThrown = false;
  try {
    list.first();
  } catch (const KorpexException& e) {
    bThrown = true;
    EXPECT_TRUE(isComposedKorpexMessage(e.what(), "m_pRoot is 0")) << e.what();
  }
  EXPECT_TRUE(bThrown);
  EXPECT_THROW_TEXT(list.last(), KorpexException, "m_pTail is 0");
  EXPECT_THROW_TEXT(list.front(), KorpexException, "m_pRoot is 0");
  EXPECT_THROW_TEXT(list.back(), KorpexException, "m_pTail is 0");
  // An empty list is reported by its length, while an end position in a list with elements gives
  // "no node to remove".
  EXPECT_THROW_TEXT(list.erase(list.iterator()), KorpexException, "length == 0");
  const LVlist<int>& constList = list;
  EXPECT_THROW_TEXT(constList.first(), KorpexException, "m_pRoot is 0");

  list.push_back(4);
  list.push_back(6);
  EXPECT_EQ(list.first(), 4);
  EXPECT_EQ(list.last(), 6);
}

TEST(LVlist, AppendToEmptyListMakesFirstAndLastNode) {
  LVlist<int> list;
  list.push_back(7);
  EXPECT_EQ(list.root(), list.tail());
  EXPECT_EQ(list.front(), 7);
  EXPECT_EQ(list.back(), 7);
  list.push_back(8);
  EXPECT_EQ(contents(list), (std::vector<int>{7, 8}));
  EXPECT_EQ(list.back(), 8);
}

TEST(LVlist, EraseOnlyNodeLeavesBothPointersNull) {
  LVlist<int> list = listOf({1});
  LVlistIterator<int> next = list.erase(list.iterator());
  EXPECT_FALSE(next.hasNext());
  EXPECT_EQ(list.root(), nullptr);
  EXPECT_EQ(list.tail(), nullptr);
  list.push_back(2);  // the list is usable again
  EXPECT_EQ(contents(list), std::vector<int>{2});
}

TEST(LVlist, EraseWalksOnAndKeepsTail) {
  LVlist<int> list = listOf({1, 2, 3, 4});
  LVlistIterator<int> it = list.iterator();
  it.next();                // on 2
  // erase returns the position after the removed node; the old iterator must be replaced, as its
  // node is gone.
  it = list.erase(it);      // erase 2, now on 3
  EXPECT_EQ(it.current(), 3);
  it.next();                // on 4 (the last)
  it = list.erase(it);
  EXPECT_FALSE(it.hasNext());
  EXPECT_EQ(contents(list), (std::vector<int>{1, 3}));
  EXPECT_EQ(list.back(), 3);
  list.push_back(5);        // the tail must be the predecessor of the erased node
  EXPECT_EQ(contents(list), (std::vector<int>{1, 3, 5}));
  EXPECT_THROW_TEXT(list.erase(it), KorpexException, "no node to remove");
}

TEST(LVlist, EraseAfterInsertingBeforeThePosition) {
  LVlist<int> list = listOf({1, 3});
  LVlistIterator<int> onThree = list.iterator();
  onThree.next();
  // The node remembered before the position is no longer its predecessor.
  list.insertBefore(onThree.currentNode(), 2);
  // Linking from the remembered node 1 would drop the new 2 along with 3, so erase has to find the
  // true predecessor, which also becomes the last node.
  LVlistIterator<int> after = list.erase(onThree);
  EXPECT_FALSE(after.hasNext());
  EXPECT_EQ(contents(list), (std::vector<int>{1, 2}));
  EXPECT_EQ(list.back(), 2);
}

TEST(LVlist, InsertBeforeFirstNodeAndInMiddle) {
  LVlist<int> list = listOf({2, 4});
  list.insertBefore(list.root(), 1);
  EXPECT_EQ(list.front(), 1);
  // The last node stays 4 here: 3 goes between 2 and 4, and only the next two inserts move the
  // end.
  list.insertBefore(list.tail(), 3);
  list.insertBefore(nullptr, 5);  // past the end appends
  EXPECT_EQ(contents(list), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(list.back(), 5);
  list.insertAfter(list.tail(), 6);
  EXPECT_EQ(list.back(), 6);
}

TEST(LVlist, CopiesAreDeepAndSpliceMovesNodes) {
  LVlist<std::string> a;
  a.push_back("x");
  LVlist<std::string> b(a);
  b.front() = "y";
  EXPECT_EQ(a.front(), "x");
  LVlist<std::string> c;
  c = b;
  c.push_back("z");
  EXPECT_EQ(b.back(), "y");

  LVlist<int> left = listOf({1, 2});
  LVlist<int> right = listOf({3});
  left.splice(right);
  EXPECT_TRUE(right.isEmpty());
  EXPECT_EQ(contents(left), (std::vector<int>{1, 2, 3}));
  // If the last pointer still stood on 2 after the splice, this append would hang 4 behind 2 and
  // lose 3.
  left.push_back(4);
  EXPECT_EQ(contents(left), (std::vector<int>{1, 2, 3, 4}));
}

TEST(LVlistIterators, MessagesPastTheEndAndWithoutList) {
  // Without a list, hasNext() is false, so next() fails as at any end; current() names the missing
  // list instead.
  LVlistConstIterator<int> noList(nullptr);
  EXPECT_FALSE(noList.hasNext());
  EXPECT_THROW_TEXT(noList.next(), KorpexException, "hasNext() is false");
  EXPECT_THROW_TEXT(noList.current(), KorpexException, "m_pMotherList is 0, i.e., not set");

  LVlistIterator<int> noMutableList(nullptr);
  EXPECT_THROW_TEXT(noMutableList.next(), KorpexException, "hasNext() is false");
  EXPECT_THROW_TEXT(noMutableList.current(), KorpexException, "m_pMotherList is 0, i.e., not set");

  LVlist<int> list = listOf({1});
  LVlistIterator<int> it = list.iterator();
  // next() returns a reference to the element it passes and then moves on, so 10 lands in the
  // first node while the iterator reaches the end.
  it.next() = 10;  // mutable access
  EXPECT_FALSE(it.hasNext());
  EXPECT_THROW_TEXT(it.next(), KorpexException, "hasNext() is false");
  EXPECT_EQ(list.front(), 10);
}

}  // namespace

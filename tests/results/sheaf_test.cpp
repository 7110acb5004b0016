// Straws, lists of straws and sheaves: iterators, copies, the list
// operations the matcher builds results with, and the application's way of
// reading a result.
#include <gtest/gtest.h>

#include <memory>

#include "results_fixture.h"
#include "text_thrown_by.h"

namespace {

const int kWordType = 2 << 16;

class SheafTest : public ::testing::Test {
 protected:
  // The pointers returned by add() stay usable after blocks.release(), because what is handed over
  // is the set of descriptions and not copies of them. Tests that call release() pass the
  // descriptions to a sheaf with setOBBVec.
  void SetUp() override {
    word = blocks.add(makeBlock("word", kWordType, kRetrievalRetrieve, "",
                                {{"surface", FEATURE_TYPE_STRING}, {"freq", FEATURE_TYPE_INTEGER}}));
    hidden = blocks.add(makeBlock("clause", 4 << 16, kRetrievalNoRetrieve));
  }
  // Leaving out last makes a one-monad entry: wordAt(1, 3) is id_d 1 at monad 3, while wordAt(10,
  // 11, 12) would span 11 to 12. The entry is allocated here, and the straw it is put into takes
  // it over.
  MatchedObject* wordAt(int id_d, int first, int last = -1) {
    return new MatchedObject(id_d, first, last < 0 ? first : last, nullptr, word);
  }
  // The id_ds of a straw's entries, as "1 2 3".
  static std::string ids(const Straw* straw) {
    std::string text;
    StrawConstIterator it(straw);
    while (it.hasNext()) text += (text.empty() ? "" : " ") + std::to_string(it.next()->getID_D());
    return text;
  }
  static std::string ids(const ListOfStraws* list) {
    std::string text;
    // A sheaf takes over the list it is built from, so the view gets a copy. The copy goes away
    // with the view on return and the caller's list is untouched. Straws are written one after
    // another in angle brackets, so an empty straw would read "<>".
    Sheaf view(new ListOfStraws(*list));
    SheafConstIterator it(&view);
    while (it.hasNext()) text += "<" + ids(it.next()) + ">";
    return text;
  }
  // Straw i holds one word with id_d i at monad i, so ids() gives "<0><1>" and so on up to "<9>".
  // The caller owns the list unless it passes it to an operation that takes it over.
  ListOfStraws* tenStraws() {
    ListOfStraws* list = new ListOfStraws();
    for (int i = 0; i < 10; ++i) list->append(strawOf({wordAt(i, i)}));
    return list;
  }

  Blocks blocks;
  ObjectBlockBase* word;
  ObjectBlockBase* hidden;
};

// What the application does with a result it has taken over.
TEST_F(SheafTest, ApplicationReadsTheFirstValueOfATakenOverSheaf) {
  MatchedObject* first = wordAt(12, 1);
  first->addOvexValue(0, stringValue(" {\"json\": \"as stored\"} "));
  // The value is beyond 32 bits, so a getter that narrowed it on the way would not give it back.
  first->addOvexValue(1, intValue(1234567890123L));
  MatchedObject* second = wordAt(13, 2);
  second->addOvexValue(0, stringValue("other"));
  second->addOvexValue(1, intValue(2));
  Sheaf* taken = sheafOf({strawOf({first, second})});
  // From here the sheaf owns the descriptions its entries point to, which is why the single delete
  // at the end has to free both.
  taken->setOBBVec(blocks.release());

  SheafConstIterator sci(taken);
  ASSERT_TRUE(sci.hasNext());
  StrawConstIterator smi(sci.next());
  ASSERT_TRUE(smi.hasNext());
  const MatchedObject* mo = smi.next();
  EXPECT_EQ(mo->getFeatureAsString(0), " {\"json\": \"as stored\"} ");
  EXPECT_EQ(mo->getFeatureAsLong(1), 1234567890123L);
  EXPECT_EQ(mo->getFeatureAsString(1), "1234567890123");
  delete taken;  // with the descriptions: ASan sees a leak or a double free
}

// Asking an iterator for more than it has must throw and not return null. On a failed sheaf next()
// and current() report different messages, since there is no list behind the iterator at all.
TEST_F(SheafTest, IteratorsOverFailedEmptyAndEndedResults) {
  Sheaf failed(true);
  EXPECT_TRUE(failed.isFail());
  SheafConstIterator overFailed(&failed);
  EXPECT_FALSE(overFailed.hasNext());
  EXPECT_EQ(textThrownBy([&] { overFailed.next(); }), "hasNext() is false");
  EXPECT_EQ(textThrownBy([&] { overFailed.current(); }), "m_pMotherList is 0, i.e., not set");
  EXPECT_EQ(failed.getNoOfMatchedObjects(false), 0);
  EXPECT_EQ(failed.getNoOfStraws(), 0);
  EXPECT_TRUE(failed.getSOM(false).isEmpty());

  Sheaf empty(false);
  EXPECT_FALSE(empty.isFail());
  EXPECT_FALSE(SheafConstIterator(&empty).hasNext());

  // One straw without entries is not an empty sheaf: the outer iterator yields the straw, and the
  // inner one ends at once. Taking that straw also exhausts the outer iterator, which the last two
  // checks rely on.
  std::unique_ptr<Sheaf> emptyStraw(sheafOf({new Straw()}));
  SheafConstIterator sci(emptyStraw.get());
  StrawConstIterator smi(sci.next());
  EXPECT_FALSE(smi.hasNext());
  EXPECT_EQ(textThrownBy([&] { smi.next(); }), "hasNext() is false");
  EXPECT_FALSE(sci.hasNext());
  EXPECT_EQ(textThrownBy([&] { sci.next(); }), "hasNext() is false");

  // A null list is iterated like an empty one.
  SheafIterator none(nullptr);
  EXPECT_FALSE(none.hasNext());
  std::unique_ptr<ListOfStraws> list(tenStraws());
  SheafIterator all(list.get());
  int count = 0;
  while (all.hasNext()) {
    Straw* current = all.current();  // does not move
    EXPECT_EQ(current, all.next());
    ++count;
  }
  EXPECT_EQ(count, 10);
}

TEST_F(SheafTest, CopiesAreDeepAndFailedStaysFailed) {
  Sheaf failed(true);
  Sheaf failedCopy(failed);
  EXPECT_TRUE(failedCopy.isFail());

  // The entry has an inner sheaf and a value in the first of its two feature slots, so the copy
  // has to follow nested sheaves, filled slots and empty slots.
  MatchedObject* outer = new MatchedObject(1, 1, 3, sheafOf({strawOf({wordAt(2, 2)})}), word);
  outer->addOvexValue(0, stringValue("outer"));
  std::unique_ptr<Sheaf> original(sheafOf({strawOf({outer, wordAt(3, 4)})}));
  Sheaf copy(*original);
  const Straw* copiedStraw = SheafConstIterator(&copy).next();
  const MatchedObject* copiedOuter = StrawConstIterator(copiedStraw).next();
  EXPECT_NE(copiedOuter, outer);
  EXPECT_NE(copiedOuter->getOvexValue(0), outer->getOvexValue(0));
  EXPECT_EQ(copiedOuter->getFeatureAsString(0), "outer");
  EXPECT_EQ(copiedOuter->getOvexValue(1), nullptr);  // an empty slot stays empty
  ASSERT_NE(copiedOuter->getSheaf(), nullptr);
  EXPECT_NE(copiedOuter->getSheaf(), outer->getSheaf());
  EXPECT_EQ(ids(copiedOuter->getSheaf()->getList()), "<2>");
  // The outer entry ends at monad 3 and its neighbour is at 4, so the copied straw must still
  // report 4.
  EXPECT_EQ(copiedStraw->getLast(), 4);
  original.reset();  // the copy lives on alone
  EXPECT_EQ(ids(copy.getList()), "<1 3>");

  // Assignment is tried in both directions: a failed target becomes ordinary, and an ordinary one
  // that holds a list becomes failed.
  Sheaf assigned(true);
  assigned = copy;
  EXPECT_EQ(ids(assigned.getList()), "<1 3>");
  assigned = failed;
  EXPECT_TRUE(assigned.isFail());
}

TEST_F(SheafTest, TheResultSheafIsNotCopiedButItsInnerSheavesAre) {
  Sheaf* inner = sheafOf({strawOf({wordAt(2, 2)})});
  std::unique_ptr<Sheaf> result(sheafOf({strawOf({new MatchedObject(1, 1, 3, inner, word)})}));
  // Holding object blocks is what makes a sheaf refuse to be copied. The inner sheaf has none of
  // its own, so it can be copied even while it sits inside this result.
  result->setOBBVec(blocks.release());
  EXPECT_EQ(textThrownBy([&] { Sheaf copy(*result); }), "other.m_pOBBVec was non-0");
  Sheaf innerCopy(*inner);
  EXPECT_EQ(ids(innerCopy.getList()), "<2>");
  EXPECT_EQ(innerCopy.getOBBVec(), nullptr);
}

TEST_F(SheafTest, StrawLastMonad) {
  Straw straw;
  EXPECT_EQ(straw.getLast(), 0);
  straw.append(wordAt(1, 3));
  // This entry covers 1-2 and 9, so the straw's last monad is 9 although the entry appended after
  // it ends at 5. It is the maximum over the appended entries, not the end of the final one.
  straw.append(new MatchedObject(2, som({{1, 2}, {9, 9}}), nullptr, word));
  straw.append(wordAt(3, 5));
  EXPECT_EQ(straw.getLast(), 9);
  std::unique_ptr<ListOfStraws> list(new ListOfStraws());
  list->append(new Straw(straw));
  // Prepending to a straw that has entries leaves its last monad alone: the entry at monad 20 goes
  // in front, and the straw still reports 9.
  list->prependToAll(strawOf({wordAt(4, 20)}));
  EXPECT_EQ(SheafIterator(list.get()).next()->getLast(), 9);
}

TEST_F(SheafTest, RetrievalFilterKeepsRetrievedEntriesAndDropsEmptyStraws) {
  ListOfStraws* source = new ListOfStraws();
  // An entry without a block counts as not retrieved, just like one whose block says so. Both
  // entries here are dropped, and the emptied straw goes with them.
  source->append(strawOf({new MatchedObject(5), new MatchedObject(6, 6, 6, nullptr, hidden)}));
  source->append(strawOf({new MatchedObject(7, 7, 7, nullptr, hidden), wordAt(8, 8),
                          new MatchedObject(9), wordAt(10, 12)}));
  ListOfStraws target;
  // The return value counts the straws appended, not the entries: two entries survive in one
  // straw, which gives 1. The source list is taken over, so it is not deleted here.
  EXPECT_EQ(target.appendRetrieved(source), 1);
  EXPECT_EQ(ids(&target), "<8 10>");
  EXPECT_EQ(SheafIterator(&target).next()->getLast(), 12);
  ListOfStraws onlyHidden;
  ListOfStraws* nothingRetrieved = new ListOfStraws();
  nothingRetrieved->append(strawOf({new MatchedObject(1), new MatchedObject(2, 2, 2, nullptr, hidden)}));
  EXPECT_EQ(onlyHidden.appendRetrieved(nothingRetrieved), 0);
  EXPECT_TRUE(onlyHidden.isEmpty());
  EXPECT_EQ(onlyHidden.appendRetrieved(nullptr), 0);
}

TEST_F(SheafTest, RangeSelection) {
  // The wanted range is clipped to the list. Start -3 with count 6 covers positions -3 to 2 and
  // keeps 0, 1 and 2; start 8 with count 5 covers 8 to 12 and keeps 8 and 9.
  const struct {
    int64_t start;
    int64_t count;
    const char* kept;
  } cases[] = {
      {2, 3, "<2><3><4>"}, {-3, 6, "<0><1><2>"}, {8, 5, "<8><9>"}, {0, 0, ""}, {10, 2, ""},
  };
  for (const auto& c : cases) {
    ListOfStraws target;
    const int64_t appended = target.appendRange(tenStraws(), c.start, c.count);
    EXPECT_EQ(ids(&target), c.kept) << c.start << ", " << c.count;
    // Ids here have one digit, so a straw is three characters: "<2><3><4>" has nine and stands for
    // 3 straws.
    EXPECT_EQ(appended, static_cast<int64_t>(std::string(c.kept).size() / 3));
  }
  ListOfStraws target;
  EXPECT_EQ(target.appendRange(nullptr, 0, 5), 0);
}

TEST_F(SheafTest, PrefixesInFrontOfEveryStraw) {
  Straw prefix;
  prefix.append(wordAt(1, 1));
  prefix.append(wordAt(2, 2));
  ListOfStraws empty;
  // With no straws to extend, the prefix becomes a straw of its own, and its last monad is then
  // the prefix's, here 2. The prefix is copied, so the same one serves again below.
  empty.prependCopiesToAll(prefix);
  EXPECT_EQ(ids(&empty), "<1 2>");
  EXPECT_EQ(SheafIterator(&empty).next()->getLast(), 2);

  ListOfStraws two;
  two.append(strawOf({wordAt(5, 5)}));
  two.append(strawOf({wordAt(6, 6)}));
  two.prependCopiesToAll(prefix);
  EXPECT_EQ(ids(&two), "<1 2 5><1 2 6>");
  two.prependToAll(strawOf({wordAt(0, 0)}));
  EXPECT_EQ(ids(&two), "<0 1 2 5><0 1 2 6>");

  ListOfStraws one;
  one.append(strawOf({wordAt(7, 7)}));
  // Unlike the copying form, prependToAll takes the prefix over. With a single straw to extend it
  // moves the very entry in, which the pointer comparison checks.
  Straw* moved = strawOf({wordAt(3, 3)});
  const MatchedObject* movedEntry = StrawConstIterator(moved).next();
  one.prependToAll(moved);
  EXPECT_EQ(StrawConstIterator(SheafIterator(&one).next()).next(), movedEntry);
  ListOfStraws none;
  none.prependToAll(strawOf({wordAt(4, 4)}));
  EXPECT_EQ(ids(&none), "<4>");
}

TEST_F(SheafTest, AppendingListsAndSheaves) {
  ListOfStraws list;
  list.appendList(tenStraws());
  list.appendCopies(nullptr);
  std::unique_ptr<ListOfStraws> more(tenStraws());
  list.appendCopies(more.get());
  // The list now holds the ten straws twice, 60 characters against 30; the appended copies left
  // their source intact.
  EXPECT_EQ(ids(more.get()).size() * 2, ids(&list).size());
  Sheaf sheaf(false);
  sheaf.appendSheaf(sheafOf({strawOf({wordAt(1, 1)})}));
  sheaf.appendSheaf(sheafOf({strawOf({wordAt(2, 2)})}));
  EXPECT_EQ(ids(sheaf.getList()), "<1><2>");
  Sheaf* failed = new Sheaf(true);
  // When appendSheaf throws, it has not taken the argument over, so the test still has to delete
  // it.
  EXPECT_EQ(textThrownBy([&] { sheaf.appendSheaf(failed); }),
            "appendSheaf needs two ordinary sheaves, the second without object blocks");
  delete failed;
}

TEST_F(SheafTest, CountsOverTheWholeTree) {
  Sheaf* inner = sheafOf({strawOf({wordAt(2, 2)}), strawOf({wordAt(3, 3)}), strawOf({wordAt(4, 4)})});
  std::unique_ptr<Sheaf> sheaf(
      sheafOf({strawOf({new MatchedObject(1, 1, 5, inner, word)}), strawOf({wordAt(6, 6)})}));
  // Two outer straws and three inside the first entry make 5. The entries are also 5: ids 1 and 6
  // outside, 2, 3 and 4 inside.
  EXPECT_EQ(sheaf->getNoOfStraws(), 5);
  EXPECT_EQ(sheaf->getNoOfMatchedObjects(false), 5);
  EXPECT_EQ(sheaf->countObjectsFromObjectType("word", false), 5);
  // Monads of nested entries are merged with those around them: 1-5 already covers 2, 3 and 4, and
  // 6 joins on to give 1-6.
  EXPECT_EQ(sheaf->getSOM(false).toString(), " { 1-6 } ");
  const Straw* first = SheafConstIterator(sheaf.get()).next();
  // A straw counts itself as well, so one plus the three inner straws is 4.
  EXPECT_EQ(first->getNoOfStraws(), 4);
  EXPECT_EQ(first->getNoOfMatchedObjects(false), 4);
}

}  // namespace

// Topographic queries as the parser builds them, and the weed, symbol and
// type steps of the whole tree with the texts of the errors they report.
#include <gtest/gtest.h>

#include <string>

#include "query_fixture.h"
#include "text_thrown_by.h"

namespace {

using querytest::QueryFixture;

// Feeds query texts to the parser, runs the later steps by name and compares the outcome with a
// one-line dump of the tree or with the complete error text. A test parses first, because tree(),
// runTo() and statement() work on the query parsed last. runTo() takes it through weed, symbol and
// type in that order, up to the step named, and gives the step that refused it, or "passed". The
// last two tests walk the nodes themselves through statement().
class QueryTree : public QueryFixture {};

TEST_F(QueryTree, ParsedTrees) {
  // In the dump, r is the retrieval (0 NORETRIEVE, 1 when nothing is written, 2 FOCUS) and f the
  // place (1 LAST, 2 FIRST AND LAST, 3 neither). A plain [gap] has r0, unlike an object block.
  // Limits come out inclusive: ".. < 5" becomes 0-4 and ".. <= 5" becomes 0-5; a bare "*" or ".."
  // runs from 0 to 2100000000, and RANGE(5) starts from 0.
  struct Case {
    const char* query;
    const char* tree;
  } cases[] = {
      {"[word]", "{word r1 f3 PO(monads,Su)}"},
      {"[Word `m1 AS w1 FOCUS FIRST AND LAST OVERLAP(UNIVERSE) pos = 1 GET lemma, pos [phrase]]",
       "{word `m1 as w1 r2 f2 OL(monads,U) where get2 {phrase r1 f3 PO(monads,Su)}}"},
      {"[word NORETRIEVE LAST STARTS_IN(Span, SUBSTRATE)]", "{word r0 f1 SI(span,Su)}"},
      {"[word] [phrase]", "{word r1 f3 PO(monads,Su)} {phrase r1 f3 PO(monads,Su)}"},
      {"[word]![word] OR [phrase]",
       "{word r1 f3 PO(monads,Su)} ! {word r1 f3 PO(monads,Su)} OR {phrase r1 f3 PO(monads,Su)}"},
      {"[[word][phrase]]*{2-3} [word]*",
       "[{word r1 f3 PO(monads,Su)} {phrase r1 f3 PO(monads,Su)}]*2-3 "
       "{word r1 f3 PO(monads,Su)}*0-2100000000"},
      {"[word] .. [word] .. < 5 [word] .. <= 5 [word] .. BETWEEN 2 AND 4 [word]",
       "{word r1 f3 PO(monads,Su)} ..0-2100000000 {word r1 f3 PO(monads,Su)} ..0-4 "
       "{word r1 f3 PO(monads,Su)} ..0-5 {word r1 f3 PO(monads,Su)} ..2-4 "
       "{word r1 f3 PO(monads,Su)}"},
      {"[gap] [gap? `g RETRIEVE [word]] NOTEXISTS [phrase] NOTEXIST [clause]",
       "gap r0 gap? `g r1 {word r1 f3 PO(monads,Su)} notexist {phrase r1 f3 PO(monads,Su)} "
       "notexist {clause r1 f3 PO(monads,Su)}"},
      {"[UNORDEREDGROUP [word][phrase][clause]]",
       "group({word r1 f3 PO(monads,Su)} {phrase r1 f3 PO(monads,Su)} "
       "{clause r1 f3 PO(monads,Su)})"},
      {"RANGE(2, 3) [word]", "range(2,3) {word r1 f3 PO(monads,Su)}"},
      {"RANGE(5) [phrase RANGE ALL [word]]",
       "range(0,5) {phrase r1 f3 PO(monads,Su) {word r1 f3 PO(monads,Su)}}"},
  };
  for (const Case& c : cases) {
    // ASSERT leaves the whole test when a text does not parse, as there is no tree worth
    // comparing; a wrong tree lets the next row run.
    ASSERT_TRUE(parse(c.query)) << c.query << "\n" << errors();
    EXPECT_EQ(c.tree, tree()) << c.query;
  }
}

// The grammar itself turns these down, so no step has to check for them: an empty text, a gap or
// power block in an unordered group, a RANGE after the first block, and an IN list without
// members.
TEST_F(QueryTree, SyntaxOfQueriesRefused) {
  for (const char* query : {"", "[UNORDEREDGROUP [word] [gap]]", "[UNORDEREDGROUP [word] ..]",
                            "[word] RANGE(2) [word]", "[word pos IN ()]"}) {
    EXPECT_FALSE(parse(query)) << query;
  }
}

// Two elements written one after the other may have one whole gap between
// them where the context's objects can have gaps: the type step puts an
// optional gap there.
TEST_F(QueryTree, ImplicitOptionalGaps) {
  // The inserted gap has r0, so it is not retrieved. None is added beside "!", an explicit gap or
  // "..". Brackets alone do not change the context: the starred word in the last row gets a gap
  // after it, while the two words inside the phrase do not.
  struct Case {
    const char* query;
    const char* tree;
  } cases[] = {
      {"[word] [phrase]", "{word r1 f3 PO(monads,Su)} gap? r0 {phrase r1 f3 PO(monads,Su)}"},
      {"[word] ! [phrase]", "{word r1 f3 PO(monads,Su)} ! {phrase r1 f3 PO(monads,Su)}"},
      {"[gap] [word] .. [phrase]",
       "gap r0 {word r1 f3 PO(monads,Su)} ..0-2100000000 {phrase r1 f3 PO(monads,Su)}"},
      {"[clause [word][word]]",
       "{clause r1 f3 PO(monads,Su) {word r1 f3 PO(monads,Su)} gap? r0 "
       "{word r1 f3 PO(monads,Su)}}"},
      // A phrase keeps one range per object: nothing is inserted inside it.
      {"[phrase [word][word]] [[word]* [word]]",
       "{phrase r1 f3 PO(monads,Su) {word r1 f3 PO(monads,Su)} {word r1 f3 PO(monads,Su)}} "
       "gap? r0 [{word r1 f3 PO(monads,Su)}*0-2100000000 gap? r0 {word r1 f3 PO(monads,Su)}]"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(parse(c.query)) << c.query;
    // The dump must wait for the type step: straight after parsing, "[word] [phrase]" still shows
    // the two blocks with nothing between them.
    ASSERT_EQ("passed", runTo("type")) << c.query << "\n" << errors();
    EXPECT_EQ(c.tree, tree()) << c.query;
  }
}

TEST_F(QueryTree, CheckErrors) {
  const std::string first_power =
      "The first block in a context cannot be a power block (i.e., \"..\").\n";
  const std::string two_gaps =
      "Error: You cannot have two gap_blocks or opt_gap_blocks next to each other,\n"
      "       nor can you have an opt_gap_block next to a gap_block.\n";
  const std::string restrictor =
      "Error: Something wrong with a restrictor on a power block (\"..\").\nIf the restrictor "
      "is \"< integer\", the integer must not be 0.\nIf the restrictor is \"between X and Y\", "
      "then X must be less than or\nequal to Y.\n";
  const std::string barrier =
      "You have used the object reference '%' in such as way as to cross\nan \"export "
      "barrier\". An export barrier is either an OR construct,\na STAR construct, or an "
      "UnorderedGroup construct.\n";
  // Each call works on its own copy of the barrier text, so the '%' is still there for the next
  // name. The result is returned by value, although replace() gives a reference to the local
  // string.
  auto crossing = [&](const std::string& name) {
    std::string text = barrier;
    return text.replace(text.find('%'), 1, name);
  };
  // Refused queries stand near similar ones that pass, to show where a rule ends. Two gaps clash
  // only within one sequence, not across a bracket. A star forbids AS and NOTEXIST on the starred
  // block itself, but not on blocks inside a starred bracket. A reference must be declared before
  // its use and may leave plain brackets, but not OR, a star or an unordered group; using an outer
  // reference further in is fine. Names differing only in case, such as w and W, count as the same
  // reference.
  struct Case {
    std::string query;
    std::string stage;
    std::string errors;
  } cases[] = {
      {".. [word]", "weed", first_power},
      {"[word] OR .. [word]", "weed", first_power},
      {"[word] [[.. [word]]]", "weed", first_power},
      {"[gap] [gap?] [word]", "weed", two_gaps},
      {"[word] [gap?] [[gap] [word]]", "passed", ""},
      {"[word] [gap] .. [gap] [word]", "passed", ""},
      {"[word] .. .. [word]", "weed",
       "Error: You cannot have two power blocks (i.e., \"..\") next to each other!\n"},
      {"[word] .. ..", "weed",
       "Error: You cannot have two power blocks (i.e., \"..\") next to each other.\n"},
      {"[word] ..", "weed", "Error: The power block cannot appear at the beginning or end.\n"},
      {"[word] [[word] ..] [word]", "weed",
       "Error: You cannot have a power block (i.e., \"..\") at the end!\n"},
      {"[word] .. BETWEEN 5 AND 2 [word]", "weed", restrictor},
      {"[word] .. < 0 [word]", "weed", restrictor},
      {"[word]*{3-1}", "weed",
       "Range in monad set must be monotonic (i.e., in 'A - B',\nB must be greater than or "
       "equal to A).\nThe offending mse was 3-1.\nAn error occurred in weeding the monad set "
       "related to a * (STAR) construct."},
      {"[word]*{0-2}", "passed", ""},
      {"[word AS w]*", "weed",
       "You may not have an object reference on an object block with a * operator.\n"},
      {"NOTEXIST [word]*", "weed",
       "You may not have a NOTEXIST on an object block with a * operator.\n"},
      {"[[word AS w]]* [NOTEXIST [word]]*", "passed", ""},
      {"[word] [word FIRST]", "weed",
       "The 'first' modifier must only be used for the first object block in a blocks.\n"},
      {"[UNORDEREDGROUP [word LAST]]", "weed",
       "The 'last' modifier must only be used for the last object block in a blocks.\n"},
      {"[word FIRST AND LAST]", "passed", ""},
      {"RANGE(3, 2) [word]", "weed", "The RANGE(3,2) cannot have start > end.\n"},
      {"[noun]", "symbol", "Object type name 'noun' does not exist.\n"},
      {"[word] [phrase [noun]]", "symbol", "Object type name 'noun' does not exist.\n"},
      {"[word colour = 1]", "symbol", "Feature colour does not exist on its enclosing object type.\n"},
      {"[word lemma = w.lemma] [word AS w]", "symbol",
       "The object reference has not been declared in the object reference usage 'w.lemma'.\n"},
      {"[[word AS w] OR [phrase]] [word lemma = w.lemma]", "symbol", crossing("w")},
      {"[[word AS w]]* [word lemma = w.lemma]", "symbol", crossing("w")},
      {"[UNORDEREDGROUP [word AS w] [word lemma = w.lemma]]", "symbol", crossing("w")},
      {"[[word AS w]] [word lemma = w.lemma]", "passed", ""},
      {"[phrase AS p [word pos = p.function]]", "passed", ""},
      {"[word AS w] [word AS W]", "symbol",
       "Object reference W has already been declared once.  An object reference must not be "
       "declared more than once.\n"},
      {"[word pos = \"x\"]", "type",
       "The feature pos is being compared with a string.  The feature is not a string.\n"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(parse(c.query)) << c.query;
    // Asking for "monads", which comes after type, makes "passed" mean that all three checking
    // steps accepted the query. The whole error text is compared next, so an additional message
    // fails the row too.
    EXPECT_EQ(c.stage, runTo("monads")) << c.query;
    EXPECT_EQ(c.errors, errors()) << c.query;
  }
}

TEST_F(QueryTree, PowerBlockAccessors) {
  // The query is only parsed, so no optional gaps have been put into the chain and the getRest()
  // calls below can count on its written order.
  ASSERT_TRUE(parse("[word] .. < 3 [word] [[word]] [word]"));
  BlockString2* first = statement()->getTopograph()->getBlocks()->getBlockString()->getAlternative();
  EXPECT_TRUE(first->nextIsPowerBlock());
  // "< 3" is stored as the inclusive limit 2.
  EXPECT_EQ(2, first->getPowerBlock()->getHigh());
  // The first getRest() lands on the power block, the second on the word after it. What follows
  // that word is a bracketed group, not a single block, hence the longer message.
  BlockString2* second = first->getRest()->getRest();
  EXPECT_FALSE(second->nextIsPowerBlock());
  EXPECT_EQ("BlockString2::getPowerBlock() should not be called if this is not a sequence\n"
            "with a power block at the beginning.",
            textThrownBy([&] { second->getPowerBlock(); }));
  // Here a single block does follow, but it is an object block, so getPowerBlock() gets further
  // and fails on the kind of block.
  BlockString2* third = second->getRest();
  EXPECT_EQ("BlockString2::getPowerBlock(): block should be a power block!",
            textThrownBy([&] { third->getPowerBlock(); }));
  // Nothing follows the last element, so even asking whether a power block is next throws.
  BlockString2* last = third->getRest();
  EXPECT_EQ("BlockString2::nextIsPowerBlock() should not be called if this is not a sequence!",
            textThrownBy([&] { last->nextIsPowerBlock(); }));
  EXPECT_EQ("BlockString2::getPowerBlock() should not be called if this is not a sequence!",
            textThrownBy([&] { last->getPowerBlock(); }));
}

// An object block tells the element of a sequence it stands in, and every
// element around that one, the reference it declares.
TEST_F(QueryTree, DeclaredReferencesOfSequences) {
  ASSERT_TRUE(parse("[clause AS c [phrase AS p [word AS w]] [[word AS x] OR [word AS y]]]"));
  // Going on to type would put an optional gap between the two elements inside the clause, and
  // getRest() below would then land on that gap.
  ASSERT_EQ("passed", runTo("symbol")) << errors();
  BlockString2* top = statement()->getTopograph()->getBlocks()->getBlockString()->getAlternative();
  EXPECT_EQ((std::set<std::string>{"c", "p", "w", "x", "y"}), top->getDeclaredReferences());
  ObjectBlock* clause = top->getFirst()->getBlockString0()->getBlock()->getObjectBlock();
  BlockString2* inside = clause->getInnerBlocks()->getBlockString()->getAlternative();
  // An element reports what is declared in it at any depth, but neither the enclosing c nor its
  // neighbour's x and y. Both branches of an OR count for the element holding them.
  EXPECT_EQ((std::set<std::string>{"p", "w"}), inside->getDeclaredReferences());
  EXPECT_EQ((std::set<std::string>{"x", "y"}), inside->getRest()->getDeclaredReferences());
}

}  // namespace

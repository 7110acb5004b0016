// What an OR answers, checked on small random databases and queries: an
// alternative that finds nothing changes no answer (at the top and inside a
// bracket), A OR B answers what A and B answer alone, together, and ".."
// finds at least what adjacency finds. Each database has one word w at each
// monad up to its last, and objects m on named sets that may reach past it;
// the IN set may reach past it too.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "fresh_engine.h"
#include "korpex_environment.h"
#include "mql_matched_object.h"
#include "mql_sheaf.h"

namespace {

using dbtest::FreshEngine;

class Generator {
 public:
  explicit Generator(unsigned seed) : m_random(seed) {}

  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
  bool chance(int percent) { return pick(1, 100) <= percent; }

  // A set of one or two ranges within 1 .. reach, as MQL writes it.
  std::string monadSet(int reach) {
    const int a = pick(1, reach);
    const int b = pick(a, reach);
    std::string text = "{ " + std::to_string(a) + (b > a ? "-" + std::to_string(b) : "");
    if (b + 2 <= reach && chance(50)) {
      const int c = pick(b + 2, reach);
      const int d = pick(c, reach);
      text += ", " + std::to_string(c) + (d > c ? "-" + std::to_string(d) : "");
    }
    return text + " }";
  }

  std::string database(int last, int reach) {
    std::string text =
        "CREATE OBJECT TYPE WITH SINGLE MONAD OBJECTS [m k : INTEGER; span : SET OF MONADS;] GO\n"
        "CREATE OBJECT TYPE WITH SINGLE MONAD OBJECTS [w n : INTEGER;] GO\n"
        "CREATE OBJECTS WITH OBJECT TYPE [w]\n";
    for (int monad = 1; monad <= last; ++monad) {
      text += "CREATE OBJECT FROM MONADS = { " + std::to_string(monad) + " } WITH ID_D = " +
              std::to_string(100 + monad) + " [n := " + std::to_string(pick(0, 2)) + ";]\n";
    }
    text += "GO\nCREATE OBJECTS WITH OBJECT TYPE [m]\n";
    const int count = pick(1, 4);
    for (int i = 1; i <= count; ++i) {
      text += "CREATE OBJECT FROM MONADS = { 1 } WITH ID_D = " + std::to_string(300 + i) +
              " [k := " + std::to_string(pick(0, 2)) + "; span := " + monadSet(reach) + ";]\n";
    }
    return text + "GO\n";
  }

  // One element; `afterGap` when a gap block stands right before it.
  std::string element(int depth, bool afterGap, bool& isGap) {
    isGap = false;
    const std::string k = std::to_string(pick(0, 2));
    switch (pick(0, afterGap ? 8 : 10)) {
      case 0:
        return "[w n = " + k + "]";
      case 1:
        return chance(50) ? "[w OVERLAP(UNIVERSE) n = " + k + "]" : "[w PART_OF(UNIVERSE)]";
      case 2:
        return "[m PART_OF(span, SUBSTRATE) k = " + k + "]";
      case 3:
        return chance(50) ? "[m STARTS_IN(span, SUBSTRATE)]"
                          : "[m OVERLAP(span, SUBSTRATE) k = " + k + "]";
      case 4:
        return chance(50) ? "NOTEXIST [w n = " + k + "]"
                          : "NOTEXIST [m PART_OF(span, SUBSTRATE) k = " + k + "]";
      case 5:
        return "[m PART_OF(span, SUBSTRATE) k = " + k + "]*{0-1}";
      case 6:
        return "[w n = " + k + "]*{" + (chance(50) ? "0" : "1") + "-2}";
      case 7:
      case 8:
        if (depth > 0) {
          return "[" + sequence(depth - 1) + (chance(50) ? " OR " + sequence(depth - 1) : "") +
                 "]";
        }
        return "[w]";
      default:
        isGap = true;
        return chance(50) ? "[gap?]" : "[gap]";
    }
  }

  // One to three elements, a power block perhaps between two of them.
  std::string sequence(int depth) {
    std::string text;
    bool lastGap = false;
    const int length = pick(1, 3);
    for (int i = 0; i < length; ++i) {
      bool afterGap = lastGap;
      if (i > 0) {
        if (chance(25)) {
          text += " ..";
          afterGap = false;
        }
        text += " ";
      }
      text += element(depth, afterGap, lastGap);
    }
    return text;
  }

  // A sequence that neither begins nor ends with a gap block, so that two
  // of them may stand side by side.
  std::string ungapped(int depth) {
    for (;;) {
      const std::string text = sequence(depth);
      if (text.rfind("[gap", 0) != 0 && text.size() >= 6 &&
          text.compare(text.size() - 5, 5, "gap?]") != 0 &&
          text.compare(text.size() - 5, 5, "[gap]") != 0) {
        return text;
      }
    }
  }

 private:
  std::mt19937 m_random;
};

// An answer as a user reads it: "failed", or its straws' object ids, one
// straw a line, in the order given.
struct Answer {
  bool failed = true;
  std::vector<std::string> straws;
};

Answer ask(FreshEngine& fresh, const std::string& in, const std::string& where) {
  const std::string query = "SELECT ALL OBJECTS IN " + in + " WHERE " + where + " GO";
  bool compiler = false;
  Answer answer;
  EXPECT_TRUE(fresh->executeString(query, compiler, false, false)) << query << fresh->getDBError();
  EXPECT_TRUE(compiler) << query << fresh->getCompilerError();
  std::unique_ptr<Sheaf> sheaf(fresh->takeOverSheaf());
  if (!sheaf || sheaf->isFail()) return answer;
  answer.failed = false;
  SheafConstIterator straws(sheaf.get());
  while (straws.hasNext()) {
    std::string text;
    StrawConstIterator objects(straws.next());
    while (objects.hasNext()) text += std::to_string(objects.next()->getID_D()) + " ";
    answer.straws.push_back(text);
  }
  return answer;
}

std::string show(const Answer& answer) {
  if (answer.failed) return "failed";
  std::string text = "{";
  for (const std::string& straw : answer.straws) text += " [" + straw + "]";
  return text + " }";
}

// The straws of both, as a set of straws read in any order.
Answer together(const Answer& a, const Answer& b) {
  Answer both;
  both.failed = a.failed && b.failed;
  both.straws = a.straws;
  both.straws.insert(both.straws.end(), b.straws.begin(), b.straws.end());
  return both;
}

::testing::AssertionResult sameStraws(Answer a, Answer b) {
  std::sort(a.straws.begin(), a.straws.end());
  std::sort(b.straws.begin(), b.straws.end());
  if (a.failed == b.failed && a.straws == b.straws) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << show(a) << " vs " << show(b);
}

::testing::AssertionResult someOf(const Answer& part, const Answer& whole) {
  const std::set<std::string> all(whole.straws.begin(), whole.straws.end());
  for (const std::string& straw : part.straws) {
    if (all.count(straw) == 0) {
      return ::testing::AssertionFailure() << "[" << straw << "] of " << show(part)
                                           << " missing from " << show(whole);
    }
  }
  if (!part.failed && whole.failed) return ::testing::AssertionFailure() << "found vs failed";
  return ::testing::AssertionSuccess();
}

TEST(AlternativesProperty, AnOrAnswersWhatItsAlternativesAnswerAlone) {
  const std::string nothing = "[w n = 99]";
  for (unsigned seed = 1; seed <= 24; ++seed) {
    Generator random(seed);
    const int last = random.pick(3, 6);
    const int reach = last + random.pick(2, 6);
    FreshEngine fresh;
    const std::string database = random.database(last, reach);
    ASSERT_TRUE(fresh.run(database, false)) << database << fresh->getDBError();
    ASSERT_TRUE(fresh.compiler) << fresh->getCompilerError();
    for (int round = 0; round < 6; ++round) {
      const std::string in = random.monadSet(reach);
      const std::string a = random.sequence(1);
      const std::string b = random.sequence(1);
      SCOPED_TRACE("seed " + std::to_string(seed) + ", IN " + in + "\n" + database);
      const Answer alone = ask(fresh, in, a);
      EXPECT_TRUE(sameStraws(ask(fresh, in, a + " OR " + nothing), alone)) << a;
      EXPECT_TRUE(sameStraws(ask(fresh, in, nothing + " OR " + a), alone)) << a;
      EXPECT_TRUE(sameStraws(ask(fresh, in, a + " OR " + b), together(alone, ask(fresh, in, b))))
          << a << " OR " << b;
      // Inside a bracket, and after something.
      const std::string x = random.ungapped(0);
      const std::string y = random.ungapped(1);
      EXPECT_TRUE(sameStraws(ask(fresh, in, x + " [" + y + " OR " + nothing + "]"),
                             ask(fresh, in, x + " [" + y + "]")))
          << x << " [" << y << "]";
      EXPECT_TRUE(someOf(ask(fresh, in, x + " " + y), ask(fresh, in, x + " .. " + y)))
          << x << " .. " << y;
    }
  }
}

}  // namespace

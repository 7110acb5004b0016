// Random sequences of set operations on monads 0..200, applied alike to
// SetOfMonads, FastSetOfMonads and a plain std::set<int>: all three must agree
// after every step, and both range sets must keep their invariants.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "fast_monads.h"
#include "monad_test_util.h"
#include "monads.h"

namespace {

// Sorted and without duplicates, which modelText relies on to find runs and the probes for
// lower_bound and neighbour distances.
typedef std::set<int> Model;

// The model in the toString form: runs of consecutive monads.
std::string modelText(const Model& model) {
  std::string text = " { ";
  bool bFirst = true;
  for (auto it = model.begin(); it != model.end();) {
    const int first = *it;
    int last = first;
    // For 1, 2, 3, 5 the loop below takes last from 1 to 3 and leaves the iterator on 5, so the
    // text is 1-3, 5.
    ++it;
    while (it != model.end() && *it == last + 1) last = *it++;
    if (!bFirst) text += ", ";
    bFirst = false;
    text += std::to_string(first);
    if (last != first) text += "-" + std::to_string(last);
  }
  // An empty model gives two blanks between the braces, just as toString does for an empty set.
  return text + " } ";
}

// The same monads held both ways, so that a step can apply one operand to the model and to the
// sets under test.
struct RandomOperand {
  Model model;
  SetOfMonads som;
};

RandomOperand randomOperand(std::mt19937& rng) {
  RandomOperand operand;
  // Zero is possible, so unions, differences and intersections can also meet an empty operand.
  const int ranges = std::uniform_int_distribution<int>(0, 5)(rng);
  for (int i = 0; i < ranges; ++i) {
    const int first = std::uniform_int_distribution<int>(0, 200)(rng);
    const int last = std::min(200, first + std::uniform_int_distribution<int>(0, 25)(rng));
    for (int m = first; m <= last; ++m) operand.model.insert(m);
    operand.som.add(first, last);
  }
  return operand;
}

// Each step draws one operation, applies it to all three and compares text, invariants and
// cardinality; then it asks questions, many of them answered from the model by brute force. The
// sets carry on from step to step, so a bad state left by one operation can surface in a later
// one.
TEST(MonadSetProperty, RandomOperationsAgreeWithReferenceModel) {
  std::mt19937 rng(1214);
  std::uniform_int_distribution<int> monad(0, 200);
  std::uniform_int_distribution<int> opKind(0, 5);
  for (int sequence = 0; sequence < 300; ++sequence) {
    Model model;
    SetOfMonads som;
    FastSetOfMonads fast;
    for (int step = 0; step < 40; ++step) {
      std::string what;
      switch (opKind(rng)) {
        case 0:
        case 1: {  // add a range (or a single monad)
          const int first = monad(rng);
          const int last = std::min(200, first + std::uniform_int_distribution<int>(0, 20)(rng));
          for (int m = first; m <= last; ++m) model.insert(m);
          // A single monad goes through the one-argument add, so both overloads are driven.
          if (first == last) {
            som.add(first);
            fast.add(first);
          } else {
            som.add(first, last);
            fast.add(first, last);
          }
          what = "add " + std::to_string(first) + ".." + std::to_string(last);
          break;
        }
        case 2: {  // remove a range
          const int first = monad(rng);
          const int last = std::min(200, first + std::uniform_int_distribution<int>(0, 30)(rng));
          for (int m = first; m <= last; ++m) model.erase(m);
          som.removeMSE(first, last);
          fast.removeMSE(MonadSetElement(first, last));
          what = "remove " + std::to_string(first) + ".." + std::to_string(last);
          break;
        }
        case 3: {  // union
          const RandomOperand other = randomOperand(rng);
          model.insert(other.model.begin(), other.model.end());
          som.unionWith(other.som);
          // A set that is handed over and one that is only read.
          FastSetOfMonads otherFast(other.som);
          if (step % 2 == 0) {
            fast.unionWith(std::move(otherFast));
          } else {
            fast.unionWith(otherFast);
          }
          what = "union" + other.som.toString();
          break;
        }
        case 4: {  // difference
          const RandomOperand other = randomOperand(rng);
          for (int m : other.model) model.erase(m);
          som.difference(other.som);
          fast.difference(FastSetOfMonads(other.som));
          what = "difference" + other.som.toString();
          break;
        }
        default: {  // intersection
          const RandomOperand other = randomOperand(rng);
          // Gathered in a second set, because erasing the current monad inside the loop would
          // invalidate its iterator.
          Model both;
          for (int m : model) {
            if (other.model.count(m)) both.insert(m);
          }
          model.swap(both);
          som = SetOfMonads::intersect(som, other.som);
          fast = FastSetOfMonads::intersect(fast, FastSetOfMonads(other.som));
          what = "intersect" + other.som.toString();
          break;
        }
      }
      SCOPED_TRACE("sequence " + std::to_string(sequence) + ", step " + std::to_string(step) + ": " + what);
      // modelText prints maximal runs, so equal text also proves that touching ranges were joined:
      // 1-2, 3 would fail against 1-3.
      const std::string expected = modelText(model);
      ASSERT_EQ(som.toString(), expected);
      ASSERT_EQ(fast.toString(), expected);
      ASSERT_TRUE(invariantsHold(som));
      ASSERT_TRUE(invariantsHold(fast));
      ASSERT_EQ(som.getCardinality(), static_cast<std::int64_t>(model.size()));
      ASSERT_EQ(fast.getCardinality(), static_cast<std::int64_t>(model.size()));
      ASSERT_EQ(SetOfMonads(fast), som);

      // Probes against the model.
      const int probe = monad(rng);
      ASSERT_EQ(som.isMemberOf(probe), model.count(probe) == 1) << probe;
      ASSERT_EQ(fast.isMemberOf(probe), model.count(probe) == 1) << probe;
      const int probeLast = std::min(200, probe + 5);
      bool bShared = false;
      for (int m = probe; m <= probeLast; ++m) bShared = bShared || model.count(m) == 1;
      ASSERT_EQ(som.overlap(probe, probeLast), bShared);
      ASSERT_EQ(fast.overlap(probe, probeLast), bShared);
      monad_m somGap = -1, fastGap = -1;
      const bool bSomGap = som.gapExists(probe, somGap);
      ASSERT_EQ(bSomGap, fast.gapExists(probe, fastGap));
      // The two gap ends are compared only when a gap was found; what a call leaves in its
      // argument otherwise is not tested.
      if (bSomGap) {
        ASSERT_EQ(somGap, fastGap);
      }
      // A gap is the distance s.first - r.last between consecutive ranges.
      const int width = std::uniform_int_distribution<int>(0, 12)(rng);
      bool bLargeGap = false;
      // The first condition stops an empty model before std::next could step past its end.
      for (auto it = model.begin(); it != model.end() && std::next(it) != model.end(); ++it) {
        const int distance = *std::next(it) - *it;
        // A distance of 1 is no gap, even for width 0, and the limit itself does not count: from 3
        // to 10 is 7, large for 6 but not for 7.
        bLargeGap = bLargeGap || (distance > 1 && distance > width);
      }
      ASSERT_EQ(som.hasLargeGap(width), bLargeGap) << width;
      ASSERT_EQ(fast.hasLargeGap(width), bLargeGap) << width;
      // The model has no gap filling, so the two classes are checked against each other.
      ASSERT_EQ(fast.fillGaps(width).toString(), som.fillGaps(width).toString()) << width;
      // lower_bound gives the first monad at or above the probe; with the probe past the last
      // monad both sides are empty.
      ASSERT_EQ(fast.getMonadsFrom(probe).toString(), modelText(Model(model.lower_bound(probe), model.end())))
          << probe;

      // A fresh operand leaves the sequence untouched. If it is empty, bSubset stays true, and
      // isPartOf must agree.
      const RandomOperand other = randomOperand(rng);
      bool bSubset = true;
      for (int m : other.model) bSubset = bSubset && model.count(m) == 1;
      ASSERT_EQ(other.som.isPartOf(som), bSubset) << other.som.toString();
      ASSERT_EQ(other.som.isPartOf(fast), bSubset) << other.som.toString();
      ASSERT_EQ(som.overlap(other.som), fast.overlap(other.som));
    }
  }
}

// Sets of up to 60 ranges, short and long, over monads 0..1000, so that a
// range of one set may lie between, touch or span ranges of the other.
SetOfMonads randomManyRanges(std::mt19937& rng) {
  SetOfMonads som;
  const int ranges = std::uniform_int_distribution<int>(0, 60)(rng);
  std::uniform_int_distribution<int> length(0, 3);
  for (int i = 0; i < ranges; ++i) {
    const int first = std::uniform_int_distribution<int>(0, 1000)(rng);
    // On average one range in four may reach up to 80 monads past its start, the others up to 4.
    const int reach = length(rng) == 0 ? 80 : 4;
    som.add(first, std::min(1000, first + std::uniform_int_distribution<int>(0, reach)(rng)));
  }
  return som;
}

// The union is worked out a second way, range by range through addMSE, and from both sides, since
// its result must not depend on which set is extended.
TEST(MonadSetProperty, UnionEqualsAddingTheRangesOneByOne) {
  std::mt19937 rng(1031);
  for (int round = 0; round < 2000; ++round) {
    const SetOfMonads a = randomManyRanges(rng);
    const SetOfMonads b = randomManyRanges(rng);
    SetOfMonads expected = a;
    for (SOMConstIterator it = b.constIterator(); it.hasNext();) expected.addMSE(it.next());
    SetOfMonads ab = a;
    ab.unionWith(b);
    SetOfMonads ba = b;
    ba.unionWith(a);
    SCOPED_TRACE("round " + std::to_string(round) + ":" + a.toString() + "with" + b.toString());
    ASSERT_EQ(ab.toString(), expected.toString());
    ASSERT_EQ(ba.toString(), expected.toString());
    ASSERT_TRUE(invariantsHold(ab));
    ASSERT_TRUE(invariantsHold(ba));
    // Both go on growing at their end as a set built so would.
    expected.add(1002);
    ab.add(1002);
    ba.add(1002);
    ASSERT_EQ(ab, expected);
    ASSERT_EQ(ba, expected);
  }
}

}  // namespace

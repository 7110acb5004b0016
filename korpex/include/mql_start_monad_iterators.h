// Start-monad iterators: they hand the matcher, in ascending order, the
// monads at which an element of a block string may begin.
//
//   - MonadSetStartMonadIterator: every monad of a set (or of the gaps
//     between its ranges) from a lowest monad on; used for gap blocks and
//     NOTEXIST object blocks.
//   - InstStartMonadIterator: the distinct first monads of the objects of
//     an object block's store that lie within a retrieval range.
//   - GapStartMonadIterator: the first monad of each gap of a set.
//   - UnionStartMonadIterator: every monad one of several iterators yields;
//     used where alternatives, or an element and what follows it, may each
//     begin.
//
// getMonadSet returns the start-monad set given to the constructor, not the
// monads actually produced (OR alternatives merge what their iterators
// produce instead: an object block's set may leave out where its objects
// begin).
// The caller allocates an iterator per search and deletes it.
#ifndef MQL_START_MONAD_ITERATORS_H
#define MQL_START_MONAD_ITERATORS_H

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "inst_skiplist.h"
#include "monads.h"

class SetOfMonadsWithInst;

class StartMonadIterator {
 public:
  explicit StartMonadIterator(const SetOfMonads& start_monads) : m_start_monads(start_monads) {}
  explicit StartMonadIterator(SetOfMonads&& start_monads)
      : m_start_monads(std::move(start_monads)) {}
  StartMonadIterator(const StartMonadIterator&) = delete;
  StartMonadIterator& operator=(const StartMonadIterator&) = delete;
  virtual ~StartMonadIterator() {}

  virtual bool hasNext() const { return false; }
  // The next start monad; the iterator moves on.
  virtual monad_m next() { return 0; }
  virtual SetOfMonads getMonadSet() const { return m_start_monads; }
  // One range from the first to the last monad of the start-monad set; empty
  // when the set is.
  virtual SetOfMonads getMonadSetHull() const;
  virtual std::string getClassName() const { return "StartMonadIteratorBase"; }

 protected:
  SetOfMonads m_start_monads;
};

class MonadSetStartMonadIterator : public StartMonadIterator {
 public:
  // Yields, from `lowest` upwards, every monad of `monads`, or with `gaps`
  // every monad lying strictly between two neighbouring ranges of it.
  MonadSetStartMonadIterator(const SetOfMonads& monads, monad_m lowest, bool gaps);

  bool hasNext() const override { return m_it.hasNext(); }
  monad_m next() override { return m_it.next(); }
  std::string getClassName() const override { return "MonadSetStartMonadIterator"; }

 private:
  SOMConstMonadIterator m_it;
};

class InstStartMonadIterator : public StartMonadIterator {
 public:
  // Sets the store's range to B, then yields the distinct first monads of
  // the store's objects lying within B, from `lowest` upwards. A is the
  // start-monad set that getMonadSet reports.
  InstStartMonadIterator(SetOfMonadsWithInst* pStore, SetOfMonads B, SetOfMonads A,
                         monad_m lowest);
  // Deletes the store when its Inst is not frozen (a store made for this
  // iterator alone); frozen stores stay with their object block.
  ~InstStartMonadIterator() override;

  bool hasNext() const override { return m_position.hasNext(); }
  monad_m next() override;
  std::string getClassName() const override { return "InstStartMonadIterator"; }

 private:
  SetOfMonadsWithInst* m_pStore;
  InstIterator m_position;
};

class GapStartMonadIterator : public StartMonadIterator {
 public:
  // Yields, from `lowest` upwards, the first monad of each gap of `monads`
  // (the monads strictly between two neighbouring ranges) whose range after
  // it begins at or before `before`. Reads `monads` in place as it goes: the
  // set must outlive the iterator.
  GapStartMonadIterator(const SetOfMonads& monads, monad_m lowest, monad_m before);

  bool hasNext() const override { return m_bHas; }
  monad_m next() override;
  // The monads it yields from the start, as a set.
  SetOfMonads getMonadSet() const override;
  std::string getClassName() const override { return "GapStartMonadIterator"; }

 private:
  void advance();

  const SetOfMonads* m_pMonads;
  SOMConstIterator m_it;
  monad_m m_lowest;
  monad_m m_before;
  monad_m m_previousLast = 0;
  bool m_bPrevious = false;
  bool m_bHas = false;
  monad_m m_current = 0;
};

class UnionStartMonadIterator : public StartMonadIterator {
 public:
  UnionStartMonadIterator() : StartMonadIterator(SetOfMonads()) {}

  // Takes the iterator over; of its monads only those above `past` are
  // yielded.
  void add(std::unique_ptr<StartMonadIterator> pPart, monad_m past = 0);

  bool hasNext() const override;
  // The least monad a part yields next; every part standing on it moves on.
  monad_m next() override;
  // Whether the part added `index`-th (from 0) yielded the monad next()
  // returned last.
  bool yielded(std::size_t index) const { return m_parts[index].bGave; }
  std::string getClassName() const override { return "UnionStartMonadIterator"; }

 private:
  struct Part {
    std::unique_ptr<StartMonadIterator> pIterator;
    monad_m past;
    bool bHas;
    monad_m current;
    bool bGave;
  };
  static void advance(Part& part);

  std::vector<Part> m_parts;
};

#endif  // MQL_START_MONAD_ITERATORS_H

#include "inst.h"

#include <algorithm>

#include "fast_monads.h"
#include "infos.h"
#include "inst_object.h"
#include "korpex_exception.h"

Inst::Inst(const std::vector<std::string>& featureNames)
    : m_featureNames(featureNames),
      m_cached(false),
      m_minMonad(MAX_MONAD),
      m_maxMonad(0),
      m_frozen(false) {}

// The skip list's destructor runs every object's destructor and frees the
// arena; the names go afterwards.
Inst::~Inst() {}

void Inst::add(InstObject* object, int32_t first, int32_t last) {
  if (m_frozen) KORPEX_THROW(KorpexException, "Don't add anything after Inst is frozen!");
  if (first < m_minMonad) m_minMonad = first;
  if (last > m_maxMonad) m_maxMonad = last;
  m_skipList.insert(first, object);
  InstSkipListNode* const tail = m_skipList.getLast();
  if (!m_startsValid) return;
  if (tail->m_object != object) {
    m_startsValid = false;
    m_starts.clear();
  } else if (m_starts.empty() || m_starts.back().first != object->getFirst()) {
    m_starts.push_back(Start{object->getFirst(), tail});
  }
}

void Inst::freeze() {
  if (m_frozen) return;
  m_frozen = true;
  m_endIterator = InstIterator(&m_skipList, m_skipList.getEnd());
  m_cursor = 0;
  if (m_startsValid) return;
  InstSkipListNode* const end = m_skipList.getEnd();
  for (InstSkipListNode* n = m_skipList.getHeader()->next(0); n != end; n = n->next(0)) {
    const int32_t first = n->m_object->getFirst();
    if (m_starts.empty() || m_starts.back().first != first) m_starts.push_back(Start{first, n});
  }
  m_startsValid = true;
}

void Inst::setFrozen(bool frozen) {
  if (frozen) {
    freeze();
  } else {
    m_frozen = false;
  }
}

InstSkipListNode* Inst::lowerBound(int32_t monad) const {
  if (!m_frozen) return m_skipList.lowerBound(monad);
  // Every start below lo lies below the monad; the one at hi (or the end)
  // does not.
  const size_t n = m_starts.size();
  const size_t c = std::min(m_cursor, n);
  size_t lo = 0;
  size_t hi = 0;
  if (c > 0 && m_starts[c - 1].first >= monad) {
    hi = c - 1;
  } else {
    lo = c;
    hi = c;
    for (size_t step = 1; hi < n && m_starts[hi].first < monad; step <<= 1) {
      lo = hi + 1;
      hi = c + step;
    }
    if (hi > n) hi = n;
  }
  const auto it = std::lower_bound(m_starts.begin() + lo, m_starts.begin() + hi, monad,
                                   [](const Start& s, int32_t m) { return s.first < m; });
  m_cursor = static_cast<size_t>(it - m_starts.begin());
  return m_cursor < n ? m_starts[m_cursor].node : m_skipList.getEnd();
}

InstIterator Inst::end() const {
  if (m_frozen) return m_endIterator;
  return InstIterator(&m_skipList, m_skipList.getEnd());
}

void Inst::getMonads(FastSetOfMonads& out) const {
  out.clear();
  if (m_minMonad != MAX_MONAD || m_maxMonad != 0) out.add(m_minMonad, m_maxMonad);
}

void Inst::getAllObjectsMonads(FastSetOfMonads& out) const {
  out.clear();
  InstIterator it(&m_skipList);
  while (it.hasNext()) {
    const InstObject* o = it.next();
    out.add(o->getFirst(), o->getLast());
  }
}

void Inst::findObjectsStartingAt(int32_t monad, InstIterator& out) const {
  out = InstIterator(&m_skipList, lowerBound(monad));
  if (out.currentFirstMonad() != monad) out = end();
}

InstObject* Inst::findObject(int32_t first, int32_t id_d) const {
  if (!m_frozen) return m_skipList.getObject(first, id_d);
  InstSkipListNode* const end = m_skipList.getEnd();
  for (InstSkipListNode* n = lowerBound(first); n != end && n->m_object->getFirst() == first;
       n = n->next(0)) {
    if (n->m_object->getID_D() == id_d) return n->m_object;
  }
  return nullptr;
}

namespace {

std::vector<std::string> namesOf(const std::list<std::string>& names) {
  return std::vector<std::string>(names.begin(), names.end());
}

std::vector<std::string> namesOf(const std::list<FeatureInfo>& features) {
  std::vector<std::string> names;
  names.reserve(features.size());
  for (const FeatureInfo& f : features) names.push_back(f.getHumanReadableFeatureName());
  return names;
}

}  // namespace

SetOfMonadsWithInst::SetOfMonadsWithInst(const std::vector<std::string>& featureNames)
    : m_rangeFirst(MAX_MONAD), m_rangeLast(0), m_inst(new Inst(featureNames)), m_ownsInst(true) {}

SetOfMonadsWithInst::SetOfMonadsWithInst(const std::list<std::string>& featureNames)
    : SetOfMonadsWithInst(namesOf(featureNames)) {}

SetOfMonadsWithInst::SetOfMonadsWithInst(const std::list<FeatureInfo>& features)
    : SetOfMonadsWithInst(namesOf(features)) {}

SetOfMonadsWithInst::SetOfMonadsWithInst(const SetOfMonadsWithInst& other)
    : SetOfMonads(),
      m_rangeFirst(MAX_MONAD),
      m_rangeLast(0),
      m_inst(other.m_inst),
      m_ownsInst(false) {}

SetOfMonadsWithInst::~SetOfMonadsWithInst() {
  if (m_ownsInst) delete m_inst;
}

void SetOfMonadsWithInst::firstObjectInRange(InstIterator& out) const {
  out = InstIterator(&m_inst->getSkipList(), m_inst->lowerBound(m_rangeFirst));
  while (out.hasNext()) {
    if (out.current()->getLast() <= m_rangeLast) break;
    out.next();
    if (out.hasNext() && out.currentFirstMonad() > m_rangeLast) out = m_inst->end();
  }
}

void SetOfMonadsWithInst::skipPastRangeEnd(InstIterator& it) const {
  if (!it.hasNext()) return;
  if (it.nextFirstMonad() > m_rangeLast) it = m_inst->end();
}

/*
 * Collects objects in a skip list ordered by first monad, and tracks the lowest and highest monad
 * they cover. Filling comes first, then freeze(), after which add() throws and lookups go through
 * lowerBound(). SetOfMonadsWithInst ties such a collection to a range of monads and moves
 * iterators to the objects that fit it.
 */
#include "inst.h"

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
Inst::~Inst() { query_memory::release(m_countedBytes); }

void Inst::refuseFrozen() {
  KORPEX_THROW(KorpexException, "Don't add anything after Inst is frozen!");
}

// The frozen test comes before any change, so a refused object isn't taken over. An accepted one
// belongs to the skip list, which destroys it later.
void Inst::add(InstObject* object, int32_t first, int32_t last) {
  if (m_frozen) refuseFrozen();
  if (first < m_minMonad) m_minMonad = first;
  if (last > m_maxMonad) m_maxMonad = last;
  m_skipList.insert(first, object);
}

void Inst::freeze() {
  m_frozen = true;
  m_endIterator = InstIterator(&m_skipList, m_skipList.getEnd());
  m_finger = m_skipList.getHeader();
}

void Inst::setFrozen(bool frozen) {
  if (frozen) {
    // Freezing again would drop the lookup finger for nothing.
    if (!m_frozen) freeze();
  } else {
    m_frozen = false;
  }
}

// Gives one range from the lowest to the highest monad, or nothing while the bounds still have
// their starting values. Objects at 1-3 and 7-9 give 1-9 here, but two ranges from
// getAllObjectsMonads().
void Inst::getMonads(FastSetOfMonads& out) const {
  out.clear();
  if (m_minMonad != MAX_MONAD || m_maxMonad != 0) out.add(m_minMonad, m_maxMonad);
}

void Inst::getAllObjectsMonads(FastSetOfMonads& out) const {
  out.clear();
  InstIterator it(&m_skipList);
  while (it.hasNext()) {
    const InstObject* o = it.next();
    // An object with gaps of its own counts as one unbroken range.
    out.add(o->getFirst(), o->getLast());
  }
}

InstObject* Inst::findObject(int32_t first, int32_t id_d) const {
  if (!m_frozen) return m_skipList.getObject(first, id_d);
  InstSkipListNode* const end = m_skipList.getEnd();
  // Several objects may share a first monad, so the walk goes on through all of them until the
  // id_d matches.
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

// The copy shares the Inst without owning it, so the original must outlive it. It starts with no
// monads and an empty range.
SetOfMonadsWithInst::SetOfMonadsWithInst(const SetOfMonadsWithInst& other)
    : SetOfMonads(),
      m_rangeFirst(MAX_MONAD),
      m_rangeLast(0),
      m_inst(other.m_inst),
      m_ownsInst(false) {}

SetOfMonadsWithInst::~SetOfMonadsWithInst() {
  if (m_ownsInst) delete m_inst;
}

// Finds the first object lying wholly inside the range. For the range 5-10, an object at 5-12 is
// passed over and one at 6-8 is taken; once a start lies beyond 10, the iterator jumps to the end.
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
  // nextFirstMonad() moves the iterator itself to the next higher first monad. At the end it
  // returns 0, which leaves the iterator there.
  if (it.nextFirstMonad() > m_rangeLast) it = m_inst->end();
}

/*
 * Stores an object's monads either as one first-last pair or, when kSetForm is set, as an owned
 * SetOfMonads, with the feature count packed into the same flag word. Accessors test that flag
 * before they choose between m_last and m_som.
 */
#include "inst_object.h"

#include "korpex_exception.h"
#include "monads.h"
#include "ovex_value.h"

// Takes over som, which must not be null: its first monad is read at once and releaseOwned()
// deletes it.
InstObject::InstObject(int32_t id_d, SetOfMonads* som, OvexValue* values,
                       int count, bool valuesOwned)
    : m_id_d(id_d),
      m_first(som->first()),
      m_values(values),
      m_flags((static_cast<uint32_t>(count) & kCountMask) | kSetForm |
              (valuesOwned ? kValuesOwned : 0u)) {
  m_som = som;
}

// Leaves the pointers as they were, so it must run only once for an object.
void InstObject::releaseOwned() {
  const int count = getNoOfFeatures();
  if (m_values != nullptr) {
    if (m_flags & kValuesOwned) {
      delete[] m_values;
    } else {
      // The array lives in an arena: only the values' own payloads
      // (strings, lists, sets) go back to the heap.
      for (int i = 0; i < count; ++i) m_values[i].~OvexValue();
    }
  }
  if (m_flags & kSetForm) delete m_som;
}

int32_t InstObject::getLast() const {
  return (m_flags & kSetForm) ? m_som->last() : m_last;
}

// Null means the object is a single pair, not that it has no monads.
const SetOfMonads* InstObject::getSOM() const {
  return (m_flags & kSetForm) ? m_som : nullptr;
}

OvexValue& InstObject::getFeature(int index) const {
  if (m_values == nullptr) KORPEX_THROW(KorpexException, "feature_val_arr is 0");
  return m_values[index];
}

void InstObject::setFeatureString(int index, const std::string& text) {
  if (m_values == nullptr) KORPEX_THROW(KorpexException, "feature_val_arr is 0");
  m_values[index].setString(text);
}

void InstObject::addMSE(int32_t first, int32_t last) {
  if (!(m_flags & kSetForm)) {
    SetOfMonads* som = new SetOfMonads();
    som->add(m_first, m_last);
    m_som = som;
    m_flags = (m_flags & kCountMask) | kSetForm;
  }
  m_som->add(first, last);
  // The first monad is cached even in set form and must follow the set; the last is read from the
  // set itself.
  if (first < m_first) m_first = first;
}

bool InstObject::isSingleRange() const {
  if (!(m_flags & kSetForm)) return true;
  SOMConstIterator it(m_som);
  // An empty set doesn't count as a single range.
  if (!it.hasNext()) return false;
  it.next();
  return !it.hasNext();
}

void InstObject::getMonads(SetOfMonads& out) const {
  if (m_flags & kSetForm) {
    out = *m_som;
  } else {
    out.add(m_first, m_last);
  }
}

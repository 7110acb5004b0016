// One object held by an Inst: its id_d, its monads and the values of the
// features the query asked for.
//
// InstObject is a plain structure with no virtual operations so that the
// database readers can construct it in place in an Inst's arena; the Inst
// runs its destructor explicitly and never frees its memory one by one.
#ifndef INST_OBJECT_H
#define INST_OBJECT_H

#include <cstdint>
#include <string>

#include "ovex_value.h"

class SetOfMonads;

class InstObject {
 public:
  // Bits 0-15 of the flags hold the number of feature values.
  static const uint32_t kCountMask = 0xFFFFu;
  // The object covers first .. last.
  static const uint32_t kSingleRange = 0x10000u;
  // The object's monads are an owned SetOfMonads.
  static const uint32_t kSetForm = 0x20000u;
  // The value array came from new[] and is freed with the object.
  static const uint32_t kValuesOwned = 0x40000u;

  // Single-range form. The values (may be null) are not owned: their
  // destructors run with the object, their memory stays where it came from.
  InstObject(int32_t id_d, int32_t first, int32_t last, OvexValue* values,
             int count)
      : m_id_d(id_d),
        m_first(first),
        m_values(values),
        m_flags((static_cast<uint32_t>(count) & kCountMask) | kSingleRange) {
    m_last = last;
  }
  // Set form: takes over the set; the first monad is the set's first.
  InstObject(int32_t id_d, SetOfMonads* som, OvexValue* values, int count,
             bool valuesOwned);
  ~InstObject() {
    if (m_flags & (kValuesOwned | kSetForm)) {
      releaseOwned();
    } else if (m_values != nullptr) {
      // The array lives in an arena: only the values' own payloads
      // (strings, lists, sets) go back to the heap.
      const int count = getNoOfFeatures();
      for (int i = 0; i < count; ++i) m_values[i].~OvexValue();
    }
  }

  InstObject(const InstObject&) = delete;
  InstObject& operator=(const InstObject&) = delete;

  int32_t getID_D() const { return m_id_d; }
  int32_t getFirst() const { return m_first; }
  // In either form the object's last monad.
  int32_t getLast() const;
  int getNoOfFeatures() const { return static_cast<int>(m_flags & kCountMask); }
  uint32_t getFlags() const { return m_flags; }
  // The set of a set-form object, else null.
  const SetOfMonads* getSOM() const;

  // Throws KorpexException "feature_val_arr is 0" when there are no values.
  OvexValue& getFeature(int index) const;
  void setFeatureString(int index, const std::string& text);

  // Adds a range, turning a single-range object into set form first.
  // It does not move the object within an Inst.
  void addMSE(int32_t first, int32_t last);
  bool isSingleRange() const;
  // Set form: out becomes a copy of the set; single-range form: the range is
  // added to out.
  void getMonads(SetOfMonads& out) const;

 private:
  // The destructor's work for an owned value array or an owned set.
  void releaseOwned();

  int32_t m_id_d;
  int32_t m_first;
  union {
    int32_t m_last;
    SetOfMonads* m_som;
  };
  OvexValue* m_values;
  uint32_t m_flags;
};

#endif  // INST_OBJECT_H

// The value array of the row an Inst filler is reading.
//
// The array is carved from the Inst's arena with every value constructed (as
// the integer 0, which holds nothing on the heap), so that the row's reader
// may fill any subset before it fails. An array handed over to an
// InstObject belongs to that object; otherwise the values are destroyed when
// the next row starts (its memory is then reused) or when the filler leaves,
// by a return or an exception, so that no string, list or set of a dropped
// row is lost.
#ifndef INST_VALUES_H
#define INST_VALUES_H

#include <new>

#include "arena.h"
#include "inst.h"
#include "inst_object.h"
#include "ovex_value.h"

// Every piece carved from an Inst's arena is a multiple of 8 bytes, so that
// pieces laid back to back stay aligned for the objects built in them.
static_assert(sizeof(OvexValue) % 8 == 0 && alignof(OvexValue) <= 8,
              "value arrays must keep the arena's pieces 8-byte aligned");
static_assert(sizeof(InstObject) % 8 == 0 && alignof(InstObject) <= 8,
              "objects must keep the arena's pieces 8-byte aligned");

class InstValueArray {
 public:
  InstValueArray(Arena* arena, int count) : m_arena(arena), m_count(count), m_values(nullptr) {}
  ~InstValueArray() { destroy(); }

  InstValueArray(const InstValueArray&) = delete;
  InstValueArray& operator=(const InstValueArray&) = delete;

  // Fresh values for the next row; none when the count is 0.
  void prepare() {
    if (m_count <= 0) return;
    if (m_values == nullptr) {
      m_values = static_cast<OvexValue*>(m_arena->allocate(m_count * sizeof(OvexValue)));
    } else {
      destroy();
    }
    for (int i = 0; i < m_count; ++i) new (&m_values[i]) OvexValue();
    m_live = true;
  }
  OvexValue* get() const { return m_values; }
  // The values now belong to an InstObject; the next row gets a new array.
  void handOver() {
    m_values = nullptr;
    m_live = false;
  }

 private:
  void destroy() {
    if (!m_live) return;
    for (int i = 0; i < m_count; ++i) m_values[i].~OvexValue();
    m_live = false;
  }

  Arena* m_arena;
  int m_count;
  OvexValue* m_values;
  bool m_live = false;
};

// Adds an object that a filler built in the Inst's arena. A frozen Inst
// refuses it; the object is then destroyed here, with its values and set,
// since nobody else would run its destructor.
inline void addCarvedObject(Inst* inst, InstObject* object, int32_t first, int32_t last) {
  try {
    inst->add(object, first, last);
  } catch (...) {
    object->~InstObject();
    throw;
  }
}

#endif  // INST_VALUES_H

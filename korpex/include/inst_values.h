// The row an Inst filler is reading, carved in one piece.
//
// A row's skip-list node, its InstObject and its value array are carved
// together from the Inst's arena: one allocation per row instead of three,
// and the pieces the matcher reads together lie together. The node's level
// is drawn when the piece is carved (the store keeps it for the row's
// insert), so the levels given to the stored rows are the same as when each
// insert draws its own.
//
// The values are constructed (as the integer 0, which holds nothing on the
// heap) when the row starts, so that the row's reader may fill any subset
// before it fails. Once the row's object is added, the piece belongs to the
// Inst; a row that is dropped keeps its piece for the next row (its values
// are destroyed first), and the values of a dropped row are destroyed when
// the filler leaves, by a return or an exception, so that no string, list or
// set of a dropped row is lost.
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

class InstRow {
 public:
  InstRow(Inst* inst, int count) : m_inst(inst), m_count(count > 0 ? count : 0) {}
  ~InstRow() { destroyValues(); }

  InstRow(const InstRow&) = delete;
  InstRow& operator=(const InstRow&) = delete;

  // Fresh values for the next row, with room for its node and object.
  void prepare() {
    if (m_piece == nullptr) {
      m_capacity = m_inst->getSkipList().reserveLevel();
      m_nodeSize = InstSkipList::nodeSize(m_capacity);
      m_piece = static_cast<char*>(m_inst->getArena()->allocate(
          m_nodeSize + sizeof(InstObject) + m_count * sizeof(OvexValue)));
    } else {
      destroyValues();
    }
    OvexValue* v = values();
    for (int i = 0; i < m_count; ++i) new (&v[i]) OvexValue();
    m_live = true;
  }
  // The row's values; null when there are no features. prepare first.
  OvexValue* values() const {
    return m_count > 0 ? reinterpret_cast<OvexValue*>(m_piece + m_nodeSize + sizeof(InstObject))
                       : nullptr;
  }
  // Where the row's InstObject is constructed. prepare first.
  void* objectSlot() const { return m_piece + m_nodeSize; }

  // Adds the object constructed in objectSlot() (over values()); the next
  // row gets a new piece. The row counts toward the query's memory first. A
  // frozen Inst refuses it, as the query's bound may: the object is then
  // destroyed here, with its values and set, since nobody else would run its
  // destructor, and the exception passes on.
  void add(InstObject* object, int32_t first, int32_t last) {
    const std::size_t bytes = heldBytes(*object);
    InstSkipListNode* node = reinterpret_cast<InstSkipListNode*>(m_piece);
    node->m_object = object;
    m_piece = nullptr;
    m_live = false;
    try {
      m_inst->count(bytes);
      m_inst->addNode(node, m_capacity, first, last);
    } catch (...) {
      object->~InstObject();
      throw;
    }
  }

 private:
  // The row's piece and what its values and its set hold on the heap.
  std::size_t heldBytes(const InstObject& object) const {
    std::size_t bytes = m_nodeSize + sizeof(InstObject) + m_count * sizeof(OvexValue);
    const OvexValue* v = values();
    for (int i = 0; i < m_count; ++i) bytes += v[i].ownedBytes();
    if (const SetOfMonads* som = object.getSOM()) {
      bytes += query_memory::allocatedSize(sizeof(SetOfMonads)) + som->allocatedBytes();
    }
    return bytes;
  }

  void destroyValues() {
    if (!m_live) return;
    OvexValue* v = values();
    for (int i = 0; i < m_count; ++i) v[i].~OvexValue();
    m_live = false;
  }

  Inst* m_inst;
  int m_count;
  char* m_piece = nullptr;
  int m_capacity = 0;
  size_t m_nodeSize = 0;
  bool m_live = false;
};

#endif  // INST_VALUES_H

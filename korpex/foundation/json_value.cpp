/*
 * Builds, reads, prints and frees a tree of JSON values that can lie on the heap, in the chunks of
 * an arena, or in a mix of both. Constructors make heap values, while the functions that take a
 * JSONArena lay a value and its payload into one block there. The m_storage bits and an array's
 * zero capacity record who owns what, and clear() goes by them when it frees. A finished parse
 * hands its root to adoptArena, which makes a heap value that owns the chunks, so deleting that
 * one value frees the whole tree. Object members stay sorted by key without repeats, which both
 * lookup and insertion rely on.
 */
#include "json_value.h"

#include <cstring>
#include <new>
#include <sstream>
#include <utility>

#include "json_arena.h"
#include "string_func.h"

// The node takes over both pointers and destroys whatever has not been released from it by then.
JSONListNode::JSONListNode(JSONValue* value_, JSONListNode* next_)
    : value(value_), next(next_) {}

// Unlinks the rest of the chain node by node, so that a chain of a million
// elements does not become a million nested destructor calls.
JSONListNode::~JSONListNode() {
  // Each assignment empties rest->next before the old node is deleted, so the destructor of that
  // node finds no successor and ends at once.
  std::unique_ptr<JSONListNode> rest = std::move(next);
  while (rest) rest = std::move(rest->next);
}

JSONKeyValueNode::JSONKeyValueNode(std::string* key_, JSONValue* value_,
                                   JSONKeyValueNode* next_)
    : key(key_), value(value_), next(next_) {}

JSONKeyValueNode::~JSONKeyValueNode() {
  // Unlinked in a loop for the same reason as the list chain; keys and values still held by the
  // nodes go with them.
  std::unique_ptr<JSONKeyValueNode> rest = std::move(next);
  while (rest) rest = std::move(rest->next);
}

namespace {

// Adding 7 and clearing the low three bits gives the next multiple of 8: 13 becomes 20 and then
// 16, while 16 becomes 23 and then 16 again.
constexpr std::size_t roundUp8(std::size_t n) { return (n + 7) & ~static_cast<std::size_t>(7); }

// Header, bytes and closing NUL, rounded up so that whatever follows in an arena stays aligned.
std::size_t textBlockSize(std::size_t size) { return roundUp8(sizeof(JSONText) + size + 1); }

// Needs a size from one to two words. Eleven bytes in 8-byte words are copied as bytes 0 to 7 and
// 3 to 10, with 3 to 7 written twice with the same content.
template <typename Word>
void copyWords(char* to, const char* from, std::size_t size) {
  Word first;
  Word last;
  std::memcpy(&first, from, sizeof(Word));
  std::memcpy(&last, from + size - sizeof(Word), sizeof(Word));
  std::memcpy(to, &first, sizeof(Word));
  std::memcpy(to + size - sizeof(Word), &last, sizeof(Word));
}

// Most texts of a document are short: they are copied in two overlapping
// words rather than by a call, never reading beyond their bytes.
void copyText(char* to, const char* from, std::size_t size) {
  if (size > 16) {
    std::memcpy(to, from, size);
  } else if (size >= 8) {
    copyWords<std::uint64_t>(to, from, size);
  } else if (size >= 4) {
    copyWords<std::uint32_t>(to, from, size);
  } else if (size > 0) {
    // One to three bytes without a loop: size 1 writes index 0 three times, size 2 writes 0, 1, 1
    // and size 3 writes 0, 1, 2.
    to[0] = from[0];
    to[size >> 1] = from[size >> 1];
    to[size - 1] = from[size - 1];
  }
}

// The block must have textBlockSize(size) bytes. Its last word is zeroed before the text goes in,
// because the tail of the text can lie in that word and would be wiped otherwise. The onHeap mark
// is what freeText goes by later.
void fillText(JSONText* text, const char* bytes, std::size_t size, bool onHeap) {
  // Zero bytes up to the block's end, which JSONText::prefix reads.
  std::memset(reinterpret_cast<char*>(text) + textBlockSize(size) - 8, 0, 8);
  text->size = static_cast<std::uint32_t>(size);
  text->onHeap = onHeap ? 1 : 0;
  copyText(text->bytes(), bytes, size);
  text->bytes()[size] = '\0';
}

// Room for at least one more element in a list's or object's array; an
// array in an arena moves to the heap on its first change.
template <typename T>
void reserveOneMore(T*& items, std::uint32_t size, std::uint32_t& capacity) {
  // An arena array has capacity 0 whatever its size, so it fails this test and is moved on its
  // first change.
  if (size < capacity) return;
  // An empty array grows to 4 and a full one of 4 to 8; an arena array of 10 moves into room for
  // 20.
  const std::uint32_t grown = size < 4 ? 4 : size * 2;
  T* moved = static_cast<T*>(::operator new(sizeof(T) * grown));
  // The elements are plain pointers or pairs of them, so copying the bytes hands them over and
  // nothing has to be destroyed in the old array.
  if (size != 0) std::memcpy(static_cast<void*>(moved), static_cast<const void*>(items), sizeof(T) * size);
  // Only a nonzero capacity marks an array with a heap block of its own; one inside an arena block
  // must not be deleted.
  if (capacity != 0) ::operator delete(items);
  items = moved;
  capacity = grown;
}

}  // namespace

// Index of the first member whose key is not less than the given one, or m_size if there is none.
// With keys a, c, e and a search for d, the middle 1 (c) moves low to 2, the middle 2 (e) moves
// high to 2, and the result is 2, where d would be inserted.
std::size_t JSONValue::Object::lowerBound(const char* key, std::size_t size) const {
  std::size_t low = 0;
  std::size_t high = m_size;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (m_members[middle].key->compare(key, size) < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

const JSONValue::Member* JSONValue::Object::find(const char* key, std::size_t size) const {
  const std::size_t at = lowerBound(key, size);
  // The lower bound may be the end or a greater key, so both are ruled out. The pointer returned
  // leads into the member array and is good only until that array changes.
  if (at < m_size && m_members[at].key->compare(key, size) == 0) return &m_members[at];
  return nullptr;
}

JSONValue::JSONValue() : m_kind(kJSONNull), m_storage(0) { m_payload.integer = 0; }

JSONValue::JSONValue(bool value) : m_kind(kJSONBoolean), m_storage(0) {
  // The integer is cleared first because the boolean fills only part of the payload.
  m_payload.integer = 0;
  m_payload.boolean = value;
}

JSONValue::JSONValue(std::int64_t value) : m_kind(kJSONInteger), m_storage(0) {
  m_payload.integer = value;
}

// Takes over the string, copies its bytes into a text block and deletes it on return. Null gives
// an empty string.
JSONValue::JSONValue(std::string* value) : m_kind(kJSONString), m_storage(kOwnsPayload) {
  std::unique_ptr<std::string> owned(value);
  m_payload.pText = value != nullptr ? newHeapText(value->data(), value->size()) : newHeapText("", 0);
}

// Takes over the chain. Nodes without a value are not counted, so the array is allocated once at
// its exact size.
JSONValue::JSONValue(JSONListNode* chain) : m_kind(kJSONList), m_storage(kOwnsPayload) {
  m_payload.pList = new List();
  std::unique_ptr<JSONListNode> owned(chain);
  std::size_t count = 0;
  for (JSONListNode* node = chain; node != nullptr; node = node->next.get()) {
    if (node->value) ++count;
  }
  if (count == 0) return;
  List& list = *m_payload.pList;
  list.m_items = static_cast<JSONValue**>(::operator new(sizeof(JSONValue*) * count));
  list.m_capacity = static_cast<std::uint32_t>(count);
  list.m_size = static_cast<std::uint32_t>(count);
  // The chain runs from the last element back to the first.
  std::size_t at = count;
  // Filled from the back to restore the text's order: for 1, 2, 3 the chain is 3, 2, 1, and 3 goes
  // to index 2, 2 to index 1 and 1 to index 0. The emptied nodes are destroyed with the chain.
  for (JSONListNode* node = chain; node != nullptr; node = node->next.get()) {
    if (node->value) list.m_items[--at] = node->value.release();
  }
}

// Takes over the chain and inserts each member at its sorted place, so the chain may come in any
// key order. Of equal keys the one nearer the chain's start wins: b=1, a=2, b=3 gives a=2, b=1.
JSONValue::JSONValue(JSONKeyValueNode* chain) : m_kind(kJSONObject), m_storage(kOwnsPayload) {
  m_payload.pObject = new Object();
  std::unique_ptr<JSONKeyValueNode> owned(chain);
  for (JSONKeyValueNode* node = chain; node != nullptr; node = node->next.get()) {
    if (!node->key || !node->value) continue;
    // A key already present keeps its value; the node then destroys its own
    // with the chain.
    if (addKeyValue(*node->key, node->value.get())) node->value.release();
  }
}

// Makes the empty value of a kind: false, 0, an empty string or an empty container. Only strings
// and containers get kOwnsPayload, since only they have a heap block to free.
JSONValue::JSONValue(JSONValueKind kind) : m_kind(kind), m_storage(0) {
  m_payload.integer = 0;
  switch (kind) {
    case kJSONBoolean:
      m_payload.boolean = false;
      break;
    case kJSONString:
      m_storage = kOwnsPayload;
      m_payload.pText = newHeapText("", 0);
      break;
    case kJSONList:
      m_storage = kOwnsPayload;
      m_payload.pList = new List();
      break;
    case kJSONObject:
      m_storage = kOwnsPayload;
      m_payload.pObject = new Object();
      break;
    case kJSONNull:
    case kJSONInteger:
      break;
    default:
      m_kind = kJSONNull;  // only the six kinds exist
      break;
  }
}

// A deep copy that lies wholly on the heap, wherever the other value lies, so it may outlive the
// other's arena. The storage bits start at 0 rather than being copied, or the chunks would have
// two owners.
JSONValue::JSONValue(const JSONValue& other) : m_kind(other.m_kind), m_storage(0) {
  // This is all that null, booleans and integers need; for the other kinds the copied pointer is
  // replaced below.
  m_payload = other.m_payload;
  switch (m_kind) {
    case kJSONString:
      m_storage = kOwnsPayload;
      m_payload.pText = newHeapText(other.m_payload.pText->bytes(), other.m_payload.pText->size);
      break;
    case kJSONList: {
      m_storage = kOwnsPayload;
      m_payload.pList = new List();
      const List& from = *other.m_payload.pList;
      List& list = *m_payload.pList;
      if (from.m_size != 0) {
        list.m_items = static_cast<JSONValue**>(::operator new(sizeof(JSONValue*) * from.m_size));
        list.m_capacity = from.m_size;
        for (JSONValue* element : from) list.m_items[list.m_size++] = new JSONValue(*element);
      }
      break;
    }
    case kJSONObject: {
      m_storage = kOwnsPayload;
      m_payload.pObject = new Object();
      const Object& from = *other.m_payload.pObject;
      Object& object = *m_payload.pObject;
      if (from.m_size != 0) {
        object.m_members = static_cast<Member*>(::operator new(sizeof(Member) * from.m_size));
        object.m_capacity = from.m_size;
        // The source is sorted and free of repeats, so copying in order keeps it so without any
        // lookup.
        for (const Member& member : from) {
          object.m_members[object.m_size++] =
              Member{newHeapText(member.key->bytes(), member.key->size), new JSONValue(*member.value)};
        }
      }
      break;
    }
    default:
      break;
  }
}

JSONText* JSONValue::newText(JSONArena& arena, const char* bytes, std::size_t size) {
  JSONText* text = static_cast<JSONText*>(arena.allocate(textBlockSize(size)));
  fillText(text, bytes, size, false);
  return text;
}

JSONText* JSONValue::newHeapText(const char* bytes, std::size_t size) {
  JSONText* text = static_cast<JSONText*>(::operator new(textBlockSize(size)));
  fillText(text, bytes, size, true);
  return text;
}

// Arena texts and null are left alone, so one object can hold arena keys from a parse beside heap
// keys added later.
void JSONValue::freeText(JSONText* text) {
  if (text != nullptr && text->onHeap) ::operator delete(text);
}

// Only for null, booleans and integers: a string or container would be copied to the heap, and the
// next assignment would drop the kOwnsPayload bit that gets it freed.
JSONValue* JSONValue::newScalar(JSONArena& arena, const JSONValue& scalar) {
  JSONValue* value = ::new (arena.allocate(sizeof(JSONValue))) JSONValue(scalar);
  value->m_storage = kInArena;
  return value;
}

JSONValue* JSONValue::newString(JSONArena& arena, const char* bytes, std::size_t size) {
  // The value and its text in one block.
  char* block = static_cast<char*>(arena.allocate(sizeof(JSONValue) + textBlockSize(size)));
  // Starts as null and is changed by hand, because the string constructor would allocate a heap
  // text. Without kOwnsPayload, clear() leaves the text to the chunks.
  JSONValue* value = ::new (block) JSONValue();
  value->m_kind = kJSONString;
  value->m_storage = kInArena;
  value->m_payload.pText = reinterpret_cast<JSONText*>(block + sizeof(JSONValue));
  fillText(value->m_payload.pText, bytes, size, false);
  return value;
}

// The parts of a block follow each other directly, so each part's offset is a sum of these sizes.
static_assert(sizeof(JSONValue) % 8 == 0 && sizeof(JSONValue::List) % 8 == 0 &&
                  sizeof(JSONValue::Object) % 8 == 0 && sizeof(JSONValue::Member) % 8 == 0,
              "arena blocks stay 8-byte aligned");

// Value, list header and pointer array share one block. The pointers are copied, the elements stay
// where they are. The capacity stays 0, which keeps clear() from deleting the array and makes the
// first append move it.
JSONValue* JSONValue::newList(JSONArena& arena, JSONValue* const* items, std::size_t size) {
  char* block = static_cast<char*>(arena.allocate(sizeof(JSONValue) + sizeof(List) + sizeof(JSONValue*) * size));
  JSONValue* value = ::new (block) JSONValue();
  value->m_kind = kJSONList;
  value->m_storage = kInArena;
  List* list = ::new (block + sizeof(JSONValue)) List();
  value->m_payload.pList = list;
  if (size != 0) {
    list->m_items = reinterpret_cast<JSONValue**>(block + sizeof(JSONValue) + sizeof(List));
    std::memcpy(list->m_items, items, sizeof(JSONValue*) * size);
    list->m_size = static_cast<std::uint32_t>(size);
  }
  return value;
}

// Members must come sorted by key and without repeats, as nothing is checked here. Extra room lets
// a caller fill the array itself and set m_size afterwards, as newSortedObject does with size 0
// and room n.
JSONValue* JSONValue::newObject(JSONArena& arena, const Member* members, std::size_t size, std::size_t room) {
  if (room < size) room = size;
  char* block = static_cast<char*>(arena.allocate(sizeof(JSONValue) + sizeof(Object) + sizeof(Member) * room));
  JSONValue* value = ::new (block) JSONValue();
  value->m_kind = kJSONObject;
  value->m_storage = kInArena;
  Object* object = ::new (block + sizeof(JSONValue)) Object();
  value->m_payload.pObject = object;
  // Depends on room, not size, since a caller that passes no members still needs the array to
  // write to.
  if (room != 0) object->m_members = reinterpret_cast<Member*>(block + sizeof(JSONValue) + sizeof(Object));
  if (size != 0) {
    std::memcpy(static_cast<void*>(object->m_members), members, sizeof(Member) * size);
    object->m_size = static_cast<std::uint32_t>(size);
  }
  return value;
}

JSONValue* JSONValue::adoptArena(JSONValue* root, JSONArena& arena) {
  // The extra pointer behind the value holds the chunk list; other values have no such slot.
  void* block = ::operator new(sizeof(JSONValue) + sizeof(void*));
  JSONValue* value = ::new (block) JSONValue();
  // The payload stays where it is; only the storage of the value changes.
  value->m_kind = root->m_kind;
  value->m_payload = root->m_payload;
  // Drops kInArena, so the new root can be deleted like any heap value. A root that had only
  // kInArena ends with only kOwnsChunks.
  value->m_storage = static_cast<std::uint8_t>((root->m_storage & kOwnsPayload) | kOwnsChunks);
  root->m_kind = kJSONNull;  // an empty shell in the arena now
  // The arena is empty after this, so freeing its chunks at the end of the parse does not touch
  // the tree.
  value->chunksSlot() = arena.releaseChunks();
  return value;
}

// Valid only for a value made by adoptArena; behind any other value lies foreign memory.
void*& JSONValue::chunksSlot() {
  return *reinterpret_cast<void**>(reinterpret_cast<char*>(this) + sizeof(JSONValue));
}

// An arena value sits inside a chunk and cannot be deleted alone, but it is still cleared, since
// heap values may have been added below it.
void JSONValue::destroy(JSONValue* value) {
  if (value == nullptr) return;
  if (value->m_storage & kInArena) {
    value->clear();  // the memory goes with the arena's chunks
  } else {
    delete value;
  }
}

JSONValue::~JSONValue() { clear(); }

// Frees what this value owns and leaves it null, so that a second call, such as the destructor's,
// finds nothing to do.
void JSONValue::clear() {
  // The chunks hold values below this one: freed after them.
  void* chunks = (m_storage & kOwnsChunks) ? chunksSlot() : nullptr;
  const bool ownsPayload = (m_storage & kOwnsPayload) != 0;
  switch (m_kind) {
    case kJSONString:
      if (ownsPayload) freeText(m_payload.pText);
      break;
    case kJSONList: {
      List* list = m_payload.pList;
      // Arena elements hold nothing of their own but their children; only
      // containers need the walk.
      for (JSONValue* element : *list) {
        // A heap element is destroyed whatever its kind. The comparison needs the list and object
        // kinds to be numbered above all others.
        if (!(element->m_storage & kInArena) || element->m_kind >= kJSONList) destroy(element);
      }
      if (list->m_capacity != 0) ::operator delete(list->m_items);
      if (ownsPayload) delete list;
      break;
    }
    case kJSONObject: {
      Object* object = m_payload.pObject;
      for (const Member& member : *object) {
        // Asked for every key, because a single object may mix heap and arena keys.
        freeText(member.key);
        JSONValue* element = member.value;
        if (!(element->m_storage & kInArena) || element->m_kind >= kJSONList) destroy(element);
      }
      if (object->m_capacity != 0) ::operator delete(object->m_members);
      if (ownsPayload) delete object;
      break;
    }
    default:
      break;
  }
  m_kind = kJSONNull;
  m_storage &= kInArena;  // an arena value stays one
  m_payload.integer = 0;
  // Without chunks of its own the value passes null here, which frees nothing.
  JSONArena::freeChunks(chunks);
}

// This getter and the next two do not convert: another kind gives false, 0 or an empty string.
// Conversions are left to isTrue and toInteger.
bool JSONValue::getBoolean() const {
  return m_kind == kJSONBoolean && m_payload.boolean;
}

std::int64_t JSONValue::getInteger() const {
  return m_kind == kJSONInteger ? m_payload.integer : 0;
}

std::string JSONValue::getString() const {
  return m_kind == kJSONString ? m_payload.pText->str() : std::string();
}

// Any other kind gives one shared empty list, so callers can loop without testing the kind. The
// reference to a real list is good only as long as this value keeps it.
const JSONValue::List& JSONValue::getList() const {
  static const List kEmpty;
  return m_kind == kJSONList ? *m_payload.pList : kEmpty;
}

const JSONValue::Object& JSONValue::getMembers() const {
  static const Object kEmpty;
  return m_kind == kJSONObject ? *m_payload.pObject : kEmpty;
}

// The keys come in the members' sorted order, not in the order of the text.
std::list<std::string> JSONValue::getKeys() const {
  std::list<std::string> keys;
  if (m_kind == kJSONObject) {
    for (const Member& member : *m_payload.pObject) keys.push_back(member.key->str());
  }
  return keys;
}

bool JSONValue::hasKey(const std::string& key) const {
  return m_kind == kJSONObject && m_payload.pObject->find(key.data(), key.size()) != nullptr;
}

// Null means no such key or no object; a JSON null that is present comes back as a value of kind
// kJSONNull. The object keeps ownership.
const JSONValue* JSONValue::getObjectValue(const std::string& key) const {
  if (m_kind != kJSONObject) return nullptr;
  const Member* member = m_payload.pObject->find(key.data(), key.size());
  return member == nullptr ? nullptr : member->value;
}

JSONValue* JSONValue::getObjectValue(const std::string& key) {
  // The cast to const selects the overload above; without it this method would call itself without
  // end.
  return const_cast<JSONValue*>(
      static_cast<const JSONValue*>(this)->getObjectValue(key));
}

// Strings and containers count as true when not empty, so the strings "0" and "false" are both
// true.
bool JSONValue::isTrue() const {
  switch (m_kind) {
    case kJSONBoolean:
      return m_payload.boolean;
    case kJSONInteger:
      return m_payload.integer != 0;
    case kJSONString:
      return m_payload.pText->size != 0;
    case kJSONList:
      return !m_payload.pList->empty();
    case kJSONObject:
      return !m_payload.pObject->empty();
    default:
      return false;
  }
}

// Containers give their number of elements or members, and null gives 0.
std::int64_t JSONValue::toInteger() const {
  switch (m_kind) {
    case kJSONBoolean:
      return m_payload.boolean ? 1 : 0;
    case kJSONInteger:
      return m_payload.integer;
    case kJSONString:
      return stringToLong(m_payload.pText->str());
    case kJSONList:
      return static_cast<std::int64_t>(m_payload.pList->size());
    case kJSONObject:
      return static_cast<std::int64_t>(m_payload.pObject->size());
    default:
      return 0;
  }
}

// On true the list owns the value and destroys it later; on false it stays the caller's. The value
// must not be null, since clear() and the printers follow each element untested.
bool JSONValue::appendToList(JSONValue* value) {
  if (m_kind != kJSONList) return false;
  List& list = *m_payload.pList;
  reserveOneMore(list.m_items, list.m_size, list.m_capacity);
  list.m_items[list.m_size++] = value;
  return true;
}

// A key already present is not replaced. On false, for that reason or because this is no object,
// the value still belongs to the caller.
bool JSONValue::addKeyValue(const std::string& key, JSONValue* value) {
  if (m_kind != kJSONObject) return false;
  Object& object = *m_payload.pObject;
  const std::size_t at = object.lowerBound(key.data(), key.size());
  if (at < object.m_size && object.m_members[at].key->compare(key.data(), key.size()) == 0) return false;
  // The position is an index rather than a pointer, so it holds even if the array moves here.
  reserveOneMore(object.m_members, object.m_size, object.m_capacity);
  // Source and target overlap, hence memmove. Adding b to a, c, d finds position 1 and shifts two
  // members from 1 and 2 to 2 and 3; at the end nothing is shifted.
  std::memmove(static_cast<void*>(object.m_members + at + 1), static_cast<const void*>(object.m_members + at),
               sizeof(Member) * (object.m_size - at));
  object.m_members[at] = Member{newHeapText(key.data(), key.size()), value};
  ++object.m_size;
  return true;
}

namespace {

void printQuoted(std::ostream& out, const std::string& text, bool escapeNonASCII) {
  out << '"' << escapeJSONString(text, escapeNonASCII) << '"';
}

}  // namespace

void JSONValue::printCompact(std::ostream& out, bool escapeNonASCII) const {
  switch (m_kind) {
    case kJSONNull:
      out << "null";
      break;
    case kJSONBoolean:
      out << (m_payload.boolean ? "true" : "false");
      break;
    case kJSONInteger:
      out << int64ToString(m_payload.integer);
      break;
    case kJSONString:
      printQuoted(out, m_payload.pText->str(), escapeNonASCII);
      break;
    case kJSONList: {
      out << '[';
      bool first = true;
      for (const JSONValue* element : *m_payload.pList) {
        // The comma goes before each element but the first, so none trails the last.
        if (!first) out << ',';
        first = false;
        element->printCompact(out, escapeNonASCII);
      }
      out << ']';
      break;
    }
    case kJSONObject: {
      out << '{';
      bool first = true;
      for (const auto& member : *m_payload.pObject) {
        if (!first) out << ',';
        first = false;
        printQuoted(out, member.key->str(), escapeNonASCII);
        out << ':';
        member.value->printCompact(out, escapeNonASCII);
      }
      out << '}';
      break;
    }
  }
}

// The level is the nesting depth of this value. The caller has already indented the line it starts
// on, so only inner lines and the closing bracket are indented here.
void JSONValue::printPretty(std::ostream& out, int level, bool escapeNonASCII) const {
  switch (m_kind) {
    case kJSONList: {
      out << "[\n";
      bool first = true;
      for (const JSONValue* element : *m_payload.pList) {
        if (!first) out << ",\n";
        first = false;
        printIndent(out, level + 1);
        element->printPretty(out, level + 1, escapeNonASCII);
      }
      out << '\n';
      printIndent(out, level);
      out << ']';
      break;
    }
    case kJSONObject: {
      out << "{\n";
      bool first = true;
      for (const auto& member : *m_payload.pObject) {
        if (!first) out << ",\n";
        first = false;
        printIndent(out, level + 1);
        printQuoted(out, member.key->str(), escapeNonASCII);
        out << " : ";
        member.value->printPretty(out, level + 1, escapeNonASCII);
      }
      out << '\n';
      printIndent(out, level);
      out << '}';
      break;
    }
    default:
      printCompact(out, escapeNonASCII);
      break;
  }
  // Nested calls have a level of at least 1, so only the outermost value ends with this line feed.
  if (level == 0) out << '\n';
}

std::string JSONValue::toString() const {
  std::ostringstream out;
  printPretty(out, 0, false);
  return out.str();
}

void JSONValue::printIndent(std::ostream& out, int n) {
  for (int i = 0; i < n; ++i) out << "   ";
}

// Returns the text without surrounding quotes; printQuoted adds them.
std::string escapeJSONString(const std::string& text, bool escapeNonASCII) {
  static const char kHex[] = "0123456789abcdef";
  std::string result;
  result.reserve(text.size() + 2);
  for (const char c : text) {
    switch (c) {
      case '\b': result += "\\b"; break;
      case '\t': result += "\\t"; break;
      case '\n': result += "\\n"; break;
      case '\f': result += "\\f"; break;
      case '\r': result += "\\r"; break;
      case '"': result += "\\\""; break;
      case '\\': result += "\\\\"; break;
      default:
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass for a control
        // byte without the cast.
        if (static_cast<unsigned char>(c) < 0x20) {
          // A raw control byte would make the string invalid JSON.
          result += "\\u00";
          result += kHex[(c >> 4) & 0xF];
          result += kHex[c & 0xF];
        } else {
          result += c;
        }
        break;
    }
  }
  // This step comes last because the loop above would double any backslash it adds.
  return escapeNonASCII ? escapeNonASCIIAsUnicode(result) : result;
}

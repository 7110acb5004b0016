// JSONValue: the in-memory form of a JSON document, a tree of values in which
// every value owns its children. The JSON reader builds such trees; the
// writers turn them back into text.
//
// Lists and objects keep their elements and members in arrays: a list in
// document order, an object sorted by key in ascending byte-wise order, so
// that a key is found by binary search. A tree the reader makes lives in
// the chunks of one arena (values, texts and arrays alike); its root frees
// them together. Values made with the constructors live on the heap, and a
// tree may mix both.
#ifndef JSON_VALUE_H
#define JSON_VALUE_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <list>
#include <memory>
#include <ostream>
#include <string>

enum JSONValueKind : std::int32_t {
  kJSONNull = 0,
  kJSONBoolean = 1,
  kJSONInteger = 2,
  kJSONString = 3,
  kJSONList = 4,
  kJSONObject = 5
};

class JSONArena;
class JSONValue;

// The elements of a list, newest first, in a chain of these, for the list
// constructor below. A node owns its value and the rest of the chain.
struct JSONListNode {
  JSONListNode(JSONValue* value, JSONListNode* next);
  ~JSONListNode();  // iterative: a chain may be very long

  std::unique_ptr<JSONValue> value;
  std::unique_ptr<JSONListNode> next;
};

// The same for the members of an object.
struct JSONKeyValueNode {
  JSONKeyValueNode(std::string* key, JSONValue* value, JSONKeyValueNode* next);
  ~JSONKeyValueNode();

  std::unique_ptr<std::string> key;
  std::unique_ptr<JSONValue> value;
  std::unique_ptr<JSONKeyValueNode> next;
};

// A byte string stored as its length and its bytes (and a NUL after them).
struct JSONText {
  std::uint32_t size;
  std::uint32_t onHeap;  // freed with its owner; otherwise in an arena
  const char* bytes() const { return reinterpret_cast<const char*>(this + 1); }
  char* bytes() { return reinterpret_cast<char*>(this + 1); }
  std::string str() const { return std::string(bytes(), size); }
  // The first eight bytes as a number that orders as the bytes do. A text
  // is followed by zero bytes to the end of its block, which has room for
  // at least eight bytes after the size.
  std::uint64_t prefix() const {
    std::uint64_t value;
    std::memcpy(&value, bytes(), 8);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    value = __builtin_bswap64(value);
#endif
    return value;
  }
  // Byte-wise order of std::string: unsigned bytes, a proper prefix first.
  int compare(const char* other, std::size_t otherSize) const {
    const std::size_t common = size < otherSize ? size : otherSize;
    const int c = common == 0 ? 0 : std::memcmp(bytes(), other, common);
    if (c != 0) return c;
    return size < otherSize ? -1 : (size > otherSize ? 1 : 0);
  }
};

class JSONValue {
 public:
  // The elements of a list in document order, as value pointers. A view:
  // copying it copies no element, and the list's value owns them.
  class List {
   public:
    typedef JSONValue* const* const_iterator;
    typedef const_iterator iterator;
    typedef JSONValue* value_type;

    List() = default;
    const_iterator begin() const { return m_items; }
    const_iterator end() const { return m_items + m_size; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    JSONValue* front() const { return m_items[0]; }
    JSONValue* back() const { return m_items[m_size - 1]; }

   private:
    friend class JSONValue;
    friend class JSONReader;
    JSONValue** m_items = nullptr;
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = 0;  // above 0: m_items is a heap array of that many
  };

  // One member of an object: its key and its value.
  struct Member {
    JSONText* key;
    JSONValue* value;
  };

  // The members of an object, sorted by key.
  class Object {
   public:
    typedef const Member* const_iterator;
    const_iterator begin() const { return m_members; }
    const_iterator end() const { return m_members + m_size; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // The member of the key, or null.
    const Member* find(const char* key, std::size_t size) const;

   private:
    friend class JSONValue;
    friend class JSONReader;
    // The first member whose key is not below the given one.
    std::size_t lowerBound(const char* key, std::size_t size) const;
    Member* m_members = nullptr;
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = 0;  // above 0: m_members is a heap array of that many
  };

  JSONValue();  // null
  explicit JSONValue(bool value);
  explicit JSONValue(std::int64_t value);
  // Takes ownership of the string.
  explicit JSONValue(std::string* value);
  // A literal would silently convert to bool; strings go in as std::string*.
  JSONValue(const char*) = delete;
  // A list of the chain's values in reverse chain order (so in text order
  // for a reader's chain); destroys the chain. Null gives the empty list.
  explicit JSONValue(JSONListNode* chain);
  // An object of the chain's pairs; where a key repeats, the pair met first
  // in the chain (the last one in the text) wins. Destroys the chain.
  explicit JSONValue(JSONKeyValueNode* chain);
  // The empty value of the kind: false, 0, "", [] or {}.
  explicit JSONValue(JSONValueKind kind);
  JSONValue(const JSONValue& other);  // deep copy
  JSONValue& operator=(const JSONValue&) = delete;
  ~JSONValue();

  // A root the reader hands out is one heap block larger than the value
  // itself; delete frees blocks without claiming a size.
  static void* operator new(std::size_t size) { return ::operator new(size); }
  static void operator delete(void* block) { ::operator delete(block); }

  JSONValueKind getKind() const { return m_kind; }

  // Each query answers for every kind; a value of another kind gives false,
  // 0, "", an empty list or null.
  bool getBoolean() const;
  std::int64_t getInteger() const;
  std::string getString() const;
  const List& getList() const;
  std::list<std::string> getKeys() const;
  bool hasKey(const std::string& key) const;
  const JSONValue* getObjectValue(const std::string& key) const;
  JSONValue* getObjectValue(const std::string& key);
  // The members in key order; empty for every other kind.
  const Object& getMembers() const;
  // The string's bytes without a copy; null for every other kind.
  const JSONText* getText() const { return m_kind == kJSONString ? m_payload.pText : nullptr; }

  // Truth as a scripting language sees it: false, 0, "", [], {} and null are
  // false.
  bool isTrue() const;
  bool isFalse() const { return !isTrue(); }
  // 1/0 for booleans, the value, the decimal reading of a string, the
  // element or member count, 0 for null.
  std::int64_t toInteger() const;

  // Take ownership of value only when this is a list (an object without the
  // key); otherwise the caller keeps it. Return whether it was taken.
  bool appendToList(JSONValue* value);
  bool addKeyValue(const std::string& key, JSONValue* value);

  // Compact text: no blank or line break anywhere.
  void printCompact(std::ostream& out, bool escapeNonASCII) const;
  // Indented text, three blanks per level; level 0 ends with a line feed.
  void printPretty(std::ostream& out, int level, bool escapeNonASCII) const;
  // printPretty at level 0 without escaping non-ASCII characters.
  std::string toString() const;
  static void printIndent(std::ostream& out, int n);

 private:
  // The reader makes the values of a parse in its arena; the root takes the
  // arena's memory along.
  friend class JSONReader;

  enum Storage : std::uint8_t {
    kInArena = 1,      // destroyed by its parent, never deleted alone
    kOwnsPayload = 2,  // the string, list or object body is a heap block of its own
    kOwnsChunks = 4    // the root of an arena tree: frees the chunks after the tree
  };

  static JSONText* newText(JSONArena& arena, const char* bytes, std::size_t size);
  static JSONText* newHeapText(const char* bytes, std::size_t size);
  static void freeText(JSONText* text);
  static JSONValue* newScalar(JSONArena& arena, const JSONValue& scalar);
  static JSONValue* newString(JSONArena& arena, const char* bytes, std::size_t size);
  // A list or an object whose elements or members are copied from the
  // given array, all in one arena block.
  static JSONValue* newList(JSONArena& arena, JSONValue* const* items, std::size_t size);
  // An object may be given room for more members than it is given (room
  // members in all); the reader fills them in.
  static JSONValue* newObject(JSONArena& arena, const Member* members, std::size_t size, std::size_t room = 0);
  // A heap value taking over the payload of the arena value root, and the
  // arena's chunks, which it frees after its tree.
  static JSONValue* adoptArena(JSONValue* root, JSONArena& arena);
  // Deletes a value, or only destroys one that lives in an arena.
  static void destroy(JSONValue* value);

  void*& chunksSlot();  // after the value, in a root's block
  void clear();

  JSONValueKind m_kind;
  std::uint8_t m_storage;  // Storage bits; fits where the payload's alignment leaves room
  union {
    bool boolean;
    std::int64_t integer;
    JSONText* pText;
    List* pList;
    Object* pObject;
  } m_payload;
};

// The text with the JSON escapes for double quote, backslash, backspace, tab,
// line feed, form feed and carriage return, and \u00XX for every other byte
// below 0x20, so that the result is always a valid JSON string body. With
// escapeNonASCII, every non-ASCII UTF-8 character then becomes a \u escape.
std::string escapeJSONString(const std::string& text, bool escapeNonASCII);

#endif  // JSON_VALUE_H

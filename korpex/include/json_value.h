// JSONValue: the in-memory form of a JSON document, a tree of values in which
// every value owns its children. The JSON reader builds such trees; the
// writers turn them back into text.
#ifndef JSON_VALUE_H
#define JSON_VALUE_H

#include <cstdint>
#include <list>
#include <map>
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

class JSONValue {
 public:
  // Elements in document order; members in ascending byte-wise key order.
  // The value owns every pointer in them.
  typedef std::list<JSONValue*> List;
  typedef std::map<std::string, JSONValue*> Object;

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
  // The reader makes the values of a parse in its arena, each in one block
  // with its string, list or map; the root takes the arena's memory along.
  friend class JSONReader;

  enum Storage : std::uint8_t {
    kPayloadInBlock = 1,  // the payload follows this value in its block
    kInArena = 2,         // destroyed by its parent, never deleted alone
    kOwnsChunks = 4       // after the payload: the arena chunks of the tree below
  };

  static JSONValue* newScalar(JSONArena& arena, const JSONValue& scalar);
  static JSONValue* newString(JSONArena& arena, std::string&& text);
  static JSONValue* newList(JSONArena& arena);
  static JSONValue* newObject(JSONArena& arena);
  // A heap value taking over the payload of the arena value root, and the
  // arena's chunks, which it frees after its tree.
  static JSONValue* adoptArena(JSONValue* root, JSONArena& arena);
  // Deletes a value, or only destroys one that lives in an arena.
  static void destroy(JSONValue* value);
  // For an object: sets the key's value, destroying a value it had, so
  // that the last of repeated keys wins; the key's text is moved in. The
  // search starts at hint, the member set before (or the end), since keys
  // mostly follow one another. Returns the key's member.
  Object::iterator setKeyValue(Object::iterator hint, std::string&& key, JSONValue* value);

  template <typename Payload>
  static JSONValue* placeWithPayload(void* block, JSONValueKind kind, Payload&& payload,
                                     std::uint8_t storage);
  static std::size_t payloadSize(JSONValueKind kind);
  void*& chunksSlot();
  template <typename Payload>
  void destroyPayload(Payload* payload);
  void clear();

  JSONValueKind m_kind;
  std::uint8_t m_storage;  // Storage bits; fits where the payload's alignment leaves room
  union {
    bool boolean;
    std::int64_t integer;
    std::string* pString;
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

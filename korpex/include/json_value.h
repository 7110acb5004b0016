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

class JSONValue;

// The reader collects the elements of a list, newest first, in a chain of
// these before the list exists. A node owns its value and the rest of the
// chain.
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

  // A string, an empty list or an empty object made in one heap block with
  // its payload, as the reader makes its values: one allocation instead of
  // two. Deleted like any other value.
  static JSONValue* newString(std::string&& text);
  static JSONValue* newList();
  static JSONValue* newObject();

  // Every value on the heap is freed as a whole block, whatever its size.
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
  // For an object: sets the key's value, deleting a value it had, so that
  // the last of repeated keys wins as the reader wants; the key's text is
  // moved in. Otherwise the same as addKeyValue.
  bool setKeyValue(std::string&& key, JSONValue* value);

  // Compact text: no blank or line break anywhere.
  void printCompact(std::ostream& out, bool escapeNonASCII) const;
  // Indented text, three blanks per level; level 0 ends with a line feed.
  void printPretty(std::ostream& out, int level, bool escapeNonASCII) const;
  // printPretty at level 0 without escaping non-ASCII characters.
  std::string toString() const;
  static void printIndent(std::ostream& out, int n);

 private:
  template <typename Payload>
  static JSONValue* newInBlock(JSONValueKind kind, Payload&& payload);
  template <typename Payload>
  void destroyPayload(Payload* payload);
  void clear();

  JSONValueKind m_kind;
  bool m_payloadInBlock;  // the payload lives in this value's block, after it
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

#include "json_value.h"

#include <new>
#include <sstream>
#include <type_traits>
#include <utility>

#include "json_arena.h"
#include "string_func.h"

JSONListNode::JSONListNode(JSONValue* value_, JSONListNode* next_)
    : value(value_), next(next_) {}

// Unlinks the rest of the chain node by node, so that a chain of a million
// elements does not become a million nested destructor calls.
JSONListNode::~JSONListNode() {
  std::unique_ptr<JSONListNode> rest = std::move(next);
  while (rest) rest = std::move(rest->next);
}

JSONKeyValueNode::JSONKeyValueNode(std::string* key_, JSONValue* value_,
                                   JSONKeyValueNode* next_)
    : key(key_), value(value_), next(next_) {}

JSONKeyValueNode::~JSONKeyValueNode() {
  std::unique_ptr<JSONKeyValueNode> rest = std::move(next);
  while (rest) rest = std::move(rest->next);
}

JSONValue::JSONValue() : m_kind(kJSONNull), m_storage(0) { m_payload.integer = 0; }

JSONValue::JSONValue(bool value) : m_kind(kJSONBoolean), m_storage(0) {
  m_payload.integer = 0;
  m_payload.boolean = value;
}

JSONValue::JSONValue(std::int64_t value) : m_kind(kJSONInteger), m_storage(0) {
  m_payload.integer = value;
}

JSONValue::JSONValue(std::string* value) : m_kind(kJSONString), m_storage(0) {
  m_payload.pString = value != nullptr ? value : new std::string();
}

JSONValue::JSONValue(JSONListNode* chain) : m_kind(kJSONList), m_storage(0) {
  m_payload.pList = new List();
  std::unique_ptr<JSONListNode> owned(chain);
  for (JSONListNode* node = chain; node != nullptr; node = node->next.get()) {
    if (node->value) m_payload.pList->push_front(node->value.release());
  }
}

JSONValue::JSONValue(JSONKeyValueNode* chain) : m_kind(kJSONObject), m_storage(0) {
  m_payload.pObject = new Object();
  std::unique_ptr<JSONKeyValueNode> owned(chain);
  for (JSONKeyValueNode* node = chain; node != nullptr; node = node->next.get()) {
    if (!node->key || !node->value) continue;
    // A key already present keeps its value; the node then destroys its own
    // with the chain. The key text moves: the chain is dropped anyway.
    auto it = m_payload.pObject->lower_bound(*node->key);
    if (it == m_payload.pObject->end() || it->first != *node->key) {
      m_payload.pObject->emplace_hint(it, std::move(*node->key), node->value.release());
    }
  }
}

JSONValue::JSONValue(JSONValueKind kind) : m_kind(kind), m_storage(0) {
  m_payload.integer = 0;
  switch (kind) {
    case kJSONBoolean:
      m_payload.boolean = false;
      break;
    case kJSONString:
      m_payload.pString = new std::string();
      break;
    case kJSONList:
      m_payload.pList = new List();
      break;
    case kJSONObject:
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

JSONValue::JSONValue(const JSONValue& other) : m_kind(other.m_kind), m_storage(0) {
  m_payload = other.m_payload;
  switch (m_kind) {
    case kJSONString:
      m_payload.pString = new std::string(*other.m_payload.pString);
      break;
    case kJSONList:
      m_payload.pList = new List();
      for (const JSONValue* element : *other.m_payload.pList) {
        m_payload.pList->push_back(new JSONValue(*element));
      }
      break;
    case kJSONObject:
      m_payload.pObject = new Object();
      for (const auto& member : *other.m_payload.pObject) {
        m_payload.pObject->emplace_hint(m_payload.pObject->end(), member.first,
                                        new JSONValue(*member.second));
      }
      break;
    default:
      break;
  }
}

// Every payload fits right after the value: all need at most 8-byte
// alignment, as the value itself has.
static_assert(sizeof(JSONValue) % alignof(std::string) == 0 &&
                  sizeof(JSONValue) % alignof(JSONValue::List) == 0 &&
                  sizeof(JSONValue) % alignof(JSONValue::Object) == 0,
              "a payload must fit right after its value");

std::size_t JSONValue::payloadSize(JSONValueKind kind) {
  switch (kind) {
    case kJSONString: return sizeof(std::string);
    case kJSONList: return sizeof(List);
    case kJSONObject: return sizeof(Object);
    default: return 0;
  }
}

template <typename Payload>
JSONValue* JSONValue::placeWithPayload(void* block, JSONValueKind kind, Payload&& payload,
                                       std::uint8_t storage) {
  typedef typename std::decay<Payload>::type Type;
  JSONValue* value = ::new (block) JSONValue();
  Type* inBlock = ::new (static_cast<char*>(block) + sizeof(JSONValue)) Type(std::forward<Payload>(payload));
  value->m_kind = kind;
  value->m_storage = storage | kPayloadInBlock;
  switch (kind) {
    case kJSONString: value->m_payload.pString = reinterpret_cast<std::string*>(inBlock); break;
    case kJSONList: value->m_payload.pList = reinterpret_cast<List*>(inBlock); break;
    default: value->m_payload.pObject = reinterpret_cast<Object*>(inBlock); break;
  }
  return value;
}

JSONValue* JSONValue::newScalar(JSONArena& arena, const JSONValue& scalar) {
  JSONValue* value = ::new (arena.allocate(sizeof(JSONValue))) JSONValue(scalar);
  value->m_storage = kInArena;
  return value;
}

JSONValue* JSONValue::newString(JSONArena& arena, std::string&& text) {
  void* block = arena.allocate(sizeof(JSONValue) + sizeof(std::string));
  return placeWithPayload(block, kJSONString, std::move(text), kInArena);
}

JSONValue* JSONValue::newList(JSONArena& arena) {
  return placeWithPayload(arena.allocate(sizeof(JSONValue) + sizeof(List)), kJSONList, List(), kInArena);
}

JSONValue* JSONValue::newObject(JSONArena& arena) {
  return placeWithPayload(arena.allocate(sizeof(JSONValue) + sizeof(Object)), kJSONObject, Object(),
                          kInArena);
}

JSONValue* JSONValue::adoptArena(JSONValue* root, JSONArena& arena) {
  const JSONValueKind kind = root->m_kind;
  void* block = ::operator new(sizeof(JSONValue) + payloadSize(kind) + sizeof(void*));
  JSONValue* value = nullptr;
  switch (kind) {
    case kJSONString:
      value = placeWithPayload(block, kind, std::move(*root->m_payload.pString), kOwnsChunks);
      break;
    case kJSONList:
      value = placeWithPayload(block, kind, std::move(*root->m_payload.pList), kOwnsChunks);
      break;
    case kJSONObject:
      value = placeWithPayload(block, kind, std::move(*root->m_payload.pObject), kOwnsChunks);
      break;
    default:
      value = ::new (block) JSONValue(*root);
      value->m_storage = kOwnsChunks;
      break;
  }
  destroy(root);  // an empty shell now
  value->chunksSlot() = arena.releaseChunks();
  return value;
}

void*& JSONValue::chunksSlot() {
  return *reinterpret_cast<void**>(reinterpret_cast<char*>(this) + sizeof(JSONValue) + payloadSize(m_kind));
}

void JSONValue::destroy(JSONValue* value) {
  if (value == nullptr) return;
  if (value->m_storage & kInArena) {
    value->~JSONValue();  // the memory goes with the arena's chunks
  } else {
    delete value;
  }
}

template <typename Payload>
void JSONValue::destroyPayload(Payload* payload) {
  if (m_storage & kPayloadInBlock) {
    payload->~Payload();  // the block goes with the value
  } else {
    delete payload;
  }
}

JSONValue::~JSONValue() { clear(); }

void JSONValue::clear() {
  // The chunks hold values below this one: freed after them.
  void* chunks = (m_storage & kOwnsChunks) ? chunksSlot() : nullptr;
  switch (m_kind) {
    case kJSONString:
      destroyPayload(m_payload.pString);
      break;
    case kJSONList:
      for (JSONValue* element : *m_payload.pList) destroy(element);
      destroyPayload(m_payload.pList);
      break;
    case kJSONObject:
      for (auto& member : *m_payload.pObject) destroy(member.second);
      destroyPayload(m_payload.pObject);
      break;
    default:
      break;
  }
  JSONArena::freeChunks(chunks);
  m_kind = kJSONNull;
  m_storage &= kInArena;  // an arena value stays one
  m_payload.integer = 0;
}

bool JSONValue::getBoolean() const {
  return m_kind == kJSONBoolean && m_payload.boolean;
}

std::int64_t JSONValue::getInteger() const {
  return m_kind == kJSONInteger ? m_payload.integer : 0;
}

std::string JSONValue::getString() const {
  return m_kind == kJSONString ? *m_payload.pString : std::string();
}

const JSONValue::List& JSONValue::getList() const {
  static const List kEmpty;
  return m_kind == kJSONList ? *m_payload.pList : kEmpty;
}

std::list<std::string> JSONValue::getKeys() const {
  std::list<std::string> keys;
  if (m_kind == kJSONObject) {
    for (const auto& member : *m_payload.pObject) keys.push_back(member.first);
  }
  return keys;
}

bool JSONValue::hasKey(const std::string& key) const {
  return m_kind == kJSONObject && m_payload.pObject->count(key) != 0;
}

const JSONValue* JSONValue::getObjectValue(const std::string& key) const {
  if (m_kind != kJSONObject) return nullptr;
  auto it = m_payload.pObject->find(key);
  return it == m_payload.pObject->end() ? nullptr : it->second;
}

JSONValue* JSONValue::getObjectValue(const std::string& key) {
  return const_cast<JSONValue*>(
      static_cast<const JSONValue*>(this)->getObjectValue(key));
}

bool JSONValue::isTrue() const {
  switch (m_kind) {
    case kJSONBoolean:
      return m_payload.boolean;
    case kJSONInteger:
      return m_payload.integer != 0;
    case kJSONString:
      return !m_payload.pString->empty();
    case kJSONList:
      return !m_payload.pList->empty();
    case kJSONObject:
      return !m_payload.pObject->empty();
    default:
      return false;
  }
}

std::int64_t JSONValue::toInteger() const {
  switch (m_kind) {
    case kJSONBoolean:
      return m_payload.boolean ? 1 : 0;
    case kJSONInteger:
      return m_payload.integer;
    case kJSONString:
      return stringToLong(*m_payload.pString);
    case kJSONList:
      return static_cast<std::int64_t>(m_payload.pList->size());
    case kJSONObject:
      return static_cast<std::int64_t>(m_payload.pObject->size());
    default:
      return 0;
  }
}

bool JSONValue::appendToList(JSONValue* value) {
  if (m_kind != kJSONList) return false;
  m_payload.pList->push_back(value);
  return true;
}

bool JSONValue::addKeyValue(const std::string& key, JSONValue* value) {
  if (m_kind != kJSONObject) return false;
  return m_payload.pObject->emplace(key, value).second;
}

JSONValue::Object::iterator JSONValue::setKeyValue(Object::iterator hint, std::string&& key,
                                                  JSONValue* value) {
  // With a good hint the key goes in after one or two comparisons.
  auto it = m_payload.pObject->emplace_hint(hint, std::move(key), value);
  if (it->second != value) {  // the key was there already
    destroy(it->second);
    it->second = value;
  }
  return it;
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
      printQuoted(out, *m_payload.pString, escapeNonASCII);
      break;
    case kJSONList: {
      out << '[';
      bool first = true;
      for (const JSONValue* element : *m_payload.pList) {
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
        printQuoted(out, member.first, escapeNonASCII);
        out << ':';
        member.second->printCompact(out, escapeNonASCII);
      }
      out << '}';
      break;
    }
  }
}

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
        printQuoted(out, member.first, escapeNonASCII);
        out << " : ";
        member.second->printPretty(out, level + 1, escapeNonASCII);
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
  return escapeNonASCII ? escapeNonASCIIAsUnicode(result) : result;
}

#include "json_value.h"

#include <new>
#include <sstream>
#include <type_traits>
#include <utility>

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

JSONValue::JSONValue() : m_kind(kJSONNull), m_payloadInBlock(false) { m_payload.integer = 0; }

JSONValue::JSONValue(bool value) : m_kind(kJSONBoolean), m_payloadInBlock(false) {
  m_payload.integer = 0;
  m_payload.boolean = value;
}

JSONValue::JSONValue(std::int64_t value) : m_kind(kJSONInteger), m_payloadInBlock(false) {
  m_payload.integer = value;
}

JSONValue::JSONValue(std::string* value) : m_kind(kJSONString), m_payloadInBlock(false) {
  m_payload.pString = value != nullptr ? value : new std::string();
}

JSONValue::JSONValue(JSONListNode* chain) : m_kind(kJSONList), m_payloadInBlock(false) {
  m_payload.pList = new List();
  std::unique_ptr<JSONListNode> owned(chain);
  for (JSONListNode* node = chain; node != nullptr; node = node->next.get()) {
    if (node->value) m_payload.pList->push_front(node->value.release());
  }
}

JSONValue::JSONValue(JSONKeyValueNode* chain) : m_kind(kJSONObject), m_payloadInBlock(false) {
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

JSONValue::JSONValue(JSONValueKind kind) : m_kind(kind), m_payloadInBlock(false) {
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

JSONValue::JSONValue(const JSONValue& other) : m_kind(other.m_kind), m_payloadInBlock(false) {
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

// The payload is placed after the value at the first offset its alignment
// allows.
template <typename Payload>
JSONValue* JSONValue::newInBlock(JSONValueKind kind, Payload&& payload) {
  typedef typename std::decay<Payload>::type Type;
  constexpr std::size_t offset = (sizeof(JSONValue) + alignof(Type) - 1) / alignof(Type) * alignof(Type);
  void* block = ::operator new(offset + sizeof(Type));
  JSONValue* value = ::new (block) JSONValue();
  value->m_payloadInBlock = true;
  value->m_kind = kind;
  value->m_payload.integer = 0;
  Type* inBlock = ::new (static_cast<char*>(block) + offset) Type(std::forward<Payload>(payload));
  switch (kind) {
    case kJSONString: value->m_payload.pString = reinterpret_cast<std::string*>(inBlock); break;
    case kJSONList: value->m_payload.pList = reinterpret_cast<List*>(inBlock); break;
    default: value->m_payload.pObject = reinterpret_cast<Object*>(inBlock); break;
  }
  return value;
}

JSONValue* JSONValue::newString(std::string&& text) { return newInBlock(kJSONString, std::move(text)); }

JSONValue* JSONValue::newList() { return newInBlock(kJSONList, List()); }

JSONValue* JSONValue::newObject() { return newInBlock(kJSONObject, Object()); }

template <typename Payload>
void JSONValue::destroyPayload(Payload* payload) {
  if (m_payloadInBlock) {
    payload->~Payload();  // the block goes with the value
  } else {
    delete payload;
  }
}

JSONValue::~JSONValue() { clear(); }

void JSONValue::clear() {
  switch (m_kind) {
    case kJSONString:
      destroyPayload(m_payload.pString);
      break;
    case kJSONList:
      for (JSONValue* element : *m_payload.pList) delete element;
      destroyPayload(m_payload.pList);
      break;
    case kJSONObject:
      for (auto& member : *m_payload.pObject) delete member.second;
      destroyPayload(m_payload.pObject);
      break;
    default:
      break;
  }
  m_kind = kJSONNull;
  m_payloadInBlock = false;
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

bool JSONValue::setKeyValue(std::string&& key, JSONValue* value) {
  if (m_kind != kJSONObject) return false;
  Object& members = *m_payload.pObject;
  // Documents usually list their keys in order: then the key goes at the end
  // without a search.
  if (members.empty() || members.rbegin()->first < key) {
    members.emplace_hint(members.end(), std::move(key), value);
    return true;
  }
  auto it = members.lower_bound(key);
  if (it != members.end() && it->first == key) {
    delete it->second;
    it->second = value;
  } else {
    members.emplace_hint(it, std::move(key), value);
  }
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

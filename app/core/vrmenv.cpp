#include "vrmenv.h"

#include "json_reader.h"

namespace {
const char kContentDatabase[] = "latin";
}  // namespace

VRMEnv::VRMEnv(Empty) {}

VRMEnv::~VRMEnv() = default;

bool VRMEnv::addDocument(const std::string& databaseName, const std::string& documentText) {
  bool ok = false;
  std::unique_ptr<JSONValue> root;
  {
    JSONReader reader;
    root.reset(reader.parse(documentText, ok));
  }
  if (!ok || root == nullptr) return false;
  m_roots[databaseName] = std::move(root);
  return true;
}

const JSONValue* VRMEnv::getJSONRoot(const std::string& databaseName) const {
  auto it = m_roots.find(databaseName);
  return it == m_roots.end() ? nullptr : it->second.get();
}

const JSONValue* VRMEnv::getLanguageEntry(const std::string& language,
                                          const std::string& key) const {
  const JSONValue* root = getJSONRoot(kContentDatabase);
  if (root == nullptr) return nullptr;
  const JSONValue* languageValue = root->getObjectValue(language);
  if (languageValue == nullptr) return nullptr;
  return languageValue->getObjectValue(key);
}

const JSONValue* VRMEnv::getImageList(const std::string& language) const {
  return getLanguageEntry(language, "imagelist");
}

const JSONValue* VRMEnv::getStringList(const std::string& language) const {
  return getLanguageEntry(language, "strings");
}

const JSONValue* VRMEnv::getTagStructure(const std::string& language) const {
  return getLanguageEntry(language, "tag_structure");
}

const JSONValue* VRMEnv::getQuizzes(const std::string& language) const {
  return getLanguageEntry(language, "quizzes");
}

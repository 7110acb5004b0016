#include "vrmenv.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <functional>
#include <vector>

#include "content_key.h"
#include "form_tag_index.h"
#include "json_reader.h"
#include "korpex_environment.h"
#include "korpex_exception.h"
#include "mql_literal.h"
#include "mql_matched_object.h"
#include "mql_sheaf.h"
#include "ovex_value.h"
#include "vrm_accessors.h"

namespace {

const char kContentDatabase[] = "latin";

// Runs a query that answers with a sheaf and hands feature 0 of the first
// object of its first straw to `use`, a text where it lies in the sheaf
// (not copied: the content document is long). False when the query fails,
// there is no sheaf, or the sheaf holds no object.
bool withFirstFeature(KorpexEnv* pEnv, const std::string& mql,
                      const std::function<void(const std::string&)>& use) {
  if (!VRMEnv::executeMQL(pEnv, mql)) return false;
  std::unique_ptr<Sheaf> sheaf(pEnv->takeOverSheaf());
  if (sheaf == nullptr) return false;
  SheafConstIterator sci(sheaf.get());
  if (!sci.hasNext()) return false;
  StrawConstIterator smi(sci.next());
  if (!smi.hasNext()) return false;
  const MatchedObject* object = smi.next();
  const OvexValue* value = object->getOvexValue(0);
  if (value != nullptr && value->getKind() == kEVString) {
    use(value->getStringRef());
  } else {
    use(object->getFeatureAsString(0));
  }
  return true;
}

// The same, reading the feature as a text of its own.
bool queryFirstFeature(KorpexEnv* pEnv, const std::string& mql, std::string& value) {
  return withFirstFeature(pEnv, mql, [&](const std::string& text) { value = text; });
}

// SQLite opens the database, and the journal it finds beside it, for
// reading; the open of a FIFO there waits for a writer for good. Only
// regular files are opened (a symlink to one too); a journal of another
// kind refuses the database as a damaged one.
bool isRegularFile(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// SQLite looks for the journal beside the file that a symlink leads to;
// both places are looked at.
bool journalIsAbsentOrRegular(const std::string& databasePath) {
  std::vector<std::string> journals{databasePath + "-journal"};
  if (char* resolved = ::realpath(databasePath.c_str(), nullptr)) {
    journals.push_back(std::string(resolved) + "-journal");
    ::free(resolved);
  }
  for (const std::string& journal : journals) {
    struct stat status;
    if (::stat(journal.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) return false;
  }
  return true;
}

// The engine over the keyed database at the path, and the name that the
// database stores for itself; null when it does not open or answer. The
// program only reads its content, so the file is opened read-only: nothing,
// not even a stale journal found beside it, can make SQLite change it (such
// a file is refused instead, as a damaged one).
std::unique_ptr<KorpexEnv> openNamedDatabase(const std::string& pathUtf8, std::string& databaseName) {
  if (!isRegularFile(pathUtf8) || !journalIsAbsentOrRegular(pathUtf8)) return nullptr;
  std::unique_ptr<KorpexEnv> env(new KorpexEnv(kOutputConsole, kCSUTF8, "", "", contentKey(),
                                               pathUtf8, kSQLite3, kOpenReadOnly));
  if (!env->connectionOk()) return nullptr;
  if (!queryFirstFeature(env.get(), "SELECT ALL OBJECTS WHERE [db GET dbname,editionname]GO",
                         databaseName))
    return nullptr;
  return env;
}

// Whether a parsed content document holds any content: an object keyed by
// language with at least one language that is an object with members. A
// document without one ("{}", a language that is a number) would show the
// home page and then fail every quiz; it counts as unreadable instead.
bool holdsContent(const JSONValue& root) {
  if (root.getKind() != kJSONObject) return false;
  for (const JSONValue::Member& language : root.getMembers()) {
    if (language.value != nullptr && language.value->getKind() == kJSONObject &&
        !language.value->getMembers().empty())
      return true;
  }
  return false;
}

}  // namespace

VRMEnv::VRMEnv() { openDatabase(); }

VRMEnv::VRMEnv(Empty) {}

VRMEnv::VRMEnv(DocumentLater) { beginDatabase(getResourcePath(kContentDatabase)); }

VRMEnv::~VRMEnv() = default;

void VRMEnv::openDatabase() { addDatabase(getResourcePath(kContentDatabase)); }

void VRMEnv::addDatabase(const std::string& pathUtf8) {
  readWaitingDocument();
  std::string databaseName;
  std::unique_ptr<KorpexEnv> env = openNamedDatabase(pathUtf8, databaseName);
  if (env) registerWithDocument(databaseName, std::move(env));
}

void VRMEnv::beginDatabase(const std::string& pathUtf8) {
  readWaitingDocument();
  std::string databaseName;
  std::unique_ptr<KorpexEnv> env = openNamedDatabase(pathUtf8, databaseName);
  if (!env) return;
  m_waitingName = databaseName;
  m_waitingEnv = std::move(env);
}

bool VRMEnv::readWaitingDocument() const {
  if (!m_waitingEnv) return true;
  std::unique_ptr<KorpexEnv> env = std::move(m_waitingEnv);
  const std::string databaseName = std::move(m_waitingName);
  m_waitingName.clear();
  try {
    return registerWithDocument(databaseName, std::move(env));
  } catch (const KorpexException&) {
    // As when the database fails while it opens: no content.
    return false;
  }
}

bool VRMEnv::registerWithDocument(const std::string& databaseName,
                                  std::unique_ptr<KorpexEnv> env) const {
  // The document is parsed where the sheaf holds it.
  bool ok = false;
  std::unique_ptr<JSONValue> root;
  if (!withFirstFeature(env.get(), "SELECT ALL OBJECTS WHERE [db GET json]GO", [&](const std::string& document) {
        JSONReader reader;
        root.reset(reader.parseInPlace(document, ok));
      }))
    return false;
  if (!ok || root == nullptr || !holdsContent(*root)) return false;
  m_formIndexes.clear();
  m_environments[databaseName] = std::move(env);
  m_roots[databaseName] = std::move(root);
  return true;
}

bool VRMEnv::isOpen(const std::string& databaseName) const {
  return (m_waitingEnv && m_waitingName == databaseName) || m_roots.count(databaseName) != 0;
}

bool VRMEnv::executeMQL(KorpexEnv* pEnv, const std::string& mql) {
  if (pEnv == nullptr) return false;
  bool compilerOk = false;
  const bool databaseOk = pEnv->executeString(mql, compilerOk, false, true);
  return databaseOk && compilerOk;
}

bool VRMEnv::executeMQL(const std::string& databaseName, const std::string& mql) {
  KorpexEnv* env = getKorpexEnv(databaseName);
  return env != nullptr && executeMQL(env, mql);
}

KorpexEnv* VRMEnv::getKorpexEnv(const std::string& databaseName) const {
  if (m_waitingEnv && m_waitingName == databaseName) return m_waitingEnv.get();
  auto it = m_environments.find(databaseName);
  return it == m_environments.end() ? nullptr : it->second.get();
}

std::string VRMEnv::getImageData(const std::string& imageName) {
  KorpexEnv* env = getKorpexEnv(kContentDatabase);
  if (env == nullptr) return std::string();
  std::string data;
  if (!queryFirstFeature(env,
                         "SELECT ALL OBJECTS WHERE [image imagename = " +
                             mqlStringLiteral(imageName) + " GET imagedata]GO",
                         data))
    return std::string();
  return data;
}

bool VRMEnv::addDocument(const std::string& databaseName, const std::string& documentText) {
  readWaitingDocument();
  bool ok = false;
  std::unique_ptr<JSONValue> root;
  {
    JSONReader reader;
    root.reset(reader.parse(documentText, ok));
  }
  if (!ok || root == nullptr) return false;
  m_formIndexes.clear();
  m_environments.erase(databaseName);
  m_roots[databaseName] = std::move(root);
  return true;
}

const JSONValue* VRMEnv::getJSONRoot(const std::string& databaseName) const {
  readWaitingDocument();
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

const FormTagIndex& VRMEnv::getFormTagIndex(const std::string& language, const JSONValue& images) const {
  std::unique_ptr<FormTagIndex>& index = m_formIndexes[&images];
  if (!index) index.reset(new FormTagIndex(language, images));
  return *index;
}

std::string getResourcePath(const std::string& name) {
  return GetProgramBaseDir() + "Resources/" + name;
}

std::string getStoredImageData(const std::string& imageName) {
  VRMEnv* env = GetVRMEnv();
  if (env == nullptr)
    KORPEX_THROW(KorpexException, "VRMEnv not found for filename: " + imageName);
  return env->getImageData(imageName);
}

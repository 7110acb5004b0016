// VRMEnv: the application's single door to its content. It holds, per content
// database name, the parsed content document (and, for a database opened
// through the engine, that engine) for the whole run, and answers lookups by
// language and key in it.
//
// The content document is an object keyed by language; each language holds
// "imagelist", "strings", "tag_structure" and "quizzes". Language lookups
// always read the database named "latin". Values handed out point into the
// owned tree: callers read them, never delete them, and they stay valid until
// the VRMEnv is deleted.
#ifndef APP_VRMENV_H
#define APP_VRMENV_H

#include <map>
#include <memory>
#include <string>

#include "json_value.h"

class VRMEnv {
 public:
  // An environment without any content.
  struct Empty {};
  explicit VRMEnv(Empty);
  VRMEnv(const VRMEnv&) = delete;
  VRMEnv& operator=(const VRMEnv&) = delete;
  ~VRMEnv();

  // Parses a content document and registers it under the database name
  // (replacing an earlier entry of that name). A document that does not
  // parse registers nothing; the answer tells which happened.
  bool addDocument(const std::string& databaseName, const std::string& documentText);

  const JSONValue* getJSONRoot(const std::string& databaseName) const;

  // Root of "latin", then its member `language`, then that value's member
  // `key`; null when the database is not registered, a member is missing or
  // the value above it is not an object.
  const JSONValue* getLanguageEntry(const std::string& language, const std::string& key) const;
  const JSONValue* getImageList(const std::string& language) const;
  const JSONValue* getStringList(const std::string& language) const;
  const JSONValue* getTagStructure(const std::string& language) const;
  const JSONValue* getQuizzes(const std::string& language) const;

 private:
  std::map<std::string, std::unique_ptr<JSONValue>> m_roots;
};

#endif  // APP_VRMENV_H

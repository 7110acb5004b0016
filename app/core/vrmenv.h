// VRMEnv: the application's single door to its content. At construction it
// opens the enciphered content database beside the program through the
// engine, learns its name and reads the whole content document with two
// fixed queries, parses the document once and keeps it for the whole run.
// Afterwards it answers lookups by language and key in that tree, and
// fetches stored images by name with one query each.
//
// A content database that does not open, answer or parse registers nothing
// and start-up goes on without content: no exception, no message of its own
// (the engine reports a failed statement on standard error).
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

class FormTagIndex;
class KorpexEnv;

class VRMEnv {
 public:
  // Opens the content database getResourcePath("latin").
  VRMEnv();
  // An environment without any content (tests, tools).
  struct Empty {};
  explicit VRMEnv(Empty);
  VRMEnv(const VRMEnv&) = delete;
  VRMEnv& operator=(const VRMEnv&) = delete;
  ~VRMEnv();

  void openDatabase();
  // Opens the engine database at `pathUtf8` with the content key and
  // registers it under its stored `dbname`, with its parsed document; on any
  // failure registers nothing.
  void addDatabase(const std::string& pathUtf8);

  // Runs MQL text without printing; true only when both the database and the
  // compiler succeeded. False for a null environment or an unknown name.
  static bool executeMQL(KorpexEnv* pEnv, const std::string& mql);
  bool executeMQL(const std::string& databaseName, const std::string& mql);

  KorpexEnv* getKorpexEnv(const std::string& databaseName) const;

  // The base64 text of the stored image of that name in "latin", or "".
  std::string getImageData(const std::string& imageName);

  // Parses a content document and registers it under the database name
  // (replacing an earlier entry of that name) with no engine behind it, for
  // tests and tools without a content database; image fetches then answer
  // "". A document that does not parse registers nothing; the answer tells
  // which happened.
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

  // The index of the forms of a language's "imagelist" → "images" object of
  // a registered document, made on its first use and kept with the document.
  const FormTagIndex& getFormTagIndex(const std::string& language, const JSONValue& images) const;

 private:
  // An engine is registered only together with its parsed document.
  std::map<std::string, std::unique_ptr<KorpexEnv>> m_environments;
  std::map<std::string, std::unique_ptr<JSONValue>> m_roots;
  // By the "images" object they index; emptied whenever a document goes.
  mutable std::map<const JSONValue*, std::unique_ptr<FormTagIndex>> m_formIndexes;
};

// GetProgramBaseDir() + "Resources/" + name.
std::string getResourcePath(const std::string& name);

// getImageData on the application's VRMEnv; throws KorpexException when the
// application has none.
std::string getStoredImageData(const std::string& imageName);

#endif  // APP_VRMENV_H

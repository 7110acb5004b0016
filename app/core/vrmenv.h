// VRMEnv: the application's single door to its content. At construction it
// opens the enciphered content database beside the program through the
// engine, learns its name and reads the whole content document with two
// fixed queries, parses the document once and keeps it for the whole run.
// Afterwards it answers lookups by language and key in that tree, and
// fetches stored images by name with one query each.
//
// A content database that does not open, answer or parse, or whose document
// holds no language with content ("{}"), registers nothing and start-up goes
// on without content: no exception, no message of its own
// (the engine reports a failed statement on standard error).
//
// The content database is opened read-only: the program never changes it.
//
// The program's start-up opens its database with the document read later:
// the engine serves images at once (the first window needs them), and the
// document is read and parsed after the home page is painted, or by the
// first lookup that needs it, whichever comes first. A document that cannot
// be read then drops the database as if it had never opened.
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
  // Opens the content database getResourcePath("latin") with its document
  // read later (beginDatabase).
  struct DocumentLater {};
  explicit VRMEnv(DocumentLater);
  VRMEnv(const VRMEnv&) = delete;
  VRMEnv& operator=(const VRMEnv&) = delete;
  ~VRMEnv();

  void openDatabase();
  // Opens the engine database at `pathUtf8` with the content key and
  // registers it under its stored `dbname`, with its parsed document; on any
  // failure registers nothing.
  void addDatabase(const std::string& pathUtf8);
  // The first half of addDatabase: opens the database and learns its name;
  // from then on its engine serves queries and images under that name,
  // while its document waits. The lookups below read the waiting document
  // first; readWaitingDocument reads it at once. A database begun while
  // another one waits makes that one read its document first.
  void beginDatabase(const std::string& pathUtf8);
  // Reads and parses the waiting document, registering it with its engine,
  // or drops the waiting database when the document cannot be read (an
  // engine exception included). False only when a waiting database was
  // dropped.
  bool readWaitingDocument() const;
  // Whether the database of that name is registered or waits for its
  // document; reads nothing.
  bool isOpen(const std::string& databaseName) const;

  // Runs MQL text without printing; true only when both the database and the
  // compiler succeeded. False for a null environment or an unknown name.
  static bool executeMQL(KorpexEnv* pEnv, const std::string& mql);
  bool executeMQL(const std::string& databaseName, const std::string& mql);

  // The registered engine of that name, or the waiting one (whose document
  // stays unread).
  KorpexEnv* getKorpexEnv(const std::string& databaseName) const;

  // The base64 text of the stored image of that name in "latin", or "".
  std::string getImageData(const std::string& imageName);

  // Parses a content document and registers it under the database name
  // (replacing an earlier entry of that name) with no engine behind it, for
  // tests and tools without a content database; image fetches then answer
  // "". A document that does not parse registers nothing; the answer tells
  // which happened.
  bool addDocument(const std::string& databaseName, const std::string& documentText);

  // Reads a waiting document first.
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
  // The second half of addDatabase: reads the document with the engine and
  // registers both, or nothing (false). Engine exceptions pass.
  bool registerWithDocument(const std::string& databaseName, std::unique_ptr<KorpexEnv> env) const;

  // An engine is registered only together with its parsed document; the
  // waiting database is in neither map. Reading the waiting document is
  // part of every lookup, hence mutable.
  mutable std::map<std::string, std::unique_ptr<KorpexEnv>> m_environments;
  mutable std::map<std::string, std::unique_ptr<JSONValue>> m_roots;
  mutable std::string m_waitingName;
  mutable std::unique_ptr<KorpexEnv> m_waitingEnv;
  // By the "images" object they index; emptied whenever a document goes.
  mutable std::map<const JSONValue*, std::unique_ptr<FormTagIndex>> m_formIndexes;
};

// GetProgramBaseDir() + "Resources/" + name.
std::string getResourcePath(const std::string& name);

// getImageData on the application's VRMEnv; throws KorpexException when the
// application has none.
std::string getStoredImageData(const std::string& imageName);

#endif  // APP_VRMENV_H

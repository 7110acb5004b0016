// The word forms of one language's content, read once per document: for
// every form id, in the order of getImageIds, its "tags" text and its lemma,
// with the analyses of each distinct "tags" text. The question and answer
// pages walk this instead of looking up and copying every form again; what
// a lookup would have thrown is kept and thrown where the walk reaches it.
#ifndef APP_FORM_TAG_INDEX_H
#define APP_FORM_TAG_INDEX_H

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class JSONValue;
struct JSONText;

class FormTagIndex {
 public:
  // The texts are those of the document, which the index points into.
  struct Form {
    const JSONText* id;
    int text;                // index of its "tags" text; -1 when reading it failed
    const JSONText* lemma;   // its "lemma" text; null when it is no string (read as "")
    int failure;             // index of its failures, or -1
  };
  // The messages of a form's failed lookups, in the order they are made.
  struct Failure {
    std::string tags;   // of the "tags" lookup, or empty
    std::string lemma;  // of the "lemma" lookup, or empty
  };

  // images: the language's "imagelist" → "images" object; language names
  // it in the messages.
  FormTagIndex(const std::string& language, const JSONValue& images);

  const std::vector<Form>& forms() const { return m_forms; }
  const Failure& failure(const Form& form) const { return m_failures[static_cast<std::size_t>(form.failure)]; }
  static bool lemmaIs(const Form& form, const std::string& lemma);
  // The distinct "tags" texts.
  std::size_t textCount() const { return m_texts.size(); }
  const std::string& text(int index) const { return m_texts[static_cast<std::size_t>(index)]; }
  // The analyses of a text, each enclosed in colons (getImageTagList).
  const std::vector<std::string>& analyses(int index) const { return m_analyses[static_cast<std::size_t>(index)]; }
  // The forms of a lemma, in order; only when no lookup failed anywhere.
  const std::vector<std::size_t>* formsOfLemma(const std::string& lemma) const;

 private:
  std::vector<Form> m_forms;
  std::vector<Failure> m_failures;
  std::vector<std::string> m_texts;
  std::vector<std::vector<std::string>> m_analyses;
  std::map<std::string, std::vector<std::size_t>> m_byLemma;
};

#endif  // APP_FORM_TAG_INDEX_H

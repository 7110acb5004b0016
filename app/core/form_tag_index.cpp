/*
 * Reads all forms of a language in the constructor and answers later questions from the lists
 * built there. Forms with the same tags text share one entry, so each distinct text is split into
 * analyses once. A failed lookup does not stop the reading: its message is stored and the form
 * refers to it by index.
 */
#include "form_tag_index.h"

#include <cstring>
#include <unordered_map>

#include "json_value.h"
#include "tags.h"

namespace {

std::string quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

// The messages are those of getImageListEntry for the list "images".
FormTagIndex::FormTagIndex(const std::string& language, const JSONValue& images) {
  const std::string path = "imagelist[" + quoted(language) + "][" + quoted("images") + "]";
  std::unordered_map<std::string, int> textIndex;
  const JSONValue::Object& members = images.getMembers();
  m_forms.reserve(members.size());
  for (const JSONValue::Member& member : members) {
    Form form{member.key, -1, nullptr, -1};
    Failure failure;
    const JSONValue* tags = member.value->getObjectValue("tags");
    if (tags == nullptr) {
      failure.tags = path + "[" + quoted(member.key->str()) + "] does not have entry " + quoted("tags");
    } else {
      // Offers the next free index; emplace ignores it when the text is already known. Texts x, y,
      // x thus get the indexes 0, 1, 0, and m_texts and m_analyses must grow together to stay in
      // step.
      auto inserted = textIndex.emplace(tags->getString(), static_cast<int>(m_texts.size()));
      if (inserted.second) {
        m_texts.push_back(inserted.first->first);
        std::vector<std::string> analyses;
        for (const std::string& analysis : splitTagsText(m_texts.back())) analyses.push_back(":" + analysis + ":");
        m_analyses.push_back(std::move(analyses));
      }
      form.text = inserted.first->second;
    }
    const JSONValue* lemma = member.value->getObjectValue("lemma");
    if (lemma == nullptr) {
      failure.lemma = path + "[" + quoted(member.key->str()) + "] does not have entry " + quoted("lemma");
    } else {
      form.lemma = lemma->getText();
    }
    if (!failure.tags.empty() || !failure.lemma.empty()) {
      form.failure = static_cast<int>(m_failures.size());
      m_failures.push_back(std::move(failure));
    }
    // The size before the push is the position this form is about to take. A form without a lemma
    // text is filed under "", in agreement with lemmaIs.
    m_byLemma[form.lemma != nullptr ? form.lemma->str() : std::string()].push_back(m_forms.size());
    m_forms.push_back(form);
  }
}

bool FormTagIndex::lemmaIs(const Form& form, const std::string& lemma) {
  if (form.lemma == nullptr) return lemma.empty();
  return form.lemma->compare(lemma.data(), lemma.size()) == 0;
}

const std::vector<std::size_t>* FormTagIndex::formsOfLemma(const std::string& lemma) const {
  // Null means that some lookup failed and the lemma index is withheld; an unknown lemma gives an
  // empty list instead. Callers must keep the two apart.
  if (!m_failures.empty()) return nullptr;
  // Static, so the returned pointer stays valid after the call.
  static const std::vector<std::size_t> kNone;
  auto it = m_byLemma.find(lemma);
  return it == m_byLemma.end() ? &kNone : &it->second;
}

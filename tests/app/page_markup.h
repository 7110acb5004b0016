// Reads a quiz page with the HTML engine's markup parser and keeps what a
// learner can see and submit: images, the text, and each form's action,
// hidden fields, radio boxes and drop-down lists. A page the parser refuses
// throws its NuboQDException.
#ifndef TESTS_APP_PAGE_MARKUP_H
#define TESTS_APP_PAGE_MARKUP_H

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "nubo_qd_parser.h"
#include "string_func.h"
#include "quiz_url.h"

namespace page_markup {

struct Option {
  std::string value;
  std::string label;
  bool selected;
};

struct Choice {  // a radio box or a drop-down list
  std::string name;
  bool disabled = false;
  std::vector<Option> options;
};

struct Form {
  std::string action;
  std::map<std::string, std::string> hidden;
  std::vector<Choice> choices;
  std::string submit;

  const Choice* choice(const std::string& name) const {
    for (const Choice& c : choices) {
      if (c.name == name) return &c;
    }
    return nullptr;
  }
  // The address the page view makes of a submission: the action, "?", and
  // the names and values in ascending order of the names, percent-encoded.
  std::string submission(const std::map<std::string, std::string>& picked) const {
    std::map<std::string, std::string> values = hidden;
    for (const Choice& c : choices) {
      for (const Option& o : c.options) {
        if (o.selected) values[c.name] = o.value;
      }
    }
    for (const auto& p : picked) values[p.first] = p.second;
    std::string url = action;
    const char* separator = "?";
    for (const auto& v : values) {
      url += separator + urlEncode(v.first) + "=" + urlEncode(v.second);
      separator = "&";
    }
    return url;
  }
};

struct Page {
  std::vector<std::string> images;
  std::vector<Form> forms;
  std::string text;  // the character data, joined
};

class Reader : public NuboQDDocHandler {
 public:
  explicit Reader(Page& page) : m_page(page) {}
  void startElement(const std::string& name, const NuboAttributeMap& a) override {
    auto get = [&](const char* key) {
      auto it = a.find(key);
      return it == a.end() ? std::string() : it->second;
    };
    if (name == "img") m_page.images.push_back(get("src"));
    if (name == "form") {
      m_page.forms.emplace_back();
      m_page.forms.back().action = get("action");
    }
    if (m_page.forms.empty()) return;
    Form& form = m_page.forms.back();
    if (name == "input" && get("type") == "hidden") form.hidden[get("name")] = get("value");
    if (name == "input" && get("type") == "submit") form.submit = get("value");
    if (name == "radiobox" || name == "select") {
      form.choices.push_back(Choice{get("name"), get("disabled") == "true", {}});
    }
    if (name == "option" && !form.choices.empty()) {
      form.choices.back().options.push_back(Option{get("value"), get("label"), get("selected") == "true"});
    }
  }
  void endElement(const std::string&) override {}
  void startDocument() override {}
  void endDocument() override {}
  void characters(const std::string& text) override { m_page.text += text; }
  void comment(const std::string&) override {}

 private:
  Page& m_page;
};

inline std::string toUTF8(const std::wstring& page) {
  std::string text;
  for (wchar_t c : page) {
    std::string bytes;
    codePointToUTF8(static_cast<long>(c), bytes);
    text += bytes;
  }
  return text;
}

inline Page read(const std::wstring& markup) {
  Page page;
  Reader reader(page);
  std::istringstream in(toUTF8(markup));
  NuboQDParser parser;
  parser.parse(&reader, &in);
  return page;
}

}  // namespace page_markup

#endif  // TESTS_APP_PAGE_MARKUP_H

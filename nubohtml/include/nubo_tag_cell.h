// Markers of block elements in the cell tree. The tree keeps no element
// structure of its own, so the page builder leaves an invisible tag cell
// where a block starts and where it ends; copying a selection as markup reads
// them back.
#ifndef NUBO_TAG_CELL_H
#define NUBO_TAG_CELL_H

#include <wx/string.h>

#include <map>
#include <memory>
#include <string>

#include "nubo_html_cell.h"

// One tag: its name, its form and its attributes (UTF-8).
class NuboMiniDOMTag {
 public:
  enum Kind { kEmptyElementTag = 0, kStartTag = 1, kEndTag = 2 };

  NuboMiniDOMTag(const std::string& name, int kind) : m_name(name), m_kind(kind) {}
  NuboMiniDOMTag(const std::string& name, int kind, const std::map<std::string, std::string>& attributes)
      : m_name(name), m_kind(kind), m_attributes(attributes) {}
  virtual ~NuboMiniDOMTag() {}

  void SetAttribute(const std::string& name, const std::string& value) { m_attributes[name] = value; }
  // The tag's markup, attributes in the byte order of their names. Throws
  // NuboException for a kind outside the three above.
  virtual wxString ToString() const;
  // Quotes, ampersands and angle brackets as entities; every other byte kept.
  static std::string EscapeAttributeValue(const std::string& value);

  const std::string& GetName() const { return m_name; }
  int GetKind() const { return m_kind; }

 private:
  std::string m_name;
  int m_kind;
  std::map<std::string, std::string> m_attributes;
};

// An invisible leaf of no size holding a tag (or none).
class NuboHtmlTagCell : public NuboHtmlCell {
 public:
  // Takes the tag.
  explicit NuboHtmlTagCell(NuboMiniDOMTag* tag) : m_tag(tag) {}
  wxString ConvertToHtml() const override;
  const NuboMiniDOMTag* GetTag() const { return m_tag.get(); }

 private:
  std::unique_ptr<NuboMiniDOMTag> m_tag;
};

#endif  // NUBO_TAG_CELL_H

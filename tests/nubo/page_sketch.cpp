/*
 * Builds a tree of layout cells from chained calls. open() pushes a container onto m_stack, the
 * calls that add content insert into the container on top, and close() drops back to the one
 * around it. m_tags grows and shrinks in step with m_stack, while separate stacks of lists and
 * tables let li, tr and td find the innermost list or table. m_lastWord runs through the text
 * calls so that each word or blank can be glued to the one before it. Calls must nest as markup
 * does, with li inside a list and tr and td inside a table.
 */
#include "page_sketch.h"

#include <wx/tokenzr.h>

// The root is the bottom entry of both stacks, so current() is valid before any open(). m_root
// owns it and the stack holds plain pointers.
PageSketch::PageSketch(wxScrolledWindow* view)
    : m_canvas(8, 8),
      m_dc(m_canvas),
      m_fonts(&m_dc, 100),
      m_root(new NuboHtmlContainerCell()),
      m_lastWord(nullptr),
      m_view(view),
      m_form(nullptr) {
  m_stack.push_back(m_root.get());
  m_tags.push_back("body");
  // The page starts with the colour and font in force, as built pages do.
  m_root->InsertCell(new NuboHtmlColourCell(*wxBLACK, NuboHtmlColourCell::kForeground));
  m_root->InsertCell(new NuboHtmlFontCell(*m_fonts.ApplyFont(m_spec), false));
}

NuboHtmlContainerCell* PageSketch::openBlock(const NuboHtmlTag& tag, const std::string& name) {
  NuboHtmlContainerCell* block = new NuboHtmlContainerCell(current());
  // A center block ignores any align attribute, since only the other branch reads it from the tag.
  if (name == "center")
    block->SetAlignHor(NuboHtmlContainerCell::kAlignCenter);
  else
    block->SetAlignHor(tag);
  wxString style;
  block->SetMarginsAndPaddings(name, tag, style, 10);
  block->SetWidthFloat(tag, 1.0);
  block->SetDirection(tag);
  wxColour background;
  if (tag.HasParam("BGCOLOR") && tag.GetParamAsColour("BGCOLOR", &background)) block->SetBackgroundColour(background);
  return block;
}

PageSketch& PageSketch::open(const std::string& name, const NuboAttributeMap& attributes) {
  NuboHtmlTag tag(name, attributes);
  NuboHtmlContainerCell* next = nullptr;
  if (name == "ul" || name == "ol") {
    NuboHtmlListCell* list = new NuboHtmlListCell(current());
    list->SetIndent(20, NuboHtmlContainerCell::kLeft);
    m_lists.push_back(list);
    // A ul gets a counter too, though it shows no numbers, so that close() can pop both list
    // stacks together for either kind.
    m_itemNumbers.push_back(0);
    next = list;
  } else if (name == "li") {
    NuboHtmlListCell* list = m_lists.back();
    NuboHtmlContainerCell* mark = new NuboHtmlContainerCell(list);
    NuboHtmlContainerCell* content = new NuboHtmlContainerCell(list);
    // The li itself is pushed only at the end of open(), so the back of m_tags is still the
    // enclosing tag. In an ol the counter goes from 0 to 1 before it is printed, giving "1." for
    // the first item; a nested list counts on its own.
    if (m_tags.back() == "ul")
      mark->InsertCell(new NuboHtmlListmarkCell(m_dc, *wxBLACK));
    else
      mark->InsertCell(new NuboHtmlWordCell(wxString::Format("%d.", ++m_itemNumbers.back()), m_dc));
    list->AddRow(mark, content);
    next = new NuboHtmlListcontentCell(content);
  } else if (name == "table") {
    NuboHtmlTableCell* table = new NuboHtmlTableCell(current(), tag, 1.0);
    if (tag.HasParam("WIDTH"))
      table->SetWidthFloat(tag, 1.0);
    else
      table->SetWidthFloat(0, NuboHtmlContainerCell::kUnitsPixels);
    m_tables.push_back(table);
    next = table;
  } else if (name == "tr") {
    m_tables.back()->AddRow(tag);
    // A row has no container of its own, so the table goes on the stack a second time. Closing the
    // tr removes that duplicate and leaves the table current for the next row.
    next = m_tables.back();
  } else if (name == "td" || name == "th") {
    NuboHtmlContainerCell* cell = new NuboHtmlContainerCell(m_tables.back());
    m_tables.back()->AddCell(cell, tag);
    cell->SetAlignHor(tag);
    next = cell;
  } else {
    next = openBlock(tag, name);
  }
  m_stack.push_back(next);
  m_tags.push_back(name);
  // Clearing this keeps the first word of the new block from being glued to a word outside it.
  m_lastWord = nullptr;
  return *this;
}

// Undoes one open(). It must not be called more often than open(), or the root itself is popped.
// The font spec is left alone, so a size or weight set inside a block stays in force after it.
PageSketch& PageSketch::close() {
  const std::string name = m_tags.back();
  if (name == "ul" || name == "ol") {
    m_lists.pop_back();
    m_itemNumbers.pop_back();
  } else if (name == "table") {
    m_tables.pop_back();
  }
  m_stack.pop_back();
  m_tags.pop_back();
  m_lastWord = nullptr;
  return *this;
}

NuboHtmlWordCell* PageSketch::addWord(NuboHtmlWordCell* word) {
  current()->InsertCell(word);
  word->GlueToPrevious(m_lastWord);
  m_lastWord = word;
  return word;
}

PageSketch& PageSketch::text(const wxString& words) {
  // Each token keeps its trailing space, so every space yields a blank cell of its own. "a  b"
  // splits into "a ", " " and "b", which become word, blank, blank, word.
  wxStringTokenizer tokens(words, " ", wxTOKEN_RET_DELIMS);
  while (tokens.HasMoreTokens()) {
    wxString token = tokens.GetNextToken();
    bool blank = token.EndsWith(" ");
    if (blank) token.RemoveLast();
    if (!token.empty()) addWord(new NuboHtmlWordCell(token, m_dc));
    if (blank)
      addWord(new NuboHtmlWordCell(m_fonts.GetSpaceWidth(), m_fonts.GetSpaceHeight(), m_fonts.GetSpaceDescent()));
  }
  return *this;
}

PageSketch& PageSketch::br() {
  current()->InsertCell(new NuboHtmlLineBreakCell(m_dc.GetCharHeight()));
  return *this;
}

// m_lastWord is kept, so text that continues after a change of font is still glued to the word
// before it.
PageSketch& PageSketch::font(int sizePercent, bool bold) {
  m_spec.sizePercent = sizePercent;
  m_spec.bold = bold;
  current()->InsertCell(new NuboHtmlFontCell(*m_fonts.ApplyFont(m_spec), false));
  return *this;
}

PageSketch& PageSketch::colour(const wxColour& colour) {
  current()->InsertCell(new NuboHtmlColourCell(colour, NuboHtmlColourCell::kForeground));
  return *this;
}

PageSketch& PageSketch::img(const wxString& path, int width, int height, int alignment, double imageScale) {
  wxFileSystem fs;
  std::unique_ptr<wxFSFile> file(path.empty() ? nullptr : fs.OpenFile(path));
  current()->InsertCell(new NuboHtmlImageCell(nullptr, file.get(), width, height, alignment, imageScale, 1.0, ""));
  // The next word starts a new glue chain, as the image now stands between it and the last word.
  m_lastWord = nullptr;
  return *this;
}

PageSketch& PageSketch::widget(const std::string& kind, const wxArrayString& items) {
  // The form is made with the first widget and shared by all later ones.
  if (!m_form) m_form = m_forms.AddForm(1, "GET", "quiz://latin/answer");
  wxWindow* panel = nullptr;
  NuboHtmlFormControl* control = nullptr;
  const int id = NuboNextFormWidgetId();
  if (kind == "submit") {
    panel = new NuboHtmlButtonPanel(m_view, id, "Answer", 1, wxDefaultSize, "go");
    control = new NuboHtmlFormControl(1, NuboHtmlFormControl::kSubmit, -1, -1, "go");
    control->AddOption("Answer", "Answer");
  } else if (kind == "radio") {
    NuboHtmlRadioBoxPanel* radio = new NuboHtmlRadioBoxPanel(true, 0, m_view, id, "Case", wxDefaultPosition,
                                                             wxDefaultSize, items, 1, wxRA_SPECIFY_ROWS, "case");
    control = new NuboHtmlFormControl(1, NuboHtmlFormControl::kRadioBox, -1, -1, "case");
    control->radioBoxPanel = radio;
    panel = radio;
  } else if (kind == "select") {
    NuboHtmlComboBoxPanel* combo = new NuboHtmlComboBoxPanel(0, m_view, id, items.empty() ? "" : items[0],
                                                             wxDefaultPosition, wxDefaultSize, items, wxCB_READONLY,
                                                             1, false, "number");
    control = new NuboHtmlFormControl(1, NuboHtmlFormControl::kDropDown, -1, -1, "number");
    control->comboBoxPanel = combo;
    panel = combo;
  } else {
    NuboHtmlTextInputPanel* input = new NuboHtmlTextInputPanel(true, 1, "", m_view, id, wxDefaultPosition,
                                                               wxSize(120, -1), 0, true, "text_input");
    control = new NuboHtmlFormControl(1, NuboHtmlFormControl::kTextInput, 20, -1, "form");
    control->textInputPanel = input;
    panel = input;
  }
  for (const wxString& item : items) control->AddOption(item.ToStdString(), item.ToStdString());
  NuboHtmlWidgetCell* cell = new NuboHtmlWidgetCell(panel);
  control->widgetCell = cell;
  m_form->AddControl(control);
  current()->InsertCell(cell);
  m_lastWord = nullptr;
  return *this;
}

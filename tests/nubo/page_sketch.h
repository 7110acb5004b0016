// PageSketch builds a cell tree by hand the way the page builder will build
// it from markup, so that a layout test reads like the page it stands for:
//
//   PageSketch page;
//   page.open("p", {{"align", "justify"}}).text("Arma virumque cano").close();
//
// Words are measured in Arial (Liberation Sans) at 14 points on a memory
// device context; blocks take their alignment, margins, paddings, width and
// direction from their attributes as the builder's block tags do.
#ifndef TESTS_NUBO_PAGE_SKETCH_H
#define TESTS_NUBO_PAGE_SKETCH_H

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/filesys.h>
#include <wx/scrolwin.h>

#include <memory>
#include <string>
#include <vector>

#include "nubo_container_cell.h"
#include "nubo_font_spec.h"
#include "nubo_forms.h"
#include "nubo_html_tag.h"
#include "nubo_image_cell.h"
#include "nubo_list_cell.h"
#include "nubo_small_cells.h"
#include "nubo_table_cell.h"
#include "nubo_widget_cell.h"
#include "nubo_word_cell.h"

class PageSketch {
 public:
  // view: the scrolled window that form widgets are placed in, if any.
  explicit PageSketch(wxScrolledWindow* view = nullptr);

  NuboHtmlContainerCell* root() { return m_root.get(); }
  std::unique_ptr<NuboHtmlContainerCell> takeRoot() { return std::move(m_root); }
  NuboHtmlContainerCell* current() { return m_stack.back(); }
  wxDC& dc() { return m_dc; }

  // Blocks: p, div, center, h1 to h3, ul, ol, li, table, tr, td.
  PageSketch& open(const std::string& tag, const NuboAttributeMap& attributes = {});
  PageSketch& close();
  // Words and blanks, glued as the page builder glues them.
  PageSketch& text(const wxString& words);
  PageSketch& br();
  PageSketch& font(int sizePercent, bool bold = false);
  PageSketch& colour(const wxColour& colour);
  // An image from a file (none for a missing one) at a requested size.
  PageSketch& img(const wxString& path, int width = -1, int height = -1, int alignment = 8,
                  double imageScale = 1.0);
  // Form widgets of form 1: submit, radio, select, text.
  PageSketch& widget(const std::string& kind, const wxArrayString& items = wxArrayString());

  NuboHtmlForms& forms() { return m_forms; }

 private:
  NuboHtmlWordCell* addWord(NuboHtmlWordCell* word);
  NuboHtmlContainerCell* openBlock(const NuboHtmlTag& tag, const std::string& name);

  wxBitmap m_canvas;
  wxMemoryDC m_dc;
  NuboFontCache m_fonts;
  NuboFontSpec m_spec;
  std::unique_ptr<NuboHtmlContainerCell> m_root;
  std::vector<NuboHtmlContainerCell*> m_stack;
  std::vector<std::string> m_tags;
  NuboHtmlWordCell* m_lastWord;
  std::vector<NuboHtmlListCell*> m_lists;
  std::vector<int> m_itemNumbers;
  std::vector<NuboHtmlTableCell*> m_tables;
  wxScrolledWindow* m_view;
  NuboHtmlForms m_forms;
  NuboHtmlForm* m_form;
};

#endif  // TESTS_NUBO_PAGE_SKETCH_H

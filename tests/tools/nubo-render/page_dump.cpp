#include "page_dump.h"

#include <cxxabi.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <vector>

#include "nubo_container_cell.h"
#include "nubo_html_cell.h"
#include "nubo_text.h"

namespace {

std::string className(const NuboHtmlCell* cell) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(*cell).name(), nullptr, nullptr, &status),
                                              std::free);
  return status == 0 ? name.get() : typeid(*cell).name();
}

}  // namespace

std::string DumpCellTree(const NuboHtmlCell* root) {
  std::string out;
  // Depth-first without recursion: trees may be deep.
  std::vector<std::pair<const NuboHtmlCell*, int>> stack;
  if (root) stack.push_back({root, 0});
  while (!stack.empty()) {
    const NuboHtmlCell* cell = stack.back().first;
    int depth = stack.back().second;
    stack.pop_back();
    out += std::string(2 * depth, ' ') + className(cell) + " " + std::to_string(cell->GetPosX()) + "," +
           std::to_string(cell->GetPosY()) + " " + std::to_string(cell->GetWidth()) + "x" +
           std::to_string(cell->GetHeight());
    if (!cell->IsShown()) out += " hidden";
    if (cell->IsLeaf()) {
      wxString text = cell->ToText(nullptr);
      if (!text.empty()) out += " \"" + NuboToUTF8(text) + "\"";
    }
    out += "\n";
    std::vector<const NuboHtmlCell*> children;
    for (const NuboHtmlCell* c = cell->GetFirstChild(); c; c = c->GetNext()) children.push_back(c);
    for (size_t i = children.size(); i > 0; --i) stack.push_back({children[i - 1], depth + 1});
  }
  return out;
}

wxImage PaintPage(NuboHtmlContainerCell* root, int width) {
  root->Layout(width);
  const int w = std::max(1, std::max(width, root->GetWidth()));
  const int h = std::max(1, root->GetHeight());
  wxBitmap bitmap(w, h, 24);
  {
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    NuboDefaultHtmlRenderingStyle style;
    NuboHtmlRenderingInfo info;
    info.style = &style;
    info.viewBackground = *wxWHITE;
    dc.SetTextForeground(*wxBLACK);
    root->Draw(dc, 0, 0, 0, h, info);
    dc.SelectObject(wxNullBitmap);
  }
  return bitmap.ConvertToImage();
}

// The development tools' view of a laid-out cell tree: a text dump (class,
// position, size, text; one cell a line, indented by depth) and a painting
// of the whole page into an image. Tests use both on hand-built trees.
#ifndef NUBO_RENDER_PAGE_DUMP_H
#define NUBO_RENDER_PAGE_DUMP_H

#include <wx/image.h>
#include <wx/string.h>

#include <string>

class NuboHtmlCell;
class NuboHtmlContainerCell;

// One line per cell: "Class x,y wxh" and, for leaves with text, the text in
// double quotes; hidden cells are marked "hidden". With details, what the
// page builder decided is added where it differs from a cell's defaults:
// fonts, colours, links, script shifts, block markers, alignment,
// white-space mode, indents, backgrounds, borders, rules and widgets.
std::string DumpCellTree(const NuboHtmlCell* root, bool details = false);

// Lays the root out at the width and paints the whole page (its full
// height, at least one pixel, at most 8192 pixels each way) on a white
// background.
wxImage PaintPage(NuboHtmlContainerCell* root, int width);

#endif  // NUBO_RENDER_PAGE_DUMP_H

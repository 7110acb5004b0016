// What the page builder records outside the cell tree (forms, the view's
// background) and how it copes with markup that does not close what it
// opens.
#include <gtest/gtest.h>
#include <wx/scrolwin.h>

#include <fstream>
#include <sstream>

#include "colour_printing.h"
#include "nubo_exception.h"
#include "nubo_forms.h"
#include "nubo_tag_cell.h"
#include "page_builder.h"

namespace {

// Binary mode keeps the bytes of the page, line ends included, as they are on disk. A file that
// can't be opened gives an empty string instead of an error here, so callers have to notice that
// themselves: one through its page.ok check, the other through its count of refusals.
std::string readPage(const std::string& name) {
  std::ifstream in(std::string(TEST_SOURCE_DIR) + "/pages/builder/" + name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A view that records what the page builder asks of it.
class RecordingView : public wxScrolledWindow, public NuboHtmlWindowInterface {
 public:
  // Starts imageRepeat at -1, the value that stands for no image having been set.
  explicit RecordingView(wxWindow* parent) : wxScrolledWindow(parent), imageRepeat(-1) {}
  void SetViewTitle(const wxString&) override {}
  void NotifyLinkClicked(const NuboHtmlLinkInfo&) override {}
  int AskOpenUrl() override { return 0; }
  wxPoint CellToWindowCoords(const NuboHtmlCell*, const wxPoint& pos) const override { return pos; }
  wxWindow* GetViewWindow() override { return this; }
  wxColour GetViewBackgroundColour() const override { return background; }
  // Keeps the colour, so GetViewBackgroundColour hands the same one back, and reports success.
  bool SetViewBackgroundColour(const wxColour& colour) override {
    background = colour;
    return true;
  }
  void SetViewBackgroundImage(const wxBitmap& bitmap, int repeat) override {
    image = bitmap;
    imageRepeat = repeat;
  }
  void SetViewStatusText(const wxString&) override {}
  wxCursor GetViewCursor(int) const override { return wxCursor(); }

  wxColour background;
  wxBitmap image;
  int imageRepeat;
};

TEST(NuboPageBuilder, FormsRecordTheirControls) {
  MarkupPages pages;
  BuiltPage page = pages.build(readPage("forms.html"));
  ASSERT_TRUE(page.ok) << page.error;
  ASSERT_TRUE(page.forms);
  // Forms are numbered from 1 in page order, so the page's second form is GetForm(2) below.
  NuboHtmlForm* form = page.forms->GetForm(1);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->method, "POST");
  EXPECT_EQ(form->action, "quiz://latin/answer");
  std::string summary;
  // Each control becomes one line of name:kind:selected:size, then its flags, then its options as
  // value=label pairs. The expected text holds no ":no widget", so every control other than a
  // hidden one must have its widget cell. The three options on the submit line belong to a single
  // control. The lines are compared as one string, so the order of the control list matters too:
  // here it runs by name from casus to submit.
  for (NuboHtmlFormControl* c : form->GetControlList()) {
    summary += c->name + ":" + std::to_string(c->kind) + ":" + std::to_string(c->selected) + ":" +
               std::to_string(c->size) + (c->disabled ? ":disabled" : "") + (c->submitOnSelect ? ":submits" : "") +
               (c->kind != NuboHtmlFormControl::kHidden && !c->widgetCell ? ":no widget" : "");
    for (const auto& option : c->options) summary += " " + option.first + "=" + option.second;
    summary += "\n";
  }
  EXPECT_EQ(summary,
            "casus:3:1:120:submits nom=nominativus gen=genetivus\n"
            "forma:4:0:10 rosa=\n"
            "numerus:2:0:-1:disabled sg=singularis pl=pluralis\n"
            "quiz:1:0:-1 7=\n"
            "submit:0:0:-1 Responde=Responde Second=Second hidden_value=hidden_value\n");
  NuboHtmlForm* second = page.forms->GetForm(2);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->method, "GET");
  EXPECT_EQ(second->action, "");
}

TEST(NuboPageBuilder, SubmitWithoutValueIsLabelledSubmit) {
  MarkupPages pages;
  BuiltPage page = pages.build(MarkupPages::document("<form><input type=\"submit\" value=\"\"/></form>"));
  ASSERT_TRUE(page.ok) << page.error;
  // An empty value still counts as an option, and a button without a name is found under "submit".
  EXPECT_EQ(page.forms->GetForm(1)->GetControl("submit")->options.size(), 1u);
  EXPECT_NE(DumpCellTree(page.root.get(), true).find("button \"\""), std::string::npos);
}

TEST(NuboPageBuilder, ControlsNeedAWindow) {
  // Without a window the constructor leaves settings.window as PageSettings sets it up, so there
  // is no parent for a text field.
  MarkupPages pages(false);
  BuiltPage page = pages.build(MarkupPages::document("<form><input type=\"text\"/></form>"));
  EXPECT_FALSE(page.ok);
  EXPECT_EQ(page.error, "An unknown exception occurred while parsing HTML.");
  // An input without a type makes no widget and so builds without a window. Using the same pages
  // object again also shows that a refused build does not spoil the next one.
  page = pages.build(MarkupPages::document("<form><input name=\"hidden only\"/></form>"));
  EXPECT_TRUE(page.ok) << page.error;
}

TEST(NuboPageBuilder, BodySetsTheViewsBackground) {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "view");
  RecordingView* view = new RecordingView(frame);
  MarkupPages pages;
  // Replaces the window that MarkupPages made for itself. Its own frame still goes away in its
  // destructor, while the view here belongs to the frame of this test.
  pages.settings().window = view;
  struct Case {
    const char* attributes;
    wxColour colour;
    int repeat;  // -1: no image
  } cases[] = {
      {"", *wxWHITE, -1},
      {" bgcolor=\"navy\"", wxColour(0, 0, 128), -1},
      {" bgcolor=\"no colour\"", *wxWHITE, -1},
      {" background=\"../../images/sky-100x50.png\" background-repeat=\"repeat-y\"", *wxWHITE, 2},
      {" background=\"../../images/sky-100x50.png\" background-repeat=\"sideways\"", *wxWHITE, 3},
      {" background=\"../../images/missing.png\"", *wxWHITE, -1},
  };
  for (const Case& c : cases) {
    // The view outlives each page, so what the last case left must be wiped. Otherwise the 3
    // recorded for "sideways" would still be there when the missing image expects -1. An unset
    // colour also differs from white, so the cases expecting white prove that the builder really
    // set it.
    view->background = wxColour();
    view->image = wxBitmap();
    view->imageRepeat = -1;
    BuiltPage page = pages.build(MarkupPages::document("<p>x</p>", c.attributes));
    ASSERT_TRUE(page.ok) << page.error;
    EXPECT_EQ(view->background, c.colour) << c.attributes;
    EXPECT_EQ(view->imageRepeat, c.repeat) << c.attributes;
    // Bitmap and repeat have to arrive together: 2 and 3 come with a valid image, -1 with none. A
    // missing image file therefore leaves the view without a picture but does not refuse the page.
    EXPECT_EQ(view->image.IsOk(), c.repeat >= 0) << c.attributes;
    // The body's block carries the page colour too.
    EXPECT_NE(DumpCellTree(page.root.get(), true).find(" bg=" + c.colour.GetAsString(wxC2S_HTML_SYNTAX).ToStdString()),
              std::string::npos)
        << c.attributes;
  }
  frame->Destroy();
}

// The parser counts only depth, so end tags may close what was never opened
// or leave blocks open; the tree must still lay out, draw and go away.
TEST(NuboPageBuilder, UnmatchedEndTagsLeaveAUsableTree) {
  // As many end tags as start tags, as the parser wants, but not theirs.
  const char* pages[] = {
      "<p><div><table><tr><td><ul><li><sc>deep</b></b></b></b></b></b></b></b>after",
      "<b><i><u><em><sup>x</td></td></td></td></td>y",
      "<ol><li><table><tr><td>cell</li></ol></dl></table></div>z",
      "<div><center><p>x</table></table></ul>w",
      "<sc><sc><font color=\"red\">x</p></p></p>v",
      "<a href=\"x\"><b>y</a></a>",
  };
  MarkupPages markup;
  // The first body shows the pattern: it opens eight tags from p to sc and closes them with eight
  // </b>, so the depth comes out right although no end tag fits.
  for (const char* body : pages) {
    BuiltPage page = markup.build(MarkupPages::document(body));
    if (!page.ok) {
      // Only the link stack refuses stray end tags.
      EXPECT_STREQ(body, pages[5]);
      // The body opens a and b, then closes a twice. The first </a> takes the link that was
      // opened, the second finds none left, although the depth is balanced.
      EXPECT_EQ(page.error, "</a> encountered without start-tag <a>. Please inform the publisher of this software.")
          << body;
      // A refused page has no root, so nothing below may touch it.
      continue;
    }
    page.root->Layout(300);
    EXPECT_GT(page.root->GetHeight(), 0) << body;
    // Painting walks the whole tree, and the page is freed at the end of each round, so drawing
    // and freeing are tried for every body that builds.
    PaintPage(page.root.get(), 300);
  }
}

// Every prefix of a page either builds or is refused; nothing it built is
// left behind (the sanitizer build checks the freeing).
TEST(NuboPageBuilder, TruncatedPagesAreRefusedCleanly) {
  MarkupPages pages;
  for (const char* name : {"forms.html", "tables.html", "lists.html"}) {
    const std::string markup = readPage(name);
    int refused = 0;
    // Cuts after 0, 7, 14 and so on bytes, so the first prefix is empty and others can end inside
    // a tag or an attribute value. The whole page is not among them.
    for (size_t length = 0; length < markup.size(); length += 7) {
      BuiltPage page = pages.build(markup.substr(0, length));
      if (page.ok) continue;
      ++refused;
      EXPECT_FALSE(page.root);
      EXPECT_FALSE(page.forms);
      EXPECT_FALSE(page.error.empty());
    }
    // Guards against a run that checks nothing: a page file that could not be read gives no
    // prefixes at all and leaves the count at 0.
    EXPECT_GT(refused, 0) << name;
  }
}

TEST(NuboMiniDOMTag, MarkupOfTags) {
  NuboMiniDOMTag div("div", NuboMiniDOMTag::kStartTag);
  EXPECT_EQ(div.ToString(), "<div>");
  EXPECT_EQ(NuboMiniDOMTag("div", NuboMiniDOMTag::kEndTag).ToString(), "</div>");
  EXPECT_EQ(NuboMiniDOMTag("hr", NuboMiniDOMTag::kEmptyElementTag).ToString(), "<hr/>");
  NuboMiniDOMTag p("p", NuboMiniDOMTag::kStartTag);
  // The value holds the three characters escaped here: <, & and the double quote that would end
  // the attribute.
  p.SetAttribute("style", "x<y & \"z\"");
  EXPECT_EQ(p.ToString(), "<p style=\"x&lt;y &amp; &quot;z&quot;\">");
  NuboMiniDOMTag ordered("td", NuboMiniDOMTag::kEmptyElementTag);
  // Names are case-sensitive and come out sorted with capitals first, whatever the order of the
  // calls: b, a, B, a is written as B, a, b. Setting a again replaces "it's" with "1>0".
  ordered.SetAttribute("b", "2");
  ordered.SetAttribute("a", "it's");
  ordered.SetAttribute("B", "1");
  ordered.SetAttribute("a", "1>0");
  EXPECT_EQ(ordered.ToString(), "<td B=\"1\" a=\"1&gt;0\" b=\"2\"/>");
  // An apostrophe can stay because values are written in double quotes, and valid UTF-8 beyond
  // ASCII passes unchanged.
  EXPECT_EQ(NuboMiniDOMTag::EscapeAttributeValue("it's \xC3\xA6"), "it's \xC3\xA6");
  // A lone FF byte is not valid UTF-8 and is written as U+FFFD.
  EXPECT_EQ(NuboMiniDOMTag("p", 1, {{"bad", "\xFF"}}).ToString(), wxString::FromUTF8("<p bad=\"\xEF\xBF\xBD\">"));
  // Kind 3 is none of the three kinds, so this must throw; reaching the next statement is the
  // failure.
  try {
    NuboMiniDOMTag("p", 3).ToString();
    ADD_FAILURE() << "kind 3 was written";
  } catch (const NuboException& e) {
    EXPECT_EQ(e.what(), "NuboMiniDOMTag: m_kind wasn't kStartTag.");
  }
  EXPECT_EQ(NuboHtmlTagCell(nullptr).ConvertToHtml(), "");
  // The cell takes over the tag made with new, so the test does not delete it.
  NuboHtmlTagCell cell(new NuboMiniDOMTag("center", NuboMiniDOMTag::kStartTag));
  EXPECT_EQ(cell.ConvertToHtml(), "<center>");
  EXPECT_EQ(cell.GetWidth() + cell.GetHeight(), 0);
}

}  // namespace

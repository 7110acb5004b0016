/*
 * Checks how a tag built from an attribute map hands its attributes back: as upper-case text,
 * colours, whole numbers, percentages, lengths and inches. The conversion tests mostly build a tag
 * with one attribute, read it through the getter under test, and compare both the returned bool
 * and the output argument. Outputs start at a value that no successful case expects, such as -99,
 * so a refused read that still wrote something shows up. Null outputs are refused too, and the
 * toolkit assertions they raise are collected and compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/gdicmn.h>

#include "colour_printing.h"
#include "nubo_html_tag.h"
#include "toolkit_assertions.h"

namespace {

// The element name is fixed because the tests using this helper read only the attribute.
NuboHtmlTag tagWith(const std::string& name, const std::string& value) {
  return NuboHtmlTag("td", NuboAttributeMap{{name, value}});
}

TEST(NuboHtmlTag, NamesAndValuesInCapitals) {
  NuboHtmlTag tag("font", NuboAttributeMap{{"bgColor", "Navy"}, {"face", "Gentium Plus"}});
  EXPECT_EQ(tag.GetName(), "FONT");
  EXPECT_TRUE(tag.HasParam("BGCOLOR"));
  EXPECT_TRUE(tag.HasParam("bgcolor"));
  EXPECT_FALSE(tag.HasParam("COLOR"));
  EXPECT_EQ(tag.GetParam("Face"), "GENTIUM PLUS");
  // With true as second argument the value comes back inside double quotes.
  EXPECT_EQ(tag.GetParam("face", true), "\"GENTIUM PLUS\"");
  EXPECT_EQ(tag.GetParam("absent"), "");
  // The pairs are joined with nothing between them, so the closing quote of one value touches the
  // next name.
  EXPECT_EQ(tag.GetAllParams(), "BGCOLOR=\"NAVY\"FACE=\"GENTIUM PLUS\"");
  NuboHtmlTag quoted("p", NuboAttributeMap{{"title", "say \"hi\""}});
  // A value that itself holds double quotes is wrapped in single quotes instead.
  EXPECT_EQ(quoted.GetAllParams(), "TITLE='SAY \"HI\"'");
  NuboHtmlTag broken("p", NuboAttributeMap{{"title", "bad \xC3 byte"}});
  EXPECT_TRUE(broken.HasParam("TITLE"));
  // A byte that is not UTF-8 is U+FFFD; the rest of the value stays.
  EXPECT_EQ(broken.GetParam("TITLE"), wxString::FromUTF8("BAD \xEF\xBF\xBD BYTE"));
}

TEST(NuboHtmlTag, Colours) {
  struct Case {
    std::string text;
    bool ok;
    int red, green, blue;
  };
  const std::vector<Case> cases = {
      {"black", true, 0, 0, 0},       {"Silver", true, 192, 192, 192}, {"GRAY", true, 128, 128, 128},
      {"white", true, 255, 255, 255}, {"maroon", true, 128, 0, 0},     {"red", true, 255, 0, 0},
      {"purple", true, 128, 0, 128},  {"fuchsia", true, 255, 0, 255},  {"green", true, 0, 128, 0},
      {"lime", true, 0, 255, 0},      {"olive", true, 128, 128, 0},    {"yellow", true, 255, 255, 0},
      {"Navy", true, 0, 0, 128},      {"blue", true, 0, 0, 255},       {"teal", true, 0, 128, 128},
      {"aqua", true, 0, 255, 255},    {"#00ff00", true, 0, 255, 0},    {"#1A2b3C", true, 26, 43, 60},
  };
  for (const Case& c : cases) {
    wxColour colour;
    EXPECT_EQ(tagWith("bgcolor", c.text).GetParamAsColour("BGCOLOR", &colour), c.ok) << c.text;
    EXPECT_EQ(colour, wxColour(c.red, c.green, c.blue)) << c.text;
    EXPECT_EQ(colour.Alpha(), 255) << c.text;
  }
  // Anything else is the toolkit's verdict, which this engine passes on.
  for (const char* other : {"x", "", "#12", "#gg0000", "nocolour", "ORANGE", "rgb(1,2,3)"}) {
    // The expected result is asked of wxColour at run time, so names such as ORANGE follow the
    // toolkit's own colour list instead of a copy kept here.
    wxColour mine, toolkits;
    EXPECT_EQ(NuboHtmlTag::GetStringAsColour(other, &mine), toolkits.Set(wxString(other))) << other;
    if (toolkits.IsOk()) {
      EXPECT_EQ(mine, toolkits) << other;
    }
  }
  wxColour untouched(*wxRED);
  EXPECT_FALSE(tagWith("bgcolor", "nocolour").GetParamAsColour("BGCOLOR", &untouched));

  // Empties the record first, so that the comparison below sees just the two messages of the null
  // calls, joined by a bar.
  ToolkitAssertions::take();
  EXPECT_FALSE(NuboHtmlTag::GetStringAsColour("red", nullptr));
  EXPECT_FALSE(tagWith("bgcolor", "red").GetParamAsColour("BGCOLOR", nullptr));
  EXPECT_EQ(ToolkitAssertions::take(), "invalid colour argument|invalid colour argument");
}

TEST(NuboHtmlTag, Integers) {
  struct Case {
    std::string text;
    bool ok;
    int value;
  };
  // A leading blank is skipped and a px suffix in either case is accepted, but it must touch the
  // digits: "50px" gives 50 while "50 px" is refused. The 0 in refused rows is a filler that is
  // not compared.
  for (const Case& c : std::vector<Case>{{"50", true, 50},
                                         {"50px", true, 50},
                                         {"50PX", true, 50},
                                         {" 7", true, 7},
                                         {"-3", true, -3},
                                         {"50 px", false, 0},
                                         {"50%", false, 0},
                                         {"1.5", false, 0},
                                         {"px", false, 0},
                                         {"", false, 0}}) {
    int value = -99;
    EXPECT_EQ(tagWith("border", c.text).GetParamAsInt("BORDER", &value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : -99) << c.text;
  }
  int value = -99;
  EXPECT_FALSE(tagWith("border", "1").GetParamAsInt("WIDTH", &value));
  EXPECT_EQ(value, -99);
}

TEST(NuboHtmlTag, IntegersOrPercentages) {
  struct Case {
    std::string text;
    bool ok;
    int value;
    bool percent;
  };
  for (const Case& c : std::vector<Case>{{"50%", true, 50, true},
                                         {"50px", true, 50, false},
                                         {"50", true, 50, false},
                                         {"-20%", true, -20, true},
                                         {"50 px", false, -99, false},
                                         {"%", false, -99, true},
                                         {"50%px", false, -99, false},
                                         {"wide", false, -99, false}}) {
    int value = -99;
    // Starts as the opposite of the expected flag, so the check passes only if the getter writes
    // it, even when it refuses the value: "%" returns false and leaves the number at -99, yet sets
    // the flag to true.
    bool percent = !c.percent;
    EXPECT_EQ(tagWith("width", c.text).GetParamAsIntOrPercent("WIDTH", &value, &percent), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(percent, c.percent) << c.text;
  }
  int value = -99;
  // A plain 5 would have cleared this flag, so its staying true shows that WIDTH was not read in
  // place of the absent HEIGHT.
  bool percent = true;
  EXPECT_FALSE(tagWith("width", "5").GetParamAsIntOrPercent("HEIGHT", &value, &percent));
  EXPECT_TRUE(percent);  // an absent attribute touches nothing
}

TEST(NuboHtmlTag, Lengths) {
  struct Case {
    std::string text;
    bool ok;
    int value;
  };
  // Inches are multiplied by the last argument, here 72 pixels per inch: 1.5in gives 108. Plain
  // and px values are not scaled, and fractions are cut towards zero, so -2.9 gives -2 and not -3.
  for (const Case& c : std::vector<Case>{{"1.5in", true, 108},
                                         {"0.5IN", true, 36},
                                         {"12.7", true, 12},
                                         {"-3", true, -3},
                                         {"-2.9", true, -2},
                                         {"2.5px", true, 2},
                                         {"10pt", false, -99},
                                         {"50%", false, -99},
                                         {"in", false, -99},
                                         {"1e", false, -99},
                                         {"", false, -99}}) {
    int value = -99;
    EXPECT_EQ(tagWith("margin", c.text).GetParamAsLength("MARGIN", &value, 72.0), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  int value = -99;
  // The same scaling at another resolution: 2 times 96 is 192.
  EXPECT_TRUE(tagWith("margin", "2in").GetParamAsLength("MARGIN", &value, 96.0));
  EXPECT_EQ(value, 192);

  double inches = -1;
  EXPECT_TRUE(tagWith("size", "1.5in").GetParamAsInches("SIZE", &inches));
  EXPECT_DOUBLE_EQ(inches, 1.5);
  // Set back after the successful read left 1.5, so that the last check proves none of the three
  // refusals wrote to it. A number without the in suffix is refused here, though GetParamAsLength
  // takes it as pixels.
  inches = -1;
  EXPECT_FALSE(tagWith("size", "72").GetParamAsInches("SIZE", &inches));
  EXPECT_FALSE(tagWith("size", "xin").GetParamAsInches("SIZE", &inches));
  EXPECT_FALSE(tagWith("size", "1in").GetParamAsInches("WIDTH", &inches));
  EXPECT_EQ(inches, -1);
}

}  // namespace

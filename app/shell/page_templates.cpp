/*
 * Defines two page templates as constants; the header's extern declarations give them external
 * linkage, so it must stay included.
 */
#include "page_templates.h"

// The XML declaration must remain the very first characters. Being a raw string, the text keeps
// its quotes and line breaks.
const char kHomePageTemplate[] = R"(<?xml version='1.0' encoding='utf-8' ?>
<html>
<body padding="0" font-face="Open Sans">
<div padding="10">
<p>&#160;</p>
<h1 align="center"><font size="+16" color="#24356a">Welcome to Vormindel</font></h1>
{{ choose_language_section }}
<p align="center"><font size="22">Practice not only makes perfect. It
makes permanent.</font></p>
{{ message }}
</div>
</body>
</html>
)";

const char kStatisticsPageTemplate[] = R"(<?xml version='1.0' encoding='utf-8' ?>
<html>
<body padding="0" font-face="Open Sans">
<div padding="10">
<p>&#160;</p>
<div margin_left="20px" margin_right="20px">
<h1><font size="+16" color="#24356a">Vormindel Information</font></h1>
{{ message }}
</div>
</div>
</body>
</html>
)";

/*
 * Builds the About page on request by putting the web site's address into a fixed markup template.
 */
#include "about_page.h"

#include "string_func.h"

// A const array at namespace scope is private to its source file by default; the extern
// declaration in about_page.h is what lets other units link to it, so that include must stay.
const char kWebsiteAddress[] = "http://www.vormindel.org/";

namespace {

// The address is needed at four marks: two links, each using it as target and as shown text. The
// literal starts directly with the XML declaration, which must come first in a document.
const char kAboutTemplate[] = R"(<?xml version='1.0' encoding='utf-8' ?>
<html>
<body>
<h2>About this copy of Vormindel</h2>
<ul>
<li>Version: 1.8.1</li>
<li>Author: the Vormindel project</li>
<li>Web site: <a href="{{ site }}">{{ site }}</a></li>
</ul>
<h2>About Vormindel</h2>
<p>Vormindel quizzes you on the forms of words: it shows an inflected form and
asks what it is. A quiz can be multiple choice, where you pick the right analysis
from a list, or full parsing, where you give the form category by category, and
it can limit the number of questions.</p>
<p>Vormindel comes in editions for these languages:</p>
<ul>
<li>Latin (this edition)</li>
<li>Greek</li>
<li>Hebrew</li>
<li>Aramaic</li>
<li>Spanish</li>
<li>Italian</li>
</ul>
<p>More is on the web site: <a href="{{ site }}">{{ site }}</a>.</p>
<h2>The people behind Vormindel</h2>
<table border="1">
<tr><td><img src="imgfs:portrait-grammarian.png"/></td><td>The grammarian, who wrote the paradigms.</td></tr>
<tr><td><img src="imgfs:portrait-lexicographer.png"/></td><td>The lexicographer, who chose the words and their glosses.</td></tr>
<tr><td><img src="imgfs:portrait-scribe.png"/></td><td>The scribe, who wrote the quizzes.</td></tr>
<tr><td><img src="imgfs:portrait-engineer.png"/></td><td>The engineer, who built the program.</td></tr>
</table>
</body>
</html>
)";

}  // namespace

std::string GetAboutText() { return replaceSubstring(kAboutTemplate, "{{ site }}", kWebsiteAddress); }

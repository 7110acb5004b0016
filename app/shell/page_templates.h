// The markup templates of the two pages the main window writes itself. A
// placeholder is a name between "{{ " and " }}", filled by plain text
// replacement.
#ifndef APP_PAGE_TEMPLATES_H
#define APP_PAGE_TEMPLATES_H

// "{{ choose_language_section }}" and "{{ message }}".
extern const char kHomePageTemplate[];
// "{{ message }}".
extern const char kStatisticsPageTemplate[];

#endif  // APP_PAGE_TEMPLATES_H

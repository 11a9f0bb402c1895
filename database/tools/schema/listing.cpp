// The paging writer of the schema compiler: listing lines, messages, the set
// table and the summary all go to standard output through it, so that page
// headers stand before the first line of each page.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "database/tools/schema/schema.h"
#include "language/errutil.h"
#include "language/toolframe.h"

namespace {

const char kCompany[] = "ORVANTIS";
const char kProcessor[] = "QX9000 / QX VARNICA   Schema Processor";

void put(const char* text, size_t length) { tool_out_write(text, length); }

// Opens a page. The first shows a fixed banner; later ones start with a form feed and show the
// database name and the $TITLE text, or, once only, the text queued by sch_new_page.
void start_page(SchContext& cx) {
  char header[160];
  ++cx.pager.page;
  if (cx.pager.page == 1) {
    std::snprintf(header, sizeof header, "PAGE %2d    %-20.20s %-40.40s\n\n", 1, kCompany, kProcessor);
  } else {
    std::string title = cx.pager.title;
    if (cx.pager.has_next_title) {
      title = cx.pager.next_title;
      cx.pager.has_next_title = false;
    }
    put("\f", 1);
    std::snprintf(header, sizeof header, "PAGE %2d    %-20.20s %-40.40s\n\n", cx.pager.page, cx.sch.db_name.c_str(),
                  title.c_str());
  }
  put(header, std::strlen(header));
  // The count starts at 3, so with page_length 60 a page holds 57 further lines.
  cx.pager.lines_on_page = 3;
}

}  // namespace

void sch_print(SchContext& cx, const char* text) {
  // A header is written lazily, before the first character of a line, so text ending in a newline
  // opens no empty page. Page 0 always gets its header, even when page_length 0 turns paging off.
  while (*text) {
    if (cx.pager.at_line_start) {
      if (cx.pager.page == 0 || (cx.pager.page_length > 0 && cx.pager.lines_on_page >= cx.pager.page_length))
        start_page(cx);
    }
    const char* newline = std::strchr(text, '\n');
    // Writes up to and including the next newline: "AB\nC" puts "AB\n" and counts a line, then
    // puts "C" and leaves the pager mid-line.
    const size_t length = newline ? static_cast<size_t>(newline - text) + 1 : std::strlen(text);
    put(text, length);
    cx.pager.at_line_start = newline != nullptr;
    if (newline) ++cx.pager.lines_on_page;
    text += length;
  }
}

void sch_printf(SchContext& cx, const char* format, ...) {
  char text[SCH_LINE_MAX + 1];
  va_list args;
  va_start(args, format);
  // vsnprintf cuts the formatted text at 255 characters.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  sch_print(cx, text);
}

void sch_print_hook(void* user, const char* text) { sch_print(*static_cast<SchContext*>(user), text); }

void sch_page_length(SchContext& cx, int lines) { cx.pager.page_length = lines; }

void sch_set_title(SchContext& cx, const char* title) { cx.pager.title = title ? title : ""; }

void sch_new_page(SchContext& cx, const char* title) {
  // The title is kept even with the listing off, so it applies to whichever page starts next.
  if (title) {
    cx.pager.next_title = title;
    cx.pager.has_next_title = true;
  }
  if (!cx.opt.listing) return;
  // Ends an unfinished line so that the form feed and header do not split it.
  if (!cx.pager.at_line_start) sch_print(cx, "\n");
  start_page(cx);
}

long sch_media_length(const SchSet& set) {
  if (set.type == 0) return 0;
  if (set.paths.empty() && set.indexes.empty()) return set.entry_length;
  // Entries with paths or indexes are rounded up to 4 bytes, plus 4 for indexes and 8 per path of
  // a detail or 12 per path otherwise: a detail with entry 10 and 2 paths gives 12 + 16 = 28.
  long length = (set.entry_length + 3) / 4 * 4;
  if (!set.indexes.empty()) length += 4;
  length += static_cast<long>(set.paths.size()) * (set.type == SCH_SET_DETAIL ? 8 : 12);
  return length;
}

void sch_print_set_table(SchContext& cx) {
  sch_print(cx, "Data Set           Fld  Path Idx  Entry Media\n");
  sch_print(cx, "Name/Type          Cnt  Cnt  Cnt  Len   Len   Capacity Volume\n");
  sch_print(cx, "---------------- - ---- ---- ---- ----- ----- -------- --------\n");
  for (const SchSet& set : cx.sch.sets) {
    // A set with no valid type shows '?', and a set flagged with an error shows **error** in the
    // volume column.
    sch_printf(cx, "%-16.16s %c %4d %4d %4d %5ld %5ld %8ld %-8.8s\n", set.name.c_str(), set.type ? set.type : '?',
               static_cast<int>(set.entry.size()), static_cast<int>(set.paths.size()),
               static_cast<int>(set.indexes.size()), set.entry_length, sch_media_length(set), set.capacity,
               set.error ? "**error**" : "");
  }
  sch_print(cx, "\n");
}

void sch_print_summary(SchContext& cx) {
  if (sch_error_count() != 0) sch_printf(cx, "%s %ld\n", "Number of error messages:", sch_error_count());
  if (sch_warning_count() != 0) sch_printf(cx, "%s %ld\n", "Number of warnings      :", sch_warning_count());
  sch_printf(cx, "%s %d\n", "Item name count         :", static_cast<int>(cx.sch.items.size()));
  sch_printf(cx, "%s %d\n", "Index item name count   :", static_cast<int>(cx.sch.iitems.size()));
  sch_printf(cx, "%s %d\n", "Data set count          :", static_cast<int>(cx.sch.sets.size()));
  sch_printf(cx, "%s %d\n", "Collating sequence count:", static_cast<int>(cx.sch.collates.size()));
  sch_print(cx, "\n");
}

// list: prints a program file back as source text, optionally with markup
// tags around every token, and a cross reference of its symbols.
//
//   list [options] file
//
// "prog" and "prog.PROG" name the same file. The listing goes to standard
// output, program information and debug dumps to standard error.
#include <getopt.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "language/keywords.h"
#include "language/lister.h"
#include "language/progfile.h"
#include "language/progseg.h"
#include "language/toolframe.h"
#include "platform/heapreserve.h"
#include "platform/readfile.h"
#include "platform/writesignals.h"

const char* const usage_table[] = {
    "Usage: list [options] file",
    "options:",
    " -l      = list. This is the default unless -x is selected",
    " -n      = no line numbers (only referenced ones)",
    " -x[opt] = cross reference",
    "            l = labels/line numbers",
    "            c = constants",
    "            v = variables",
    "            s = subprograms / functions",
    "            o = order by name",
    "           Default -x options: lcvs",
    " -v      = Print additional information to stderr",
    "<$END>",
};

namespace {

const char kTool[] = "list";
// Memory a listing takes: the program's segments come to about the program
// file's size, and the lines in work, the symbol texts and the output block
// to some 160 KiB besides.
constexpr size_t kHeapPerProgramTenths = 10;
// 160 shifted by 10 is 160 × 1024 = 163,840 bytes.
constexpr size_t kHeapBesidesProgram = size_t{160} << 10;
const char kProgSuffix[] = ".PROG";

// Filled once by parse_options from the command line; the rest of the run only reads it.
struct Settings {
  // Kept apart from password so that an empty -p argument still counts as given.
  bool have_password = false;
  std::string password;
  bool referenced_only = false;  // -n
  bool list = false;             // -l
  // Each -d adds one. At 2 or more, every line's words are dumped to standard error before the
  // line is listed.
  int debug = 0;                 // -d
  int charset = 0;               // -c
  bool markup = false;           // -C
  bool verbose = false;          // -v
  bool xref = false;             // -x
  bool x_lines = false, x_consts = false, x_vars = false, x_subs = false, x_by_name = false;
  std::string file;
};

// Flushes the listing so that what was listed so far goes out before the run ends.
[[noreturn]] void finish(int status) {
  tool_out_flush();
  std::exit(status);
}

// Standard output is flushed first, so the listed part comes before the message.
[[noreturn]] void fatal(const char* who, const char* text) {
  tool_out_flush();
  std::fprintf(stderr, "%s: %s\n", who, text);
  std::fprintf(stderr, "%s: Fatal error - terminated\n", kTool);
  finish(EXIT_TOOL_FAILURE);
}

// table names the structure whose allocation failed, such as "ref_lines" or "xref_syms".
[[noreturn]] void no_memory(const char* table) {
  tool_out_flush();
  std::fprintf(stderr, "%s: %s (%s)\n", kTool, "Memory allocation failed", table);
  std::fprintf(stderr, "%s: Fatal error - terminated\n", kTool);
  finish(EXIT_TOOL_FAILURE);
}

// ---- options -------------------------------------------------------------

void parse_options(int argc, char** argv, Settings* s) {
  int errors = 0;
  // getopt prints nothing itself: an unknown option falls to the default case and is only counted.
  opterr = 0;
  int c;
  // "+" stops at the first non-option. "x::" takes only an attached argument, so in "-x lv" the
  // text lv is read as the file name, not as cross reference letters.
  while ((c = getopt(argc, argv, "+p:nldc:Cvx::")) != -1) {
    switch (c) {
      case 'p':
        s->have_password = true;
        s->password = optarg;
        break;
      case 'n': s->referenced_only = true; break;
      case 'l': s->list = true; break;
      case 'd': ++s->debug; break;
      case 'c': {
        char* end = nullptr;
        long v = std::strtol(optarg, &end, 10);
        // Only the whole texts "0" and "1" pass; "1x", "" and "2" are each reported as a bad
        // charset.
        if (end == optarg || *end != '\0' || (v != 0 && v != 1)) {
          std::fprintf(stderr, "%s: %s\n", kTool, "Bad charset");
          ++errors;
        } else {
          s->charset = static_cast<int>(v);
        }
        break;
      }
      case 'C': s->markup = true; break;
      case 'v': s->verbose = true; break;
      case 'x': {
        s->xref = true;
        // Both a bare -x and an empty attached argument select the default letters lcvs.
        const char* opts = optarg ? optarg : "lcvs";
        if (optarg && !*optarg) opts = "lcvs";
        for (const char* p = opts; *p; ++p) {
          switch (*p) {
            case 'l': s->x_lines = true; break;
            case 'c': s->x_consts = true; break;
            case 'v': s->x_vars = true; break;
            case 's': s->x_subs = true; break;
            case 'o': s->x_by_name = true; break;
            default: std::fprintf(stderr, "%s: %s -- %c\n", kTool, "Illegal xref option", *p); ++errors;
          }
        }
        // "-xo" alone orders the default groups by name.
        if (!s->x_lines && !s->x_consts && !s->x_vars && !s->x_subs)
          s->x_lines = s->x_consts = s->x_vars = s->x_subs = true;
        break;
      }
      default: ++errors; break;
    }
  }
  int files = argc - optind;
  // Errors are counted over all options, so each bad option is reported before the run stops. A
  // second file name is also illegal.
  if (errors || files > 1) {
    std::fprintf(stderr, "%s: %s\n", kTool, "Illegal arguments");
    finish(EXIT_TOOL_USAGE);
  }
  if (files < 1) {
    std::fprintf(stderr, "%s: %s\n", kTool, "No inputfile specified");
    finish(EXIT_TOOL_USAGE);
  }
  s->file = argv[optind];
}

// The file name with one trailing ".PROG" removed and ".PROG" appended.
std::string program_name(const std::string& arg) {
  // sizeof counts the terminating NUL, so n is 5. "prog.PROG" and "prog" both give "prog.PROG",
  // while "prog.prog" gives "prog.prog.PROG", because the match is case-sensitive.
  size_t n = sizeof kProgSuffix - 1;
  std::string base = arg;
  if (base.size() >= n && base.compare(base.size() - n, n, kProgSuffix) == 0) base.resize(base.size() - n);
  return base + kProgSuffix;
}

// ---- referenced lines ------------------------------------------------------

// Line numbers that some symbol table refers to (sorted).
std::vector<int> referenced_lines(const ProgList* prog, const char* file) {
  std::vector<int> lines;
  try {
    for (ProgSegment* seg = prog->root; seg; seg = seg->next) {
      const std::vector<uint16_t>& sym = seg->symbols;
      size_t off = 0;
      // Each entry is at least two words, and its second word is the type. The type's length field
      // gives the entry size in words, so off moves from one entry to the next.
      while (off + 2 <= sym.size()) {
        uint16_t type = sym[off + 1];
        int cls = sym_type_class(type);
        int sub = sym_type_subtype(type);
        size_t len = static_cast<size_t>(sym_type_length(type));
        // A length under 2 would stop off from moving forward, and an entry running past the table
        // would be read out of bounds, so either one ends the run, as do class 2 and types from
        // 0x9000 up.
        if (cls == 2 || type >= 0x9000 || len < 2 || off + len > sym.size()) fatal(file, "Illegal symbol table entry");
        if (cls == SYM_CLASS_LINE) {
          // Line-class subtypes 2, 3 and 6 cannot stand in a table that is walked for referenced
          // lines.
          if (sub == 2 || sub == 3 || sub == 6) fatal(file, "Illegal symbol table entry (LREF)");
          if (sub == SYM_SUB_LINE) {
            if (len < 3) fatal(file, "Illegal symbol table entry");
            // The third word of a line entry is its line number, so a line entry needs at least
            // three words.
            lines.push_back(sym[off + 2]);
          }
        }
        off += len;
      }
    }
  } catch (const std::bad_alloc&) {
    no_memory("ref_lines");
  }
  // Sorted so that list_one can look lines up with binary_search.
  std::sort(lines.begin(), lines.end());
  return lines;
}

// ---- cross reference --------------------------------------------------------

struct XrefRecord {
  uint16_t line;
  uint8_t decl;  // declaration mode of the lister, 0..3
  uint8_t cls;
  uint8_t sub;
  std::string name;
};

// Holds the records of one segment; cross_reference clears them before each segment.
struct XrefRun {
  const Settings* settings = nullptr;
  // xref_one sets this before each line is listed, so every record the hook adds carries that
  // line.
  int line = 0;  // the line being listed
  std::vector<XrefRecord> records;
};

// Called by the lister for each symbol it meets while listing. The low 15 bits of ref are an
// offset into the segment's symbol words, and a reference past the table is dropped.
void xref_record(void* user, ProgSegment* seg, uint16_t ref, const char* name, int decl_mode) {
  auto* run = static_cast<XrefRun*>(user);
  size_t off = ref & 0x7FFF;
  if (off + 2 > seg->symbols.size()) return;
  uint16_t type = seg->symbols[off + 1];
  int cls = sym_type_class(type);
  int sub = sym_type_subtype(type);
  const Settings* s = run->settings;
  bool wanted = false;
  // Constants follow -xc. Line-class lines and labels follow -xl, and the other line-class
  // subtypes (FN, SUB and so on) follow -xs. Every other class follows -xv.
  if (cls == SYM_CLASS_CONST)
    wanted = s->x_consts;
  else if (cls == SYM_CLASS_LINE)
    wanted = (sub == SYM_SUB_LINE || sub == SYM_SUB_LABEL) ? s->x_lines : s->x_subs;
  else
    wanted = s->x_vars;
  if (!wanted) return;
  try {
    // The fields are masked to their widths: decl to 0..3, cls to 4 bits and sub to 3 bits.
    run->records.push_back(XrefRecord{static_cast<uint16_t>(run->line), static_cast<uint8_t>(decl_mode & 3),
                                      static_cast<uint8_t>(cls & 0xF), static_cast<uint8_t>(sub & 7), name});
  } catch (const std::bad_alloc&) {
    no_memory("xref_syms");
  }
}

// Classes 3 to 7 map to D, X, R, S and I, with a nonzero subtype added in parentheses: class 5
// with subtype 2 gives "R(2)". The 3-bit subtype keeps the text well inside b.
std::string type_text(const XrefRecord& r) {
  static const char* const numeric[] = {"D", "X", "R", "S", "I"};
  char b[16];
  switch (r.cls) {
    case 0: return "CONST";
    case 1:
      switch (r.sub) {
        case 0: return "LINE";
        case 1: return "LABEL";
        case 4: return "FN";
        case 5: return "FN$";
        case 7: return "SUB";
        default: return "?";
      }
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
      if (r.sub)
        std::snprintf(b, sizeof b, "%s(%d)", numeric[r.cls - 3], r.sub);
      else
        std::snprintf(b, sizeof b, "%s", numeric[r.cls - 3]);
      return b;
    case 8: return "STRCT";
    default: return "?";
  }
}

void xref_report(std::vector<XrefRecord>& recs, bool by_name) {
  // With by_name the name decides first; otherwise class and subtype group the symbols and the
  // name orders within each group. Within one symbol, declarations come before references, and
  // then lines ascend.
  auto key = [by_name](const XrefRecord& a, const XrefRecord& b) {
    bool da = a.decl != 0, db = b.decl != 0;
    if (by_name && a.name != b.name) return a.name < b.name;
    if (a.cls != b.cls) return a.cls < b.cls;
    if (a.sub != b.sub) return a.sub < b.sub;
    if (!by_name && a.name != b.name) return a.name < b.name;
    if (da != db) return da;
    return a.line < b.line;
  };
  std::stable_sort(recs.begin(), recs.end(), key);
  tool_out_printf("%s", "Symbol           Type  References\n");
  tool_out_printf("%s", "---------------- -------------------------------------------------------\n");
  size_t i = 0;
  while (i < recs.size()) {
    size_t j = i;
    // One group is the run of records with the same name, class and subtype. The sort keeps those
    // records together under both orders.
    while (j < recs.size() && recs[j].name == recs[i].name && recs[j].cls == recs[i].cls && recs[j].sub == recs[i].sub)
      ++j;
    const XrefRecord& first = recs[i];
    tool_out_printf("\n%-16s ", first.name.c_str());
    tool_out_printf("%-5s", type_text(first).c_str());
    // Only variables (class 3 and up) and labels (class 1, subtype 1) are checked against their
    // declarations.
    bool checked = first.cls >= 3 || (first.cls == 1 && first.sub == 1);
    if (checked) {
      size_t decls = 0;
      for (size_t k = i; k < j; ++k) decls += recs[k].decl != 0;
      // Each note ends on a new line indented 21 spaces. The leading space of the next output then
      // brings it to column 22, under the first reference after the 17-column name and 5-column
      // type.
      if (decls > 1) tool_out_printf(" ** declared multiple\n%21s", "");
      // Declarations sort first, so first is a declaration whenever the group has one. A group
      // made only of declarations has no reference, except for common declarations.
      if (decls == j - i && first.decl != LIST_DECL_COM) tool_out_printf(" ** declared but unreferenced\n%21s", "");
      if (decls == 0) tool_out_printf(" ** referenced but undeclared\n%21s", "");
    }
    int printed = 0;
    int prev = -1;
    for (size_t k = i; k < j; ++k) {
      const XrefRecord& r = recs[k];
      // Several references on the same line print once; declarations always print.
      if (r.line == prev && r.decl == 0) continue;
      prev = r.line;
      // Eight references go on a row, and later rows are indented 22 spaces to line up under the
      // first.
      if (printed && printed % 8 == 0) tool_out_printf("\n%22s", "");
      tool_out_printf(" %6d", r.decl ? -static_cast<int>(r.line) : static_cast<int>(r.line));
      ++printed;
    }
    i = j;
  }
  tool_out_printf("%s", "\n");
}

// ---- the run ---------------------------------------------------------------

void dump_words(const uint16_t* line) {
  // The low byte of the second word is the number of words to print, counting the first two.
  int n = line[1] & 0xFF;
  for (int i = 0; i < n; ++i) std::fprintf(stderr, i ? " %04x" : "%04x", line[i]);
  std::fprintf(stderr, "\n");
}

const char* const kMarkup[LIST_CTRL_WORDS] = {
    "</X>", "<R>",  nullptr,  // comments, trailing texts, DATA and IMAGE text
    "<S>",  "</S>",           // string constants
    "<P>",  "</P>",           // statement keywords
    "<P>",  "</P>",           // function names
    "<O>",  "</O>",           // operator words
    "<C>",  "</C>",           // numeric constants
    "<V>",  "</V>",           // variables
    "<L>",  "</L>",           // labels
    "<N>",  "</N>",           // line numbers
    "<S>",  "</S>",           // FN and SUB names
    "<E>",  "</E>",           // errors and the rest
};

// Listed lines go out in blocks of about this many bytes.
constexpr size_t kListBlockBytes = 64 * 1024;

// Passed as the user pointer to both list_one and xref_one, so both walks share the lister, the
// settings and the output block.
struct LineWalk {
  ListContext* lc;
  const Settings* settings;
  const std::vector<int>* referenced;
  XrefRun* xref;
  std::string block;  // listed lines not yet written
};

// Writes the lines listed so far.
void write_block(LineWalk* w) {
  tool_out_write(w->block.data(), w->block.size());
  w->block.clear();
}

int list_one(void* user, ProgSegment* seg, const uint16_t* line) {
  auto* w = static_cast<LineWalk*>(user);
  // The lines listed so far are written and flushed first, so the dump follows them in the
  // combined output.
  if (w->settings->debug >= 2) {
    write_block(w);
    tool_out_flush();
    dump_words(line);
  }
  int flags = 0;
  // With -n, referenced holds the sorted line numbers that the symbol tables name. A line not
  // among them, looked up with its top bit masked off, is listed without its number.
  if (w->referenced &&
      !std::binary_search(w->referenced->begin(), w->referenced->end(), static_cast<int>(line[0] & 0x7FFF)))
    flags |= LIST_NO_LINE_NUMBER;
  list_line_ctx(w->lc, seg, line, flags);
  // The whole line: a raw text may hold NUL bytes.
  w->block += w->lc->result;
  w->block += '\n';
  // The block is written once it reaches 64 KiB; list_program writes the last partial block.
  if (w->block.size() >= kListBlockBytes) write_block(w);
  return 0;
}

int xref_one(void* user, ProgSegment* seg, const uint16_t* line) {
  auto* w = static_cast<LineWalk*>(user);
  // Records made during this line carry its number without the top bit.
  w->xref->line = line[0] & 0x7FFF;
  // The text built here is not kept; the line is listed only so that the symbol hook sees its
  // names.
  list_line_ctx(w->lc, seg, line, LIST_NO_LINE_NUMBER | LIST_SHOW_PROTECTED | LIST_NO_CONVERSION);
  return 0;
}

// Reads the program file into prog, checking the password when the file
// asks for one; ends the run when the file cannot be read.
void read_program(const std::string& name, const Settings& s, ProgList* prog) {
  FILE* in = open_for_reading(name.c_str(), "rb");
  if (!in) {
    tool_out_flush();
    std::fprintf(stderr, "%s: %s: %s\n", name.c_str(), "open failed", std::strerror(errno));
    std::fprintf(stderr, "%s: Fatal error - terminated\n", kTool);
    finish(EXIT_TOOL_FAILURE);
  }
  // Its size says roughly how much memory the listing will take: that is
  // mapped in one step rather than a page at a time.
  struct stat st;
  // Only a regular file's size says how large the program is, so a pipe or device reserves
  // nothing.
  if (fstat(fileno(in), &st) == 0 && S_ISREG(st.st_mode))
    heap_reserve_for_input(static_cast<size_t>(st.st_size), kHeapPerProgramTenths, kHeapBesidesProgram);

  pkeywd_init();
  skeywd_init();
  prog_reader rd;
  // The header comes in first, so its information and password flag are known before yq__prog_read
  // reads the rest of the program.
  if (yq__prog_read_init(in, &rd, prog) < 0) {
    const prog_error* e = yq__prog_read_error(&rd);
    std::fclose(in);
    fatal(name.c_str(), e->message ? e->message : "read failed");
  }
  const prog_options* info = yq__prog_read_info(&rd);
  if (s.verbose) {
    std::fprintf(stderr, "Program Information:\n");
    std::fprintf(stderr, "Program format: %d\n", info->revision);
    std::fprintf(stderr, "Byte order    : %d\n", info->byte_order);
    std::fprintf(stderr, "Charset       : %d\n", info->charset);
    std::fprintf(stderr, "Secured       : %d\n", info->password);
  }
  // A protected file is read further only when -p was given and its digest passes the reader's
  // check.
  if (info->password) {
    if (!s.have_password) {
      std::fclose(in);
      fatal(name.c_str(), "Sorry, program is protected and no password provided.");
    }
    if (!yq__prog_check_password(&rd, prog_pswd_digest(s.password.data(), s.password.size()).bytes)) {
      std::fclose(in);
      fatal(name.c_str(), "Sorry, wrong password.");
    }
  }
  if (yq__prog_read(&rd) < 0) {
    const prog_error* e = yq__prog_read_error(&rd);
    std::fclose(in);
    fatal(name.c_str(), e->message ? e->message : "read failed");
  }
  std::fclose(in);
}

// The listing of every segment, in the run's character set and markup.
void list_program(const Settings& s, ProgList* prog, LineWalk* walk) {
  int cs = s.charset;
  // The character set and markup are lister options for the whole listing, and they are reset once
  // it ends.
  list_options(LIST_OPT_SET_CHARSET, &cs);
  if (s.markup) list_options(LIST_OPT_SET_MARKUP, const_cast<const char**>(kMarkup));
  for (ProgSegment* seg = prog->root; seg; seg = seg->next) {
    if (s.verbose) {
      // The block so far is written and flushed, so the segment's information on standard error
      // follows the lines already listed.
      write_block(walk);
      tool_out_flush();
      std::fprintf(stderr, "Segment: %s\n", list_segment_name(walk->lc, prog, seg));
      std::fprintf(stderr, "codesz = %d, symsz = %d\n", static_cast<int>(seg->code.size() * 2),
                   static_cast<int>(seg->symbols.size() * 2));
    }
    progseg_walk_lines(seg, list_one, walk);
  }
  // Writes the last lines that did not fill a whole block.
  write_block(walk);
  list_options(LIST_OPT_RESET, nullptr);
}

// The cross reference of every segment: its lines are listed once more
// for the symbol names the lister meets.
void cross_reference(const Settings& s, ProgList* prog, LineWalk* walk) {
  ListContext* lc = walk->lc;
  XrefRun run;
  run.settings = &s;
  walk->xref = &run;
  // The hook is set only for this pass and removed at its end, so other listings add no records.
  lc->symbol_hook = xref_record;
  lc->symbol_user = &run;
  bool first = true;
  for (ProgSegment* seg = prog->root; seg; seg = seg->next) {
    // Each segment gets a table of its own symbols.
    run.records.clear();
    progseg_walk_lines(seg, xref_one, walk);
    // A blank line separates the reports of consecutive segments.
    if (!first) tool_out_printf("%s", "\n");
    first = false;
    tool_out_printf("Segment: %s\n", list_segment_name(lc, prog, seg));
    try {
      xref_report(run.records, s.x_by_name);
    } catch (const std::bad_alloc&) {
      no_memory("t_XREF");
    }
  }
  lc->symbol_hook = nullptr;
  lc->symbol_user = nullptr;
  walk->xref = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  write_signals_install(kTool, "Out of memory");
  banner_tool("LIST");
  tool_early_options(argc, argv, TOOL_EARLY_ALONE, finish);

  Settings s;
  parse_options(argc, argv, &s);
  std::string name = program_name(s.file);

  ProgList prog;
  read_program(name, s, &prog);

  std::vector<int> referenced;
  // Computed only for -n; otherwise the walk gets no list and every line keeps its number.
  if (s.referenced_only) referenced = referenced_lines(&prog, name.c_str());

  ListContext lister;  // the listing context of the run
  list_use_context(&lister);
  LineWalk walk{&lister, &s, s.referenced_only ? &referenced : nullptr, nullptr, {}};
  // Lists unless -x is given alone; with both -x and -l, the listing comes before the cross
  // reference.
  if (!s.xref || s.list) list_program(s, &prog, &walk);
  if (s.xref) cross_reference(s, &prog, &walk);
  progseg_free_all(&prog);

  tool_out_flush();
  // A failed write of the listing shows up only after the last flush, and then it still ends the
  // run with a failure.
  if (tool_out_failed()) {
    std::string text = std::string("write failed: ") + std::strerror(tool_out_error());
    fatal(kTool, text.c_str());
  }
  list_use_context(nullptr);
  return EXIT_TOOL_OK;
}

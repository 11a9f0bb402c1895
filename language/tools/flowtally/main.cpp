// flowtally: reports on statement-flow files after a program has run.
//
//   flowtally [options] sfafile [ ... ]
//
// Three reports: per file its lines (the default), the segments of all
// files (-s), or the files themselves (-f). Each keeps the values whose share
// of the execution time lies between the -l and -g limits and draws a
// histogram bar of asterisks against the largest value shown.
#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "language/sfa.h"
#include "language/toolframe.h"
#include "platform/writesignals.h"

// As main does it, a name that lacks ".SFA" gets the suffix added and is skipped without a message
// only when that file does not exist; a name already ending in ".SFA" is always read, so a missing
// one is reported.
const char* const usage_table[] = {
    "usage: flowtally [options] sfafile [ ... ]",
    "options:",
    " -f        - file report",
    " -s        - segment report",
    " -n        - suppress report header",
    " -l n      - ignore less than n% execution time    (default = 0%)",
    " -g n      - ignore greater than n% execution time (default = 100%)",
    " -b line   - start line number                     (only line report)",
    " -e line   - end line number                       (only line report)",
    "Default report type is line report.",
    "Files without suffix .SFA are silently ignored.",
    "<$END>",
};

namespace {

const char kTool[] = "flowtally";
// read_file also cuts this many characters off the end of the path to form FileStats::name, which
// relies on main having made every path end with it.
const char kSuffix[] = ".SFA";
// Rules off each report header, and each segment block of the line report opens with it.
const char kDashes[] = "------------------------------------------------------------------------";

enum ReportKind { REPORT_LINES, REPORT_SEGMENTS, REPORT_FILES };

// The defaults filter nothing: every share from 0 to 100 percent and line numbers 0 to 32767. Only
// the line report uses first_line and last_line.
struct Settings {
  ReportKind kind = REPORT_LINES;
  bool header = true;
  double lower = 0.0;
  double upper = 100.0;
  long first_line = 0;
  long last_line = 32767;
};

// What is kept of a segment after reading.
struct SegmentStats {
  // Points into the owning FileStats::data.segments, so a FileStats must not be moved or copied
  // once gather has run.
  const sfa_segment* seg = nullptr;
  long long lines = 0;
  uint32_t max_time = 0;
  uint32_t max_count = 0;
  // In hundredths of a second, as seconds() reads it; summed in 64 bits so many 32-bit line times
  // cannot overflow.
  unsigned long long time = 0;
  long long executed = 0;  // lines with a count other than 0
};

// What is kept of a file after reading.
struct FileStats {
  std::string name;  // the name as given, without ".SFA"
  sfa_file data;
  std::vector<SegmentStats> segments;
  uint32_t max_time = 0;
  uint32_t max_count = 0;
  unsigned long long time = 0;
  long long lines = 0;
  long long executed = 0;
};

// ---- output ---------------------------------------------------------------

// Ends the run; anything lost on standard output turns it into a failure.
[[noreturn]] void finish(int status) { tool_finish(kTool, status); }

// Output already buffered is flushed first, so the message follows everything printed before it.
[[noreturn]] void fail(const char* who, const char* text, int status) {
  tool_out_flush();
  std::fprintf(stderr, "%s: %s\n", who, text);
  finish(status);
}

// ---- command line -----------------------------------------------------------

bool parse_percent(const char* text, double* value) {
  char* end = nullptr;
  errno = 0;
  // Any finite number is accepted, negative or above 100 as well; "12.5" passes, while "12%", an
  // empty text and an out-of-range value (errno set) are refused.
  double v = std::strtod(text, &end);
  if (end == text || *end != '\0' || errno != 0 || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

bool parse_line(const char* text, long* value) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, 10);
  // The value is kept in a long but must fit an int; "-5" is accepted, "10x" is not.
  if (end == text || *end != '\0' || errno != 0 || v < INT_MIN || v > INT_MAX) return false;
  *value = v;
  return true;
}

int parse_options(int argc, char** argv, Settings* s) {
  bool bad = false;
  int option;
  // The leading '+' makes getopt stop at the first file name, so options must come first: in "-l 5
  // a.SFA -s", "-s" is taken as a file name.
  while ((option = getopt(argc, argv, "+l:g:b:e:sfn")) != -1) {
    switch (option) {
      case 'l': bad |= !parse_percent(optarg, &s->lower); break;
      case 'g': bad |= !parse_percent(optarg, &s->upper); break;
      case 'b': bad |= !parse_line(optarg, &s->first_line); break;
      case 'e': bad |= !parse_line(optarg, &s->last_line); break;
      case 's': s->kind = REPORT_SEGMENTS; break;
      case 'f': s->kind = REPORT_FILES; break;
      case 'n': s->header = false; break;
      default: bad = true; break;
    }
  }
  // Every bad option or value is collected and reported once, with the usage status, after getopt
  // has printed its own message for an unknown letter.
  if (bad) fail(kTool, "Illegal arguments", EXIT_TOOL_USAGE);
  return optind;
}

// ---- reading ----------------------------------------------------------------

bool ends_with(const std::string& text, const char* suffix) {
  size_t n = std::strlen(suffix);
  return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

void gather(FileStats* f) {
  for (const sfa_segment& seg : f->data.segments) {
    SegmentStats st;
    st.seg = &seg;
    st.lines = static_cast<long long>(seg.lines.size());
    for (const sfa_line& line : seg.lines) {
      if (line.time > st.max_time) st.max_time = line.time;
      if (line.count > st.max_count) st.max_count = line.count;
      st.time += line.time;
      if (line.count != 0) ++st.executed;
    }
    if (st.max_time > f->max_time) f->max_time = st.max_time;
    if (st.max_count > f->max_count) f->max_count = st.max_count;
    f->time += st.time;
    f->lines += st.lines;
    f->executed += st.executed;
    f->segments.push_back(st);
  }
}

// Reads one file into `files`. A file that cannot be opened or whose header
// is not ours is reported and skipped (false); a damaged body ends the run.
bool read_file(const std::string& path, std::vector<FileStats>* files) {
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  std::vector<uint8_t> bytes;
  int status = sfa_read_all(fd, &bytes);
  // errno is saved before close, which may change it, so the message names the read's own error.
  int read_errno = errno;
  ::close(fd);
  if (status == SFA_ERR_READ) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), std::strerror(read_errno));
    return false;
  }
  if (status == SFA_ERR_NO_MEMORY) fail(path.c_str(), "prog header allocation failed", EXIT_TOOL_FAILURE);

  // The entry is made before decoding so sfa_decode fills it in place; a header that is not ours
  // takes it off again.
  files->emplace_back();
  FileStats& f = files->back();
  f.name = path.substr(0, path.size() - std::strlen(kSuffix));
  status = sfa_decode(bytes.data(), bytes.size(), &f.data);
  // Header faults mean the file is not a flow file and it is skipped; any other decode fault means
  // a damaged body and ends the run.
  switch (status) {
    case SFA_OK: break;
    case SFA_ERR_HEADER_SHORT:
    case SFA_ERR_TAG:
    case SFA_ERR_BYTE_ORDER:
      std::fprintf(stderr, "%s: %s\n", path.c_str(), sfa_message(status));
      files->pop_back();
      return false;
    default: fail(path.c_str(), sfa_message(status), EXIT_TOOL_FAILURE);
  }
  gather(&f);
  return true;
}

// ---- arithmetic of the reports ------------------------------------------------

double share(double value, double total) { return total == 0 ? 0.0 : value * 100 / total; }

// Both limits are inclusive. With lower above upper nothing is selected, and main then reports
// "parameters prohibit any output".
bool selected(const Settings& s, double pct) { return pct >= s.lower && pct <= s.upper; }

// Times are hundredths: 250 gives 2.50 seconds.
double seconds(unsigned long long hundredths) { return static_cast<double>(hundredths) / 100.0; }

// A bar of `width` asterisks for the largest value, fewer for smaller ones.
std::string bar(double value, double largest, int width) {
  // The length is truncated: width 30, value 50 and largest 200 give a share of 25 and 30 * 25 *
  // 0.01 = 7.5, so 7 asterisks. A zero largest gives share 0 and an empty bar.
  long n = static_cast<long>(width * share(value, largest) * 0.01);
  if (n < 0) n = 0;
  if (n > width) n = width;
  if (n > 79) n = 79;
  return std::string(static_cast<size_t>(n), '*');
}

void print_limits(const Settings& s) {
  tool_out_printf("   Ignored less than    : %6.2f %% execution time\n", s.lower);
  tool_out_printf("   Ignored greater than : %6.2f %% execution time\n", s.upper);
}

// The executed share is taken over lines; no lines gives 0 %.
void print_totals(unsigned long long time, long long lines, long long executed) {
  tool_out_printf("   Total execution time : %01.2f Seconds\n", seconds(time));
  tool_out_printf("   Number of lines      : %lld\n", lines);
  tool_out_printf("   Executed lines       : %01.2f %%\n\n",
                  share(static_cast<double>(executed), static_cast<double>(lines)));
}

// ---- line report ------------------------------------------------------------

bool line_selected(const Settings& s, const sfa_line& line, unsigned long long file_time) {
  // The percentage is of the whole file's time, not of the selected lines, so -l and -g mean the
  // same whatever -b and -e select.
  return line.lineno >= s.first_line && line.lineno <= s.last_line &&
         selected(s, share(line.time, static_cast<double>(file_time)));
}

// Prints the line report of one file; false when no line was selected.
bool line_report(const Settings& s, const FileStats& f, bool separate) {
  // A first pass over the selected lines only: total is the base of every percentage printed below
  // and largest scales the bars.
  unsigned long long total = 0;
  uint32_t largest = 0;
  bool any = false;
  for (const sfa_segment& seg : f.data.segments) {
    for (const sfa_line& line : seg.lines) {
      if (!line_selected(s, line, f.time)) continue;
      any = true;
      total += line.time;
      if (line.time > largest) largest = line.time;
    }
  }
  if (!any) return false;
  // A form feed starts each report after the first one printed.
  if (separate) tool_out_printf("\n\f");

  if (s.header) {
    tool_out_printf("%s\n\n", kDashes);
    tool_out_printf("   STATEMENT FLOW ANALYZER - LINE REPORT\n\n");
    tool_out_printf("   File name            : %s\n", f.name.c_str());
    print_limits(s);
    tool_out_printf("   Beginning line number: %ld\n", s.first_line);
    tool_out_printf("   End line number      : %ld\n\n", s.last_line);
    // The time shown is the selected total, while the line counts are the whole file's.
    print_totals(total, f.lines, f.executed);
    tool_out_printf("%s\n\n", kDashes);
  }

  for (size_t i = 0; i < f.segments.size(); ++i) {
    const SegmentStats& st = f.segments[i];
    // Every segment with lines gets its summary, even one whose lines are all filtered out; the
    // column heading appears only before its first selected line.
    if (st.lines == 0) continue;
    tool_out_printf("\n%s\n", kDashes);
    // Segments are numbered from 1 by their place in the file.
    tool_out_printf("Segment        : #%zu, %s\n", i + 1, st.seg->name);
    tool_out_printf("Times loaded   : %d\n", static_cast<int>(st.seg->loads));
    tool_out_printf("Execution time : %01.2f sec (%01.2f%%)\n", seconds(st.time),
                    share(static_cast<double>(st.time), static_cast<double>(total)));
    tool_out_printf("Number lines   : %lld\n", st.lines);
    tool_out_printf("Executed lines : %lld\n", st.executed);

    bool heading = false;
    for (const sfa_line& line : st.seg->lines) {
      if (!line_selected(s, line, f.time)) continue;
      if (!heading) {
        tool_out_printf("\nLINE                                 EXECUTION\n");
        tool_out_printf("NO    HISTOGRAM                      SECONDS   %% RATE COUNT  AVG\n");
        tool_out_printf("----- ------------------------------ --------- ------ ------ -------\n");
        heading = true;
      }
      // Seconds per execution; a line never executed shows 0.
      double avg = line.count == 0 ? 0.0 : seconds(line.time) / line.count;
      tool_out_printf("%5d %-30.30s", static_cast<int>(line.lineno), bar(line.time, largest, 30).c_str());
      tool_out_printf(" %9.2f %6.2f %6u %7.2f\n", seconds(line.time), share(line.time, static_cast<double>(total)),
                      static_cast<unsigned>(line.count), avg);
    }
  }
  return true;
}

// A file with no selected line prints nothing and does not count as printed, so the form feed goes
// only between reports actually shown.
bool line_reports(const Settings& s, const std::vector<FileStats>& files) {
  bool printed = false;
  for (const FileStats& f : files)
    if (line_report(s, f, printed)) printed = true;
  return printed;
}

// ---- segment and file reports -------------------------------------------------

const char* base_name(const std::string& name) {
  size_t slash = name.rfind('/');
  return name.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

// The common head of the segment and file reports.
void summary_header(const Settings& s, const char* title, long long nfiles, const long long* nsegments,
                    unsigned long long time, long long lines, long long executed) {
  tool_out_printf("%s\n\n", kDashes);
  tool_out_printf("   STATEMENT FLOW ANALYZER - %s REPORT\n\n", title);
  tool_out_printf("   Ignored less than    : %6.2f %% execution time\n", s.lower);
  tool_out_printf("   Ignored greater than : %6.2f %% execution time\n\n", s.upper);
  tool_out_printf("   Number of files      : %lld\n", nfiles);
  if (nsegments) tool_out_printf("   Number of segments   : %lld\n", *nsegments);
  print_totals(time, lines, executed);
  tool_out_printf("%s\n\n", kDashes);
}

bool segment_report(const Settings& s, const std::vector<FileStats>& files) {
  // Selection is against the time of all files, while the percentages printed are of the chosen
  // segments' total.
  unsigned long long grand = 0;
  for (const FileStats& f : files) grand += f.time;
  auto chosen = [&](const SegmentStats& st) {
    return selected(s, share(static_cast<double>(st.time), static_cast<double>(grand)));
  };

  unsigned long long total = 0, largest = 0;
  long long nfiles = 0, nsegments = 0, lines = 0, executed = 0;
  for (const FileStats& f : files) {
    bool any = false;
    for (const SegmentStats& st : f.segments) {
      if (!chosen(st)) continue;
      any = true;
      ++nsegments;
      total += st.time;
      if (st.time > largest) largest = st.time;
      lines += st.lines;
      executed += st.executed;
    }
    // A file counts only when at least one of its segments is chosen.
    if (any) ++nfiles;
  }
  if (nsegments == 0) return false;

  if (s.header) summary_header(s, "SEGMENT", nfiles, &nsegments, total, lines, executed);
  tool_out_printf("FILE/SEGMENT                              EXECUTION        LINES\n");
  tool_out_printf("NAME                 HISTOGRAM            SECONDS   %% RATE EXEC  %% RATE\n");
  tool_out_printf("-------------------- -------------------- --------- ------ ----- ------\n");
  for (const FileStats& f : files) {
    bool named = false;
    for (const SegmentStats& st : f.segments) {
      if (!chosen(st)) continue;
      if (!named) {
        // The file name is printed once, before its first chosen segment.
        tool_out_printf("\n%s\n", f.name.c_str());
        named = true;
      }
      tool_out_printf("%-20s %-20.20s", st.seg->name,
                      bar(static_cast<double>(st.time), static_cast<double>(largest), 20).c_str());
      // The last column is the share of the segment's lines that ran.
      tool_out_printf(" %9.2f %6.2f %5lld %6.2f\n", seconds(st.time),
                      share(static_cast<double>(st.time), static_cast<double>(total)), st.executed,
                      share(static_cast<double>(st.executed), static_cast<double>(st.lines)));
    }
  }
  return true;
}

bool file_report(const Settings& s, const std::vector<FileStats>& files) {
  unsigned long long grand = 0;
  // As in the segment report, the choice uses the time of all files and the rate column uses the
  // chosen files' total.
  for (const FileStats& f : files) grand += f.time;
  auto chosen = [&](const FileStats& f) {
    return selected(s, share(static_cast<double>(f.time), static_cast<double>(grand)));
  };

  unsigned long long total = 0, largest = 0;
  long long nfiles = 0, lines = 0, executed = 0;
  for (const FileStats& f : files) {
    if (!chosen(f)) continue;
    ++nfiles;
    total += f.time;
    if (f.time > largest) largest = f.time;
    lines += f.lines;
    executed += f.executed;
  }
  if (nfiles == 0) return false;

  if (s.header) summary_header(s, "FILE", nfiles, nullptr, total, lines, executed);
  tool_out_printf("FILE                                    EXECUTION        LINES\n");
  tool_out_printf("NAME     HISTOGRAM                      SECONDS   %% RATE EXEC  %% RATE\n");
  tool_out_printf("-------- ------------------------------ --------- ------ ----- ------\n");
  for (const FileStats& f : files) {
    if (!chosen(f)) continue;
    // Only the part after the last '/' is shown, cut to 8 characters.
    tool_out_printf("%-8.8s %-30.30s", base_name(f.name),
                    bar(static_cast<double>(f.time), static_cast<double>(largest), 30).c_str());
    tool_out_printf(" %9.2f %6.2f %5lld %6.2f\n", seconds(f.time),
                    share(static_cast<double>(f.time), static_cast<double>(total)), f.executed,
                    share(static_cast<double>(f.executed), static_cast<double>(f.lines)));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  write_signals_install(kTool, "Out of memory");
  banner_show("FLOWTALLY");
  // Early options that end the run do so through finish, so lost output is still detected.
  tool_early_options(argc, argv, TOOL_EARLY_LEADING, finish);

  // Messages of getopt carry the tool's own name.
  argv[0] = const_cast<char*>(kTool);
  Settings s;
  int first = parse_options(argc, argv, &s);
  if (first >= argc) fail(kTool, "No inputfile specified", EXIT_TOOL_USAGE);

  std::vector<FileStats> files;
  bool lost = false;
  try {
    // Every file keeps its place: the statistics point into the data.
    files.reserve(static_cast<size_t>(argc - first));
    // Each argument adds at most one entry, so the reserve is never exceeded and the seg pointers
    // made by gather stay valid.
    for (int i = first; i < argc; ++i) {
      std::string path = argv[i];
      // "run" becomes "run.SFA"; if that does not exist the argument is passed over without a
      // message.
      if (!ends_with(path, kSuffix)) {
        path += kSuffix;
        struct stat info;
        if (::stat(path.c_str(), &info) != 0) continue;  // not a flow file of ours
      }
      // A skipped file only marks the run as failed; the other files are still read and reported.
      if (!read_file(path, &files)) lost = true;
    }
  } catch (const std::bad_alloc&) {
    fail(kTool, "segment allocation failed", EXIT_TOOL_FAILURE);
  }
  // Reached when every argument was skipped or unreadable.
  if (files.empty()) fail(kTool, "nothing to print", EXIT_TOOL_FAILURE);

  bool printed = false;
  switch (s.kind) {
    case REPORT_LINES: printed = line_reports(s, files); break;
    case REPORT_SEGMENTS: printed = segment_report(s, files); break;
    case REPORT_FILES: printed = file_report(s, files); break;
  }
  if (!printed) fail(kTool, "parameters prohibit any output", EXIT_TOOL_FAILURE);
  // Reports may have been printed, yet any skipped file still makes the exit status a failure.
  finish(lost ? EXIT_TOOL_FAILURE : EXIT_TOOL_OK);
}

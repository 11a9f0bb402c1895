// libvarnica_printsys.so: a stand-in of the printing system for the tests,
// preloaded in front of its client library (README.md). It answers the
// calls for printers, their descriptions and jobs; every other call of the
// library goes to the real one.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The library's records, as its header lays them out.
struct Option {
  char* name;
  char* value;
};
// Every pointer in a Dest comes from fill, which allocates it on the heap, and cupsFreeDests
// releases it.
struct Dest {
  char* name;
  char* instance;
  int is_default;
  int num_options;
  Option* options;
};

// What every printer says of itself: a grey PostScript printer for A4 and
// Letter paper.
const char kDescription[] =
    "*PPD-Adobe: \"4.3\"\n"
    "*FormatVersion: \"4.3\"\n"
    "*FileVersion: \"1.0\"\n"
    "*LanguageVersion: English\n"
    "*LanguageEncoding: ISOLatin1\n"
    "*PCFileName: \"VARNICA.PPD\"\n"
    "*Manufacturer: \"Varnica\"\n"
    "*Product: \"(Varnica test printer)\"\n"
    "*ModelName: \"Varnica test printer\"\n"
    "*ShortNickName: \"Varnica test printer\"\n"
    "*NickName: \"Varnica test printer\"\n"
    "*PSVersion: \"(3010.000) 0\"\n"
    "*LanguageLevel: \"3\"\n"
    "*ColorDevice: False\n"
    "*DefaultColorSpace: Gray\n"
    "*FileSystem: False\n"
    "*Throughput: \"1\"\n"
    "*LandscapeOrientation: Plus90\n"
    "*TTRasterizer: Type42\n"
    "*OpenUI *PageSize/Media Size: PickOne\n"
    "*OrderDependency: 10 AnySetup *PageSize\n"
    "*DefaultPageSize: A4\n"
    "*PageSize A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"\n"
    "*PageSize Letter/US Letter: \"<</PageSize[612 792]/ImagingBBox null>>setpagedevice\"\n"
    "*CloseUI: *PageSize\n"
    "*OpenUI *PageRegion: PickOne\n"
    "*OrderDependency: 10 AnySetup *PageRegion\n"
    "*DefaultPageRegion: A4\n"
    "*PageRegion A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"\n"
    "*PageRegion Letter/US Letter: \"<</PageSize[612 792]/ImagingBBox null>>setpagedevice\"\n"
    "*CloseUI: *PageRegion\n"
    "*DefaultImageableArea: A4\n"
    "*ImageableArea A4/A4: \"18 36 577 806\"\n"
    "*ImageableArea Letter/US Letter: \"18 36 594 756\"\n"
    "*DefaultPaperDimension: A4\n"
    "*PaperDimension A4/A4: \"595 842\"\n"
    "*PaperDimension Letter/US Letter: \"612 792\"\n";

// The printers named in VARNICA_PRINTERS, the default first.
std::vector<std::string> printers() {
  // The variable is read again on each call, so a change between calls takes effect at once. For
  // "a,,b," the loop takes "a", skips the empty piece, takes "b", and stops with rest empty,
  // giving {a, b}.
  std::vector<std::string> names;
  const char* list = std::getenv("VARNICA_PRINTERS");
  if (list == nullptr) return names;
  std::string rest = list;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string name = rest.substr(0, comma);
    if (!name.empty()) names.push_back(name);
    rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
  }
  return names;
}

// A null name never matches. Each call parses VARNICA_PRINTERS afresh through printers().
bool is_printer(const char* name) {
  if (name == nullptr) return false;
  for (const std::string& p : printers())
    if (p == name) return true;
  return false;
}

void fill(Dest* d, const std::string& name, bool is_default) {
  d->name = strdup(name.c_str());
  d->instance = nullptr;
  d->is_default = is_default ? 1 : 0;
  // This count must equal the two slots allocated below, because cupsFreeDests frees num_options
  // entries.
  d->num_options = 2;
  d->options = static_cast<Option*>(std::calloc(2, sizeof(Option)));
  d->options[0] = {strdup("printer-info"), strdup("Varnica test printer")};
  d->options[1] = {strdup("printer-is-accepting-jobs"), strdup("true")};
}

// Returns false when the source cannot be opened, or when the target cannot be opened, written in
// full or closed. Closing the target counts because buffered bytes are only written at close.
bool copy_file(const char* from, const std::string& to) {
  FILE* in = std::fopen(from, "rb");
  if (in == nullptr) return false;
  FILE* out = std::fopen(to.c_str(), "wb");
  bool ok = out != nullptr;
  char buffer[8192];
  for (size_t n; ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) ok = std::fwrite(buffer, 1, n, out) == n;
  std::fclose(in);
  if (out != nullptr && std::fclose(out) != 0) ok = false;
  return ok;
}

}  // namespace

extern "C" {

// Entry 0 is the default. With no printers the count is 0 and *dests stays null, so
// cupsFreeDests(0, nullptr) returns at once.
int cupsGetDests(Dest** dests) {
  const std::vector<std::string> names = printers();
  *dests = nullptr;
  if (names.empty()) return 0;
  *dests = static_cast<Dest*>(std::calloc(names.size(), sizeof(Dest)));
  for (size_t i = 0; i < names.size(); ++i) fill(&(*dests)[i], names[i], i == 0);
  return static_cast<int>(names.size());
}

// Also releases the single record from cupsGetNamedDest when called with a count of 1.
void cupsFreeDests(int num_dests, Dest* dests) {
  if (dests == nullptr) return;
  for (int i = 0; i < num_dests; ++i) {
    std::free(dests[i].name);
    std::free(dests[i].instance);
    for (int o = 0; o < dests[i].num_options; ++o) {
      std::free(dests[i].options[o].name);
      std::free(dests[i].options[o].value);
    }
    std::free(dests[i].options);
  }
  std::free(dests);
}

// A null name asks for the default printer.
Dest* cupsGetNamedDest(void*, const char* name, const char* instance) {
  const std::vector<std::string> names = printers();
  // A request for any instance gets null, since fill never sets one.
  if (names.empty() || instance != nullptr) return nullptr;
  if (name != nullptr && !is_printer(name)) return nullptr;
  auto* d = static_cast<Dest*>(std::calloc(1, sizeof(Dest)));
  // With VARNICA_PRINTERS="a,b", a null name yields "a" marked default, "a" yields default 1, and
  // "b" yields default 0.
  fill(d, name != nullptr ? name : names.front(), name == nullptr || names.front() == name);
  return d;
}

// The description goes to a new temporary file each time: the caller
// removes it once read. The name stays until the next call, as the real
// library's does.
const char* cupsGetPPD(const char* name) {
  // thread_local gives each thread its own buffer, so a call on one thread does not overwrite the
  // name another thread holds.
  static thread_local char path[4096];
  if (!is_printer(name)) return nullptr;
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR is treated like an unset one and falls back to /tmp. mkstemp replaces the
  // trailing XXXXXX in place.
  std::snprintf(path, sizeof path, "%s/varnica-printsys-XXXXXX", tmp != nullptr && *tmp ? tmp : "/tmp");
  const int fd = mkstemp(path);
  if (fd < 0) return nullptr;
  // The terminating NUL of kDescription is left out of the file.
  const bool ok = write(fd, kDescription, sizeof kDescription - 1) == static_cast<ssize_t>(sizeof kDescription - 1);
  close(fd);
  // A short write removes the file, so no partial description is left behind under the name.
  if (!ok) {
    unlink(path);
    return nullptr;
  }
  return path;
}

// Returns the job number, or 0 on failure. The number is one more than the lines in the folder's
// jobs file: with two lines there, the job is 3, the copy is "3-NAME.pdf", and the appended line
// is "3 NAME TITLE key=value ...".
int cupsPrintFile(const char* name, const char* filename, const char* title, int num_options, Option* options) {
  const char* folder = std::getenv("VARNICA_PRINTED");
  if (!is_printer(name) || folder == nullptr || filename == nullptr) return 0;
  // The jobs of the folder so far, one line each.
  int job = 1;
  // A jobs file that cannot be opened, such as before the first job, leaves the job number at 1.
  if (FILE* jobs = std::fopen((std::string(folder) + "/jobs").c_str(), "r")) {
    for (int c; (c = std::fgetc(jobs)) != EOF;) job += c == '\n';
    std::fclose(jobs);
  }
  const std::string copy = std::string(folder) + "/" + std::to_string(job) + "-" + name + ".pdf";
  // A failed copy writes no line, so the next call reuses the same job number.
  if (!copy_file(filename, copy)) return 0;
  std::string line = std::to_string(job) + " " + name + " " + (title != nullptr ? title : "");
  for (int i = 0; i < num_options; ++i) line += std::string(" ") + options[i].name + "=" + options[i].value;
  line += "\n";
  // O_APPEND adds each line at the end of the file, and the file is created with mode 0600 when
  // absent.
  const int fd = open((std::string(folder) + "/jobs").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (fd < 0) return 0;
  const bool ok = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  close(fd);
  // If the line fails to write, the copied file stays but 0 is returned, and the next call counts
  // the same lines again.
  return ok ? job : 0;
}

}  // extern "C"

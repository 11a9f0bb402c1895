#include "language/errutil.h"

#include "language/internal_check.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The context the tool installed for the calls without one (see README.md):
// those calls are the tools' face and name no context; this points at the
// one that `main` owns and owns nothing itself.
ErrContext* g_installed = nullptr;

ErrContext* installed() {
  INTERNAL_CHECK("errutil", g_installed != nullptr);
  return g_installed;
}

void print_with(ErrContext* ctx, const char* text) {
  if (ctx->print)
    ctx->print(ctx->print_user, text);
  else
    std::fputs(text, stdout);
}

}  // namespace

// Goes through the installed context, or straight to standard output when
// the tool installed none: the panic must be seen whoever allocates.
void err_memory_panic() {
  ErrContext bare{};
  err_report(g_installed ? g_installed : &bare, "(FATAL) Memory panic");
  internal_fatal(nullptr, 1);
}

void err_scanner_fatal(const char* message) {
  static const char kOutOfMemory[] = "out of dynamic memory";
  if (message && std::strncmp(message, kOutOfMemory, sizeof kOutOfMemory - 1) == 0) throw std::bad_alloc();
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", message ? message : "scanner failure");
  internal_fatal(nullptr, 1);
}

void err_use_context(ErrContext* ctx) { g_installed = ctx; }

ErrContext* err_context() { return g_installed; }

void err_set_line(ErrContext* ctx, const char* text, long number) {
  ctx->line_text = text;
  ctx->line_number = text ? number : 0;
}

void err_begin_source(ErrContext* ctx) {
  ctx->last_line = 0;
  ctx->line_text = nullptr;
  ctx->line_number = 0;
}

void err_print(ErrContext* ctx, const char* text) { print_with(ctx, text); }

void err_set_line(const char* text, long number) { err_set_line(installed(), text, number); }

void err_begin_source() { err_begin_source(installed()); }

void err_print(const char* text) { print_with(installed(), text); }

namespace {

void report(ErrContext* ctx, const char* kind, const char* message) {
  const bool has_line = ctx->line_text != nullptr && ctx->line_number > 0;
  const bool fresh_line = has_line && ctx->line_number != ctx->last_line;

  // Pieces go out one by one: no allocation here, since a memory panic
  // reports through this routine too.
  if (fresh_line && !ctx->listing) {
    print_with(ctx, ctx->line_text);
    const size_t length = std::strlen(ctx->line_text);
    if (length == 0 || ctx->line_text[length - 1] != '\n') print_with(ctx, "\n");
  }
  print_with(ctx, "*** ");
  if (kind) {
    print_with(ctx, "(");
    print_with(ctx, kind);
    print_with(ctx, ") ");
  }
  print_with(ctx, message);
  char suffix[48];
  if (fresh_line)
    std::snprintf(suffix, sizeof suffix, " in line %ld\n", ctx->line_number);
  else
    std::snprintf(suffix, sizeof suffix, "\n");
  print_with(ctx, suffix);

  if (has_line) ctx->last_line = ctx->line_number;
}

}  // namespace

void err_report(ErrContext* ctx, const char* message) {
  report(ctx, nullptr, message);
  ++ctx->error_count;
  if (ctx->max_errors > 0 && ctx->error_count > ctx->max_errors) {
    print_with(ctx, "*** (FATAL) Number of errors exceeds maximum\n");
    internal_fatal(nullptr, 1);
  }
}

void err_warning(ErrContext* ctx, const char* message) {
  report(ctx, "WARNING", message);
  ++ctx->warning_count;
}

void print_error(const char* message) { err_report(installed(), message); }

void print_warning(const char* message) { err_warning(installed(), message); }

void* safe_calloc(size_t count, size_t size) {
  if (count == 0 || size == 0) count = size = 1;
  if (count > SIZE_MAX / size) err_memory_panic();
  void* memory = std::calloc(count, size);
  if (!memory) err_memory_panic();
  return memory;
}

char* safe_strdup(const char* text) {
  if (!text) text = "";
  const size_t length = std::strlen(text);
  char* copy = static_cast<char*>(safe_calloc(length + 1, 1));
  std::memcpy(copy, text, length);
  return copy;
}

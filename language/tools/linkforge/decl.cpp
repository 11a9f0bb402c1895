// The function list that the grammar actions build.
#include "language/tools/linkforge/linkforge.h"

#include "language/errutil.h"

#include <cstdlib>

// Appends a new function record at the module's tail and takes ownership of name. A duplicate name
// is reported but still gets its record, so the arguments that follow attach to it and not to the
// earlier function.
void lf_begin_function(LfContext* lf, char* name) {
  // The set keeps a view into name itself. That view stays valid until lf_free_module frees the
  // record and clears the set.
  if (!lf->function_names.insert(name).second) err_report(&lf->errors, "Function name already defined");
  // Argument names only have to differ within one function, so the set starts empty for each new
  // function.
  lf->argument_names.clear();
  LfFunction* function = static_cast<LfFunction*>(safe_calloc(1, sizeof(LfFunction)));
  function->name = name;
  if (lf->module.last)
    lf->module.last->next = function;
  else
    lf->module.first = function;
  lf->module.last = function;
  ++lf->module.count;
}

// Appends an argument to the function opened last and takes ownership of name. Going past
// LF_MAX_ARGS is reported but the argument is still appended, so arg_count can end up above the
// limit.
void lf_add_argument(LfContext* lf, char* name, int kind, long size) {
  LfFunction* function = lf->module.last;
  if (!function) {  // the grammar always opens a function first
    // The caller handed the name over, so it is freed here even though no record keeps it.
    std::free(name);
    return;
  }
  if (function->arg_count >= LF_MAX_ARGS) err_report(&lf->errors, "Maximum number of arguments exceeded");
  // A null name marks "..." and never enters the set, so several variable lists are not reported
  // as duplicate names.
  if (name && !lf->argument_names.insert(name).second) err_report(&lf->errors, "Argument name already defined");
  LfArgument* argument = static_cast<LfArgument*>(safe_calloc(1, sizeof(LfArgument)));
  argument->name = name;
  argument->kind = kind;
  argument->size = size;
  if (function->last_arg)
    function->last_arg->next = argument;
  else
    function->first_arg = argument;
  function->last_arg = argument;
  ++function->arg_count;
}

// Each argument is freed before its function, and next is read before each free. The name sets are
// cleared because their views pointed into the names just freed.
void lf_free_module(LfContext* lf) {
  LfFunction* function = lf->module.first;
  while (function) {
    LfArgument* argument = function->first_arg;
    while (argument) {
      LfArgument* next = argument->next;
      std::free(argument->name);
      std::free(argument);
      argument = next;
    }
    LfFunction* next = function->next;
    std::free(function->name);
    std::free(function);
    function = next;
  }
  lf->module = LfModule{};
  lf->function_names.clear();
  lf->argument_names.clear();
}

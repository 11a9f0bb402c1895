/*
 * Implements the tree nodes and their helpers. Every node keeps raw parent, prev and next links,
 * and a container keeps its children as a doubly linked list from head to tail. A child's
 * destructor calls its parent's RemoveChild, which unlinks it, so deleting the head repeatedly
 * empties a container. Scalars turn value text into a number and back in the C locale. The free
 * functions map a target's kind code to a class, check an element's text before any node is made,
 * and derive the status-bar name and the index path the target is addressed by.
 */
#include "workbench/debugger/variables/variable.h"

#include <locale.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "workbench/base/sysassert.h"

namespace {

// The C locale for reading numbers, made once.
locale_t CLocale() {
  // strtoll_l and strtod_l read with this locale, so a process locale with a decimal comma does
  // not change how numbers parse.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c_locale;
}

}  // namespace

// ---- Variable ----

Variable::Variable(const char* pName, int32_t handle, uint16_t index) : handle_(handle), index_(index) {
  SetName(pName);
}

Variable::~Variable() {
  // This is what moves a container's head on to the next child while DeleteChildren runs.
  // ~VariableContainer deletes the children before this base destructor unlinks the container
  // itself.
  if (parent) parent->RemoveChild(this);
}

void Variable::RemoveChild(Variable* child_var) { (void)child_var; }

void Variable::SetName(const char* pName) {
  SYS_ASSERT(pName);
  name_ = pName;
}

// Despite the name, this counts ancestors: c under rec.b gives 2.
int Variable::CountChildren() const {
  int depth = 0;
  for (const Variable* v = parent; v; v = v->parent) ++depth;
  return depth;
}

// The pre-decrement stops after n - 1 steps. For n = 2 it makes one step, from the parent to the
// grandparent, and it yields null once the chain runs out.
Variable* Variable::GetChild(int n) const {
  if (n <= 0) return nullptr;
  Variable* v = parent;
  while (v && --n > 0) v = v->parent;
  return v;
}

Variable* Variable::GetRoot() const {
  if (!parent) return nullptr;
  Variable* v = parent;
  while (v->parent) v = v->parent;
  return v;
}

// For c under rec.b, rec gives 2 and b gives 1. A variable passed as its own ancestor gives 0.
int Variable::GetAncestorLevel(const Variable* parent_var) const {
  SYS_ASSERT(parent_var);
  int level = 1;
  for (const Variable* v = parent; v; v = v->parent, ++level)
    if (v == parent_var) return level;
  return 0;
}

// ---- scalars ----

VariableInteger::VariableInteger(const char* pName, uint8_t kind, int32_t handle, uint16_t index)
    : Variable(pName, handle, index), kind_(kind) {}

// Only DINTEGER is named apart; every other kind code reports INTEGER.
const char* VariableInteger::GetTypeName() const { return kind_ == VARKIND_DINTEGER ? "DINTEGER" : "INTEGER"; }

std::string VariableInteger::GetValueText() const { return std::to_string(value_); }

// Variable_ParseInteger writes value_ only on success, so a refused text leaves the old value.
bool VariableInteger::SetValue(const std::string& text) { return Variable_ParseInteger(text, &value_); }

VariableReal::VariableReal(const char* pName, uint8_t kind, int32_t handle, uint16_t index)
    : Variable(pName, handle, index), kind_(kind) {}

const char* VariableReal::GetTypeName() const { return kind_ == VARKIND_SHORT ? "SHORT" : "REAL"; }

std::string VariableReal::GetValueText() const { return Variable_FormatReal(value_); }

bool VariableReal::SetValue(const std::string& text) { return Variable_ParseReal(text, &value_); }

VariableString::VariableString(const char* pName, int32_t handle, uint16_t index) : Variable(pName, handle, index) {}

bool VariableString::SetValue(const std::string& text) {
  text_ = text;
  return true;
}

// ---- containers ----

VariableContainer::VariableContainer(const char* pName, uint8_t kind, int32_t handle, uint16_t index)
    : Variable(pName, handle, index), array_((kind & VARKIND_ARRAY) != 0) {
  // Variable_KindName drops the array bit, so an array of INTEGER is typed "INTEGER". An unnamed
  // code falls back to "TYPE".
  const char* kind_name = Variable_KindName(kind);
  type_name_ = kind_name ? kind_name : "TYPE";
}

VariableContainer::~VariableContainer() { DeleteChildren(); }

void VariableContainer::DeleteChildren() {
  while (head) delete head;  // each child unlinks itself
}

// The title is what the row shows as the value, such as "CUSTOMER" or "arr(2)".
bool VariableContainer::SetValue(const std::string& text) {
  title_ = text;
  return true;
}

// The asserts keep a node in at most one list. After release the container frees the child through
// DeleteChildren or its own destructor.
void VariableContainer::AppendChild(std::unique_ptr<Variable> child_var) {
  SYS_ASSERT(child_var);
  SYS_ASSERT(!child_var->parent);
  SYS_ASSERT(!child_var->prev);
  SYS_ASSERT(!child_var->next);
  Variable* child = child_var.release();
  child->parent = this;
  if (tail) {
    tail->next = child;
    child->prev = tail;
  } else {
    SYS_ASSERT(!head);
    head = child;
  }
  tail = child;
}

void VariableContainer::RemoveChild(Variable* child_var) {
  SYS_ASSERT(child_var);
  SYS_ASSERT(child_var->parent == this);
  if (child_var->prev) {
    child_var->prev->next = child_var->next;
  } else {
    SYS_ASSERT(head == child_var);
    head = child_var->next;
  }
  if (child_var->next) {
    child_var->next->prev = child_var->prev;
  } else {
    SYS_ASSERT(tail == child_var);
    tail = child_var->prev;
  }
  // With the links cleared, the child can be appended elsewhere, and its destructor no longer
  // calls back into this container.
  child_var->parent = nullptr;
  child_var->prev = nullptr;
  child_var->next = nullptr;
}

// ---- kinds, values, paths ----

const char* Variable_KindName(uint8_t kind) {
  // 0x80 + 'I' becomes 'I' and names "INTEGER". 0x80 alone becomes 0 and names nothing.
  if (kind >= VARKIND_ARRAY) kind = static_cast<uint8_t>(kind - VARKIND_ARRAY);
  switch (kind) {
    case VARKIND_INTEGER: return "INTEGER";
    case VARKIND_DINTEGER: return "DINTEGER";
    case VARKIND_SHORT: return "SHORT";
    case VARKIND_REAL: return "REAL";
    case VARKIND_STRING: return "STRING";
    case VARKIND_TYPE: return "TYPE";
    default: return nullptr;
  }
}

std::unique_ptr<Variable> Variable_Create(uint8_t kind, const char* name, const std::string& value_text, int32_t handle,
                                          uint16_t index) {
  // This rejects the element before SetName's assert on a null name could fire.
  if (!Variable_KindName(kind) || !name) return nullptr;
  std::unique_ptr<Variable> var;
  // Once arrays, TYPE and the numeric kinds are taken, the only named kind left for the last
  // branch is STRING.
  if (kind >= VARKIND_ARRAY || kind == VARKIND_TYPE) {
    var = std::make_unique<VariableContainer>(name, kind, handle, index);
  } else if (kind == VARKIND_INTEGER || kind == VARKIND_DINTEGER) {
    var = std::make_unique<VariableInteger>(name, kind, handle, index);
  } else if (kind == VARKIND_SHORT || kind == VARKIND_REAL) {
    var = std::make_unique<VariableReal>(name, kind, handle, index);
  } else {
    var = std::make_unique<VariableString>(name, handle, index);
  }
  // Containers and strings take any text, so only a scalar's text can fail here.
  if (!var->SetValue(value_text)) return nullptr;
  return var;
}

// The checks match Variable_Create's without allocating a node. "007" as INTEGER shows "7", and
// "1,5" as REAL shows "1.5".
bool Variable_CheckElement(VariableElement* element) {
  const uint8_t kind = element->kind;
  if (!Variable_KindName(kind)) return false;
  if (kind == VARKIND_INTEGER || kind == VARKIND_DINTEGER) {
    int32_t value = 0;
    if (!Variable_ParseInteger(element->value_text, &value)) return false;
    element->shown_text = std::to_string(value);
  } else if (kind == VARKIND_SHORT || kind == VARKIND_REAL) {
    double value = 0;
    if (!Variable_ParseReal(element->value_text, &value)) return false;
    element->shown_text = Variable_FormatReal(value);
  } else {
    element->shown_text = element->value_text;  // strings, records and arrays show the text as it is
  }
  return true;
}

std::unique_ptr<Variable> Variable_Create(const VariableElement& element) {
  return Variable_Create(element.kind, element.name.c_str(), element.value_text, element.handle, element.index);
}

bool Variable_ParseInteger(const std::string& text, int32_t* value) {
  const char* start = text.c_str();
  char* end = nullptr;
  errno = 0;
  long long number = strtoll_l(start, &end, 10, CLocale());
  // "12abc" stops at 'a'. The last test also catches a NUL inside the std::string, where *end is
  // '\0' before the real end.
  if (end == start || *end != '\0' || end != start + text.size()) return false;
  // "2147483648" fits a long long but exceeds INT32_MAX, so it is refused.
  if (errno == ERANGE || number < INT32_MIN || number > INT32_MAX) return false;
  *value = static_cast<int32_t>(number);
  return true;
}

bool Variable_ParseReal(const std::string& text, double* value) {
  if (text.empty() || text.size() > VARIABLE_REAL_TEXT_MAX) return false;
  std::string number_text = text;
  size_t comma = number_text.find(',');
  // Only the first comma becomes a point: "1,5,0" still stops at the second comma and fails.
  if (comma != std::string::npos) number_text[comma] = '.';
  const char* start = number_text.c_str();
  char* end = nullptr;
  errno = 0;
  double number = strtod_l(start, &end, CLocale());
  if (end == start || end != start + number_text.size()) return false;
  // Overflow, and the infinities and not-a-numbers that no program variable holds.
  if (!std::isfinite(number)) return false;
  *value = number;
  return true;
}

std::string Variable_FormatReal(double value) {
  char buffer[64];
  // General format with precision 12 gives 2.5 as "2.5". result.ptr marks the end, because
  // to_chars writes no terminator.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 12);
  return std::string(buffer, result.ptr);
}

std::string Variable_FullName(const Variable& var) {
  const VariableContainer* parent = var.GetParent();
  if (parent == nullptr) return var.GetName();
  const std::string outer = Variable_FullName(*parent);
  const std::string& own = var.GetName();
  if (!parent->IsArray()) return outer + "." + own;
  // A target that names its elements "A(3)" already gives the index in
  // parentheses.
  const std::string& array = parent->GetName();
  // In array A, an element named "A(3)" keeps its suffix and gives "A(3)", while an element named
  // "3" is wrapped as "A(3)". A record's member gives "rec.inner.n".
  if (own.size() > array.size() && own.compare(0, array.size(), array) == 0 && own[array.size()] == '(')
    return outer + own.substr(array.size());
  return outer + "(" + own + ")";
}

VariablePath Variable_GetPath(const Variable* var) {
  VariablePath path;
  if (!var) return path;
  // The indices are filled from the variable back to its root. c, at index 0 under b at index 1
  // under rec at index 3, gives {3, 1, 0} and rec's handle.
  int depth = var->CountChildren();
  path.indices.resize(static_cast<size_t>(depth) + 1);
  const Variable* v = var;
  for (int i = depth; i >= 0; --i) {
    path.indices[static_cast<size_t>(i)] = v->GetIndex();
    if (i == 0) path.handle = v->GetHandle();
    v = v->GetParent();
  }
  return path;
}

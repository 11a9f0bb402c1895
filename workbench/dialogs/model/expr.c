/* The expression evaluator: a scanner, a recursive-descent parser that
 * appends to a postfix program, and a stack machine that runs it. */
#include "workbench/dialogs/model/expr.h"

#include <math.h>
#include <string.h>

/* Token and program item kinds. */
enum {
  /* EXPR_END also means "no operator" in expr_operator. The parser tests comparisons as the range
     EXPR_LT to EXPR_GT, so these six values must stay contiguous and in order. */
  EXPR_END = -1,
  EXPR_OPERAND = 0,
  EXPR_ADD = 1,
  EXPR_SUB = 2,
  EXPR_MUL = 3,
  EXPR_DIV = 4,
  EXPR_LT = 5,
  EXPR_LE = 6,
  EXPR_EQ = 7,
  EXPR_NE = 8,
  EXPR_GE = 9,
  EXPR_GT = 10,
  EXPR_LPAREN = 11,
  EXPR_RPAREN = 12,
  EXPR_NEG = 13
};

/* Error codes. */
enum { EXPR_E_CHAR = 1, EXPR_E_SYNTAX = 2, EXPR_E_OVERFLOW = 3, EXPR_E_BRACES = 4, EXPR_E_DIVZERO = 5 };

static const char expr_text_syntax[] = "Syntax error in expression.";
static const char expr_text_overflow[] = "Expression stack overflow.";
static const char expr_text_braces[] = "Braces in expression are not balanced.";
static const char expr_text_divzero[] = "Division by zero in expression.";

/* The illegal-character texts, "Illegal character 'c' in expression.", one
 * for each value of a char: a constant table, so that no error text is a
 * buffer that a later call overwrites. */
enum { EXPR_CHAR_VALUES = 256, EXPR_CHAR_TEXT_SIZE = 40 };
#define EXPR_CHAR_TEXT(c)                                                                                            \
  {                                                                                                                  \
    'I', 'l', 'l', 'e', 'g', 'a', 'l', ' ', 'c', 'h', 'a', 'r', 'a', 'c', 't', 'e', 'r', ' ', '\'', (char)(c), '\'', \
        ' ', 'i', 'n', ' ', 'e', 'x', 'p', 'r', 'e', 's', 's', 'i', 'o', 'n', '.', '\0'                              \
  }
#define EXPR_CHAR_TEXTS_4(c) EXPR_CHAR_TEXT(c), EXPR_CHAR_TEXT(c + 1), EXPR_CHAR_TEXT(c + 2), EXPR_CHAR_TEXT(c + 3)
#define EXPR_CHAR_TEXTS_16(c) \
  EXPR_CHAR_TEXTS_4(c), EXPR_CHAR_TEXTS_4(c + 4), EXPR_CHAR_TEXTS_4(c + 8), EXPR_CHAR_TEXTS_4(c + 12)
#define EXPR_CHAR_TEXTS_64(c) \
  EXPR_CHAR_TEXTS_16(c), EXPR_CHAR_TEXTS_16(c + 16), EXPR_CHAR_TEXTS_16(c + 32), EXPR_CHAR_TEXTS_16(c + 48)
/* Indexed by a character's unsigned value: the four 64-entry blocks cover 0 to 255, so the entry
   for a bad character quotes that character. */
static const char expr_text_char[EXPR_CHAR_VALUES][EXPR_CHAR_TEXT_SIZE] = {
    EXPR_CHAR_TEXTS_64(0), EXPR_CHAR_TEXTS_64(64), EXPR_CHAR_TEXTS_64(128), EXPR_CHAR_TEXTS_64(192)};

typedef struct expr_item {
  double value;
  int kind;
} expr_item;

typedef struct expr_state {
  double token_value;
  int token_kind;
  expr_lookup_fn lookup;
  void* context;
  const char* text;
  size_t pos;
  /* expr_eval uses this to name the first character of text left over after a complete expression. */
  size_t token_start; /* where the current token began */
  expr_item program[EXPR_PROGRAM_MAX];
  int length;
  int error;     /* first error, 0 while none */
  char bad_char; /* the character of an illegal-character error */
} expr_state;

/* Only the first error is kept. For example, an illegal character stays the reported error even
   when parsing then fails with a syntax error. */
static void expr_fail(expr_state* st, int code, char c) {
  if (st->error == 0) {
    st->error = code;
    st->bad_char = c;
  }
}

static int expr_is_digit(char c) { return c >= '0' && c <= '9'; }
static int expr_is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

/* The token kind of an operator character, or EXPR_END when `c` starts
 * no operator. Takes the second character of "<=", "<>" and ">=". */
static int expr_operator(expr_state* st, char c) {
  const char* s = st->text;
  switch (c) {
    case '+': return EXPR_ADD;
    case '-': return EXPR_SUB;
    case '*': return EXPR_MUL;
    case '/': return EXPR_DIV;
    case '=': return EXPR_EQ;
    case '(': return EXPR_LPAREN;
    case ')': return EXPR_RPAREN;
    case '<':
      /* Only one step is taken here; the caller's pos++ then consumes the second character of the
         pair. */
      if (s[st->pos + 1] == '=') {
        st->pos++;
        return EXPR_LE;
      }
      if (s[st->pos + 1] == '>') {
        st->pos++;
        return EXPR_NE;
      }
      return EXPR_LT;
    case '>':
      if (s[st->pos + 1] == '=') {
        st->pos++;
        return EXPR_GE;
      }
      return EXPR_GT;
    default: return EXPR_END;
  }
}

/* Reads a number. Digits are taken one by one, so that the value does not
 * depend on the locale's decimal point. */
static void expr_number(expr_state* st) {
  const char* s = st->text;
  double mantissa = 0.0;
  double scale = 1.0;
  int point = 0;
  size_t n = 0;
  for (;;) {
    char c = s[st->pos];
    /* A second point ends the number. "1.2.3" reads 1.2, then ".3" as a second operand, which
       expr_eval reports as illegal character '.'. */
    if ((c == '.' || c == ',') && !point) {
      point = 1;
    } else if (!expr_is_digit(c)) {
      break;
    } else {
      mantissa = mantissa * 10.0 + (double)(c - '0');
      if (point) scale *= 10.0;
    }
    /* The point counts toward the limit, so the 64th character of a number fails. */
    if (++n > EXPR_TOKEN_MAX) {
      expr_fail(st, EXPR_E_SYNTAX, 0);
      return;
    }
    st->pos++;
  }
  /* For "12,5", the mantissa is 125 and the scale 10, giving 12.5. A lone "." or "," gives 0. */
  st->token_value = mantissa / scale;
  st->token_kind = EXPR_OPERAND;
}

/* Reads a symbol and takes its value from the caller's lookup. */
static void expr_symbol(expr_state* st) {
  const char* s = st->text;
  char buf[EXPR_TOKEN_MAX + 1];
  size_t n = 0;
  double value = 0.0;
  while (expr_is_letter(s[st->pos]) || expr_is_digit(s[st->pos]) || s[st->pos] == '_') {
    /* Checked before storing, so at most 63 characters reach buf and the terminator always fits. */
    if (n >= EXPR_TOKEN_MAX) {
      expr_fail(st, EXPR_E_SYNTAX, 0);
      return;
    }
    buf[n++] = s[st->pos++];
  }
  buf[n] = '\0';
  /* With no lookup, every symbol is a syntax error. The name is handed over exactly as written. */
  if (st->lookup == NULL || st->lookup(buf, &value, st->context) != 0) {
    expr_fail(st, EXPR_E_SYNTAX, 0);
    return;
  }
  st->token_value = value;
  st->token_kind = EXPR_OPERAND;
}

/* Reads the next token into token_kind (and token_value for an operand). */
static void expr_next_token(expr_state* st) {
  char c;
  int op;
  /* After an error the token is not advanced, and token_kind keeps its old value; every parser
     loop tests st->error before trusting it. */
  if (st->error) return;
  while (st->text[st->pos] == ' ') st->pos++;
  st->token_start = st->pos;
  c = st->text[st->pos];
  if (c == '\0') {
    st->token_kind = EXPR_END;
    return;
  }
  op = expr_operator(st, c);
  if (op != EXPR_END) {
    st->pos++;
    st->token_kind = op;
  } else if (expr_is_digit(c) || c == '.' || c == ',') {
    expr_number(st);
  } else if (expr_is_letter(c)) {
    expr_symbol(st);
  } else {
    expr_fail(st, EXPR_E_CHAR, c);
  }
}

static void expr_append(expr_state* st, int kind, double value) {
  if (st->error) return;
  /* Once 100 items are stored, the next append records a stack overflow instead. */
  if (st->length >= EXPR_PROGRAM_MAX) {
    expr_fail(st, EXPR_E_OVERFLOW, 0);
    return;
  }
  st->program[st->length].kind = kind;
  st->program[st->length].value = value;
  st->length++;
}

static void expr_expression(expr_state* st);

static void expr_factor(expr_state* st) {
  if (st->error) return;
  /* An operand goes straight into the program. Operators are appended after their right operand,
     which produces postfix order. */
  if (st->token_kind == EXPR_OPERAND) {
    expr_append(st, EXPR_OPERAND, st->token_value);
    expr_next_token(st);
  } else if (st->token_kind == EXPR_LPAREN) {
    expr_next_token(st);
    expr_expression(st);
    if (st->error) return;
    /* A missing ")" is a braces error. A surplus ")" at the top level is instead left over and
       reported as an illegal character. */
    if (st->token_kind != EXPR_RPAREN) {
      expr_fail(st, EXPR_E_BRACES, 0);
      return;
    }
    expr_next_token(st);
  } else {
    expr_fail(st, EXPR_E_SYNTAX, 0);
  }
}

static void expr_term(expr_state* st) {
  expr_factor(st);
  /* Operators are applied left to right: "8/2/2" compiles to 8 2 DIV 2 DIV and gives 2. */
  while (!st->error && (st->token_kind == EXPR_MUL || st->token_kind == EXPR_DIV)) {
    int op = st->token_kind;
    expr_next_token(st);
    expr_factor(st);
    expr_append(st, op, 0.0);
  }
}

static void expr_sum(expr_state* st) {
  int negate = 0;
  if (st->error) return;
  /* A sign is accepted only where a sum begins, that is at the start, after "(" or after a
     comparison. "2*-3" is a syntax error, while "2*(-3)" and "1<-2" parse. */
  if (st->token_kind == EXPR_SUB || st->token_kind == EXPR_ADD) {
    negate = st->token_kind == EXPR_SUB;
    expr_next_token(st);
  }
  expr_term(st);
  /* The negation follows the whole first term: "-2*3" is 2 3 MUL NEG (-6), and "-2+3" is 2 NEG 3
     ADD (1). */
  if (negate) expr_append(st, EXPR_NEG, 0.0);
  while (!st->error && (st->token_kind == EXPR_ADD || st->token_kind == EXPR_SUB)) {
    int op = st->token_kind;
    expr_next_token(st);
    expr_term(st);
    expr_append(st, op, 0.0);
  }
}

static void expr_expression(expr_state* st) {
  expr_sum(st);
  /* Comparisons chain left to right: "1<2<3" evaluates (1<2)=1, then 1<3, giving 1. */
  while (!st->error && st->token_kind >= EXPR_LT && st->token_kind <= EXPR_GT) {
    int op = st->token_kind;
    expr_next_token(st);
    expr_sum(st);
    expr_append(st, op, 0.0);
  }
}

/* Runs the program; the value stack cannot hold more values than items. */
static int expr_run(expr_state* st, double* result) {
  /* Each item pushes at most one value, so the stack can never hold more than EXPR_PROGRAM_MAX
     values. */
  double stack[EXPR_PROGRAM_MAX];
  int top = 0;
  int i;
  for (i = 0; i < st->length; ++i) {
    const expr_item* item = &st->program[i];
    double l;
    double r;
    if (item->kind == EXPR_OPERAND) {
      stack[top++] = item->value;
      continue;
    }
    if (item->kind == EXPR_NEG) {
      if (top < 1) return EXPR_E_SYNTAX;
      stack[top - 1] = -stack[top - 1];
      continue;
    }
    /* Every remaining kind is binary; too few values yields a syntax error rather than a read
       below the stack. */
    if (top < 2) return EXPR_E_SYNTAX;
    r = stack[--top];
    l = stack[--top];
    switch (item->kind) {
      case EXPR_ADD: l = l + r; break;
      case EXPR_SUB: l = l - r; break;
      case EXPR_MUL: l = l * r; break;
      case EXPR_DIV:
        /* Only an exact zero divisor is refused; a tiny nonzero divisor may still give an infinite
           result. */
        if (r == 0.0) return EXPR_E_DIVZERO;
        l = l / r;
        break;
      case EXPR_LT: l = l < r ? 1.0 : 0.0; break;
      case EXPR_LE: l = l <= r ? 1.0 : 0.0; break;
      case EXPR_EQ: l = l == r ? 1.0 : 0.0; break;
      case EXPR_NE: l = l != r ? 1.0 : 0.0; break;
      case EXPR_GE: l = l >= r ? 1.0 : 0.0; break;
      case EXPR_GT: l = l > r ? 1.0 : 0.0; break;
      default: return EXPR_E_SYNTAX;
    }
    stack[top++] = l;
  }
  if (top < 1) return EXPR_E_SYNTAX;
  *result = stack[top - 1];
  return 0;
}

/* Any code not listed, in practice EXPR_E_DIVZERO from expr_run, maps to the division text. */
static const char* expr_error_text(const expr_state* st, int code) {
  switch (code) {
    case EXPR_E_CHAR: return expr_text_char[(unsigned char)st->bad_char];
    case EXPR_E_SYNTAX: return expr_text_syntax;
    case EXPR_E_OVERFLOW: return expr_text_overflow;
    case EXPR_E_BRACES: return expr_text_braces;
    default: return expr_text_divzero;
  }
}

const char* expr_eval(const char* text, double* result, expr_lookup_fn lookup, void* context) {
  expr_state st;
  double value = 0.0;
  int code;
  memset(&st, 0, sizeof st);
  st.lookup = lookup;
  st.context = context;
  /* Null text is read as empty, so its first token is EXPR_END and factor reports a syntax error. */
  st.text = text ? text : "";
  expr_next_token(&st);
  expr_expression(&st);
  /* For "2 x", the symbol is looked up before this check, so an unknown x yields a syntax error
     rather than an illegal character. */
  if (!st.error && st.token_kind != EXPR_END) {
    /* Text after a complete expression: named by its first character. */
    expr_fail(&st, EXPR_E_CHAR, st.text[st.token_start]);
  }
  if (st.error) return expr_error_text(&st, st.error);
  code = expr_run(&st, &value);
  if (code) return expr_error_text(&st, code);
  /* `result` may be null; the expression is still checked and run. */
  if (result) *result = value;
  return NULL;
}

int expr_to_int32(double value, int32_t* out) {
  double t;
  if (!isfinite(value)) return -1;
  /* Truncation is toward zero: -1.5 becomes -1 and -0.9 becomes 0. NaN and infinities were already
     refused. */
  t = trunc(value);
  /* The bounds apply to the truncated value, so 2147483647.9 still fits as 2147483647. */
  if (t < -2147483648.0 || t > 2147483647.0) return -1;
  *out = (int32_t)t;
  return 0;
}

int expr_error_code(const char* error) {
  if (error == NULL) return 0;
  /* 19 characters are the text shared by every illegal-character message, so any of the 256
     entries matches. The other texts are compared whole, not by pointer. */
  if (strncmp(error, "Illegal character '", 19) == 0) return EXPR_E_CHAR;
  if (strcmp(error, expr_text_syntax) == 0) return EXPR_E_SYNTAX;
  if (strcmp(error, expr_text_overflow) == 0) return EXPR_E_OVERFLOW;
  if (strcmp(error, expr_text_braces) == 0) return EXPR_E_BRACES;
  if (strcmp(error, expr_text_divzero) == 0) return EXPR_E_DIVZERO;
  return 0;
}

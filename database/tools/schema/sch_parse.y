/* Grammar of the schema source: the database header, password classes,
 * items, index items and data sets, with control lines between the parts.
 * Each construct is handed to its check-and-record routine; the error
 * alternatives report what was expected and let the parse go on, so that
 * one run lists as many problems as it can. */
%require "3.6"
%define api.prefix {sch}
%define parse.trace
%define parse.error simple
%define api.pure full
%parse-param {SchContext& cx}
%lex-param {SchContext& cx}
/* The error alternatives of the password, item and index item lists compete
 * with those of the sections that follow them; the lists keep the error. */
%expect 3

%code requires {
#include <cstdlib>

#include "database/tools/schema/schema.h"

// A number keeps its digits too: a password may be made of them.
struct SchNumber {
    long value;
    char text[24];
};
}

%code {
#include "database/tools/schema/schema.h"
#include "language/errutil.h"

#include <cstdio>
#include <cstring>
#include <string>

static void scherror(SchContext& cx, const char* message);

namespace {

void start_control_line(SchContext& cx) {
    cx.parse.in_control_line = 1;
    cx.parse.control_bad_reported = 0;
}

void end_control_line(SchContext& cx) { cx.parse.in_control_line = 0; }

void bad_control(SchContext& cx) {
    if (!cx.parse.control_bad_reported) sch_warning(cx, "Bad $CONTROL statement");
    cx.parse.control_bad_reported = 1;
}

void take_item_type(SchContext& cx, long count, char* type) {
    std::free(cx.parse.item_type);
    cx.parse.item_count = count;
    cx.parse.item_type = type;
}

bool is_section_keyword(int token) {
    return token == T_BEGINDB || token == T_DEFLANG || token == T_PASSWORDS || token == T_ITEMS ||
           token == T_IITEMS || token == T_SETS;
}

void note_token(SchContext& cx, const SCHSTYPE& lval, int token) {
    SchDefinition& def = cx.parse.def;
    if (cx.parse.in_control_line || token == T_CONTROL || token == T_TITLE || token == T_PAGE || token == T_EOL) return;
    if (def.ended) def = SchDefinition{};
    if (is_section_keyword(token)) {
        if (token == T_SETS) cx.parse.sets_keyword_seen = true;
        def.keyword = token;
        def.seen = 0;
        return;
    }
    const std::string text = token == T_STRING && lval.text ? lval.text : "";
    if (def.seen == 0) {
        def.first = token;
        def.first_text = text;
    } else if (def.seen == 1) {
        def.second = token;
        def.second_text = text;
    }
    ++def.seen;
    if (token == ';') def.ended = true;
}

// A failed password definition that holds a section keyword or has the
// shape of an item ("NAME, TYPE"): the items began without "ITEMS:".
bool looks_like_items(const SchContext& cx) {
    const SchDefinition& def = cx.parse.def;
    return def.keyword == T_IITEMS || def.keyword == T_SETS || def.first_text.find(',') != std::string::npos ||
           def.second_text.rfind(",", 0) == 0;
}

// A failed item or index item definition before any "SETS:" that does not
// begin with a name, or begins with a set keyword ("N:", "NAME:"): the sets
// began without "SETS:".
bool looks_like_sets(const SchContext& cx) {
    return !cx.parse.sets_keyword_seen && (cx.parse.def.first != T_STRING || cx.parse.def.second == ':');
}

}  // namespace

int sch_scan_token(SCHSTYPE* lval, void* scanner);

int schlex(SCHSTYPE* lval, SchContext& cx) {
    int token = sch_scan_token(lval, cx.parse.scanner);
    note_token(cx, *lval, token);
    return token;
}
}

%union {
    char* text;
    SchNumber num;
}

%token <text> T_STRING T_QSTRING
%token <num> T_NUMBER
%token T_BEGINDB T_DEFLANG T_PASSWORDS T_ITEMS T_IITEMS T_SETS
%token T_NAME T_ENTRY T_INDEX T_CAPACITY
%token T_CONTROL T_TITLE T_PAGE T_EOL
%token T_LIST T_NOLIST T_ROOT T_NOROOT T_TABLE T_NOTABLE T_ERRORS T_LINES T_BLOCKMAX

%destructor { std::free($$); } <text>

%%

schema
    : control begin_section password_section item_section iitem_section set_section
    ;

/* ---- control lines ---- */

control
    : %empty
    | control control_line
    ;

control_line
    : control_start ctrl_list T_EOL     { end_control_line(cx); }
    | title_start T_EOL                 { sch_set_title(cx, nullptr); end_control_line(cx); }
    | title_start T_QSTRING T_EOL       { sch_set_title(cx, $2); std::free($2); end_control_line(cx); }
    | title_start error T_EOL           { sch_warning(cx, "Quoted string or EOL expected"); end_control_line(cx); }
    | page_start T_EOL                  { sch_new_page(cx, nullptr); end_control_line(cx); }
    | page_start T_QSTRING T_EOL        { sch_new_page(cx, $2); std::free($2); end_control_line(cx); }
    | page_start error T_EOL            { sch_warning(cx, "Quoted string or EOL expected"); end_control_line(cx); }
    ;

control_start : T_CONTROL   { start_control_line(cx); } ;
title_start   : T_TITLE     { start_control_line(cx); } ;
page_start    : T_PAGE      { start_control_line(cx); } ;

ctrl_list
    : %empty
    | ctrl_items
    ;

ctrl_items
    : ctrl_item
    | ctrl_items ctrl_item
    | ctrl_items ',' ctrl_item
    ;

ctrl_item
    : T_LIST                { cx.opt.listing = 1; }
    | T_NOLIST              { cx.opt.listing = 0; }
    | T_ROOT                { }
    | T_NOROOT              { cx.opt.no_catalog = 1; }
    | T_TABLE               { cx.opt.set_table = 1; }
    | T_NOTABLE             { cx.opt.set_table = 0; }
    | T_ERRORS T_NUMBER     {
                                if ($2.value < 0)
                                    sch_warning(cx, "Bad error limit; must be >= 0");
                                else
                                    err_context()->max_errors = $2.value;
                            }
    | T_LINES T_NUMBER      {
                                if ($2.value != 0 && ($2.value < 20 || $2.value > 199))
                                    sch_warning(cx, "Bad page length; must be 0 or 20 - 199");
                                else
                                    sch_page_length(cx, static_cast<int>($2.value));
                            }
    | T_BLOCKMAX T_NUMBER   { }
    | error                 { bad_control(cx); }
    ;

/* ---- BEGIN DATA BASE and DEFAULT LANGUAGE ---- */

begin_section
    : begin_data_base control def_language
    | error                 { sch_error(cx, "'BEGIN DATA BASE' expected"); }
    ;

begin_data_base
    : T_BEGINDB database_name ';'
    | T_BEGINDB database_name ',' T_STRING ';'  { sch_db_volume(cx, $4); std::free($4); }
    | T_BEGINDB error ';'   { sch_error(cx, "Database name expected"); }
    ;

database_name
    : T_STRING              { sch_db_name(cx, $1); std::free($1); }
    ;

def_language
    : %empty
    | T_DEFLANG T_STRING ';' control    { sch_default_language(cx, $2); std::free($2); }
    ;

/* ---- PASSWORDS: ---- */

password_section
    : T_PASSWORDS control password_list
    | error                 { sch_error(cx, "'PASSWORDS:' expected"); }
    ;

password_list
    : %empty
    | password_list password_def control
    ;

/* A definition that does not parse is skipped up to its ';'; one that
 * parsed but is not followed by ';' ends there, and the next one is read. */
password_def
    : password ';'
    | password error        { sch_error(cx, "Missing ';'"); }
    | error ';'             {
                                if (looks_like_items(cx)) sch_fatal(cx, "(FATAL) 'ITEMS:' expected");
                                sch_error(cx, "Password class [password] expected");
                            }
    ;

password
    : T_NUMBER T_STRING     { sch_password(cx, $1.value, $2); std::free($2); }
    | T_NUMBER              { sch_password(cx, $1.value, ""); }
    | T_NUMBER T_NUMBER     { sch_password(cx, $1.value, $2.text); }
    ;

/* ---- ITEMS: ---- */

item_section
    : T_ITEMS control item_list
    | later_section         { sch_fatal(cx, "(FATAL) 'ITEMS:' expected"); }
    | error                 { sch_fatal(cx, "(FATAL) 'ITEMS:' expected"); }
    ;

/* A section that may only follow the items. */
later_section
    : T_IITEMS
    | T_SETS
    ;

item_list
    : item_def control
    | item_list item_def control
    ;

item_def
    : item ';'
    | item error            { sch_error(cx, "Missing ';'"); }
    | error ';'             {
                                if (looks_like_sets(cx)) sch_fatal(cx, "(FATAL) 'SETS:' expected");
                                sch_error(cx, "Item name, type [(format)] expected");
                            }
    ;

item
    : T_STRING ',' item_type item_format
                            {
                                sch_item(cx, $1, cx.parse.item_count, cx.parse.item_type, cx.parse.item_format);
                                std::free($1);
                                take_item_type(cx, -1, nullptr);
                            }
    ;

item_type
    : T_STRING              { take_item_type(cx, -1, $1); }
    | T_NUMBER T_STRING     { take_item_type(cx, $1.value, $2); }
    ;

item_format
    : %empty                { cx.parse.item_format = -1; }
    | '(' T_NUMBER ')'      { cx.parse.item_format = $2.value; }
    | '(' class_list_opt '/' class_list_opt ')'     { cx.parse.item_format = -1; }
    | '(' T_NUMBER error    { cx.parse.item_format = $2.value; sch_error(cx, "Missing ')'"); }
    ;

class_list_opt
    : %empty
    | class_list
    ;

class_list
    : T_NUMBER
    | class_list ',' T_NUMBER
    ;

/* ---- IITEMS: ---- */

iitem_section
    : %empty
    | T_IITEMS control iitem_list
    ;

iitem_list
    : iitem_def control
    | iitem_list iitem_def control
    ;

iitem_def
    : iitem ';'
    | iitem error           { sch_error(cx, "Missing ';'"); }
    | error ';'             {
                                sch_iitem_end(cx);
                                if (looks_like_sets(cx)) sch_fatal(cx, "(FATAL) 'SETS:' expected");
                                sch_error(cx, "Index item name = item [:length] [, ...] expected");
                            }
    ;

iitem
    : iitem_name '=' iitem_seg_list     { sch_iitem_end(cx); }
    ;

iitem_name
    : T_STRING              { sch_iitem_begin(cx, $1); std::free($1); }
    ;

iitem_seg_list
    : iitem_seg
    | iitem_seg_list ',' control iitem_seg
    ;

iitem_seg
    : T_STRING              { sch_iitem_segment(cx, $1, -1); std::free($1); }
    | T_STRING ':' T_NUMBER { sch_iitem_segment(cx, $1, $3.value); std::free($1); }
    ;

/* ---- SETS: ---- */

set_section
    : %empty
    | T_SETS control set_list
    | error                 { sch_fatal(cx, "(FATAL) 'SETS:' expected"); }
    ;

set_list
    : set
    | set_list set
    ;

set
    : set_header control set_entries set_index set_capacity     { sch_set_end(cx); }
    ;

set_header
    : set_head '(' rw_list ')' set_header_tail
    | T_NAME error ';'      { sch_set_begin(cx, nullptr, nullptr); sch_error(cx, "Expected name, type (r/w) [,volume]"); }
    | error ';'             { sch_set_begin(cx, nullptr, nullptr); sch_error(cx, "Expected 'NAME:'"); }
    ;

set_head
    : T_NAME T_STRING ',' T_STRING  { sch_set_begin(cx, $2, $4); std::free($2); std::free($4); }
    ;

set_header_tail
    : ';'
    | ',' T_STRING ';'      { sch_set_volume(cx, $2); std::free($2); }
    ;

rw_list
    : read_list '/' write_list
    | '/' write_list
    ;

read_list
    : T_NUMBER                  { sch_set_class(cx, 0, $1.value); }
    | read_list ',' T_NUMBER    { sch_set_class(cx, 0, $3.value); }
    ;

write_list
    : T_NUMBER                  { sch_set_class(cx, 1, $1.value); }
    | write_list ',' T_NUMBER   { sch_set_class(cx, 1, $3.value); }
    ;

set_entries
    : T_ENTRY entry_list ';' control
    | T_ENTRY error ';' control     { sch_error(cx, "Expected item [,item ...]"); }
    | error                         { sch_error(cx, "Expected 'ENTRY:'"); }
    ;

entry_list
    : entry_def
    | entry_list ',' control entry_def
    ;

entry_def
    : entry_name
    | entry_name '(' path_def ')'
    ;

entry_name
    : T_STRING              { sch_entry_item(cx, $1); std::free($1); }
    ;

path_def
    : T_STRING                          { sch_entry_path(cx, $1, 0, nullptr); std::free($1); }
    | T_STRING '(' T_STRING ')'         { sch_entry_path(cx, $1, 0, $3); std::free($1); std::free($3); }
    | '!' T_STRING                      { sch_entry_path(cx, $2, 1, nullptr); std::free($2); }
    | '!' T_STRING '(' T_STRING ')'     { sch_entry_path(cx, $2, 1, $4); std::free($2); std::free($4); }
    | T_NUMBER                          { sch_entry_path_count(cx, $1.value); }
    ;

set_index
    : %empty
    | T_INDEX index_list ';' control
    | T_INDEX error ';' control     { sch_error(cx, "Expected iitem [,iitem ...]"); }
    ;

index_list
    : index_def
    | index_list ',' control index_def
    ;

index_def
    : T_STRING              { sch_set_index(cx, $1, nullptr); std::free($1); }
    | T_STRING '/' T_STRING { sch_set_index(cx, $1, $3); std::free($1); std::free($3); }
    ;

set_capacity
    : %empty
    | capacity_def control
    | T_CAPACITY error ';' control                      { sch_error(cx, "Number expected"); }
    ;

capacity_def
    : T_CAPACITY T_NUMBER blocking_factor ';'           { sch_set_capacity(cx, $2.value); }
    ;

blocking_factor
    : %empty
    | '(' T_NUMBER ')'
    ;

%%

static void scherror(SchContext& cx, const char* message) {
    if (std::strcmp(message, "memory exhausted") == 0) {
        sch_print(cx, "yacc stack overflow\n");
        sch_exit(cx, 1);
    }
    if (cx.parse.in_control_line) return;  // the control line warns on its own
    sch_error(cx, message);
}

int sch_parse(SchContext& cx) {
    schdebug = cx.opt.trace;
    cx.parse.def = SchDefinition{};
    cx.parse.sets_keyword_seen = false;
    sch_scan_start(cx);
    int result = schparse(cx);
    std::free(cx.parse.item_type);
    cx.parse.item_type = nullptr;
    return result;
}

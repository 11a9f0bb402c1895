// Internals of the ASCII dialog plug-in: the entries of its two file types
// (".dlg" read and written, ".form" imported), its settings and the list of
// template files that every load reads first.
#ifndef VARNICA_PLUGINS_PLUGTEXT_H
#define VARNICA_PLUGINS_PLUGTEXT_H

#include <string>
#include <vector>

#include "workbench/dialogs/dlgplugin.h"

// The settings of a save, kept by the module object.
struct TextSaveOptions {
  // Blanks per nesting level (profile "Indent", default 1).
  int indent = 1;
  // Empty lines before each object (profile "BlankLines", default 1).
  int blank_lines = 1;
};
const TextSaveOptions& text_save_options();

// Reads the settings from the profile; negative or absent values keep 1.
void text_read_settings();

// The template files, kept in the profile section "TemplateFiles" as
// "Total" and the entries "1" up to it.
int text_template_count();
// The name of entry `i`, counted from 0 (empty when there is none).
std::string text_template_name(int i);
void text_template_append(const char* name);
// Writes `names` as the list: the entries and "Total" first, then deletes
// the entries left over from a longer list.
void text_template_replace(const std::vector<std::string>& names);
// Deletes the entries and sets "Total" to 0.
void text_template_clear();

// Steps every reader of this plug-in shares.
// Options 22 and one level, the file opened through the host: 0 or -1.
int text_open(pload* ctx, const char* filename, std::string& bytes);
// Registers the reference font (the fixed-pitch stock font) with the host
// and makes it the raster; `font_id` takes the id the host gave it for the
// load under way. 0 or -1 after a message.
int text_reference_font(pload* ctx, int32_t& font_id);
// What follows every creation of an object: designer flags 27 and 28 set,
// and for containers the raster of the reference font `ref_font`. 0 or -1.
int text_object_made(pload* ctx, obj_hndl obj, const classrec* cls, const char* path, int32_t ref_font);
// How every load of this plug-in begins: options 22 and one level, the file
// read into `bytes`, the reference font registered (its id into `ref_font`)
// and the class defaults made (each object they make goes through
// text_object_made). 0 or -1.
int text_begin_load(pload* ctx, const char* filename, std::string& bytes, int32_t& ref_font);
// The bytes of a ".dlg" file's texts (QX Roman-8) and the designer's (ISO
// 8859-1), as pairs that turn one into the other and back. Each code takes
// the host's conversion when that converts back to it; the codes it loses
// (a Roman-8 code without a counterpart becomes a stand-in such as a space,
// which converts back as a space) are paired with the ISO codes that no
// Roman-8 code reaches, so that a text read and written again keeps every
// byte. A value the user enters with one of those characters is refused
// (text_unwritable): it has no counterpart of its own.
struct TextCodes {
  bool ok = true;  // false when the host could not convert
  unsigned char to_model[256];
  unsigned char to_file[256];
};
// The pairs of the host's conversion `convert` (null: none, every byte
// stays as it is).
TextCodes text_make_codes(int (*convert)(int from, int to, char* buffer, int length));
// Turns the file's bytes into the designer's, or with `to_file` back, by
// the pairs of the host's conversion; false when the host cannot convert.
bool text_convert(std::string& text, bool to_file);
// Converts `text` from the file's QX Roman-8 to the designer's ISO 8859-1;
// false after the message "Character set conversion failed".
bool text_from_file(pload* ctx, std::string& text);

int text_load(pload* ctx, const char* filename);
int form_load(pload* ctx, const char* filename);

// Why a text value the user enters (without its quotes, in ISO 8859-1)
// cannot be written to a ".dlg" file as the text it is: a double quote or a
// line end (a ".dlg" string has no escapes), or a character that QX Roman-8
// lacks; empty when it can.
std::string text_unwritable(const std::string& name, const std::string& inner);
// The host's interactive setting of a value: a text that the file could not
// carry is refused with that message, so that it never reaches a save.
extern "C" int text_SetAttrValue(pload* ctx, obj_hndl obj, const char* path, prop_def* def, prop_val* val, int index);

int text_begin_obj(psave* ctx, const char* path, const char* name, const char* cls, const char* tmpl,
                   const char* sameline);
int text_end_obj(psave* ctx, const char* path, const char* trailer);
int text_write_attr(psave* ctx, const char* attr, const prop_def* def, const prop_val* val, const char* text,
                    const char* sameline);
int text_write_line(psave* ctx, const char* line);

#endif

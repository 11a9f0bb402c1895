// Internals of the VUZ dialog plug-in: the reader and the writer of ".idm"
// files.
#ifndef VARNICA_PLUGINS_PLUGPANE_H
#define VARNICA_PLUGINS_PLUGPANE_H

#include "workbench/dialogs/dlgplugin.h"

// Reads a VUZ source through the reader context: 0, or -1 after a message.
// Font blocks choose their variant `font_variant` (the module's setting
// "FontVariant"); a font given alone, without variants, counts as variant 0.
int pane_read(pload* ctx, const char* filename, int font_variant);

int pane_begin_obj(psave* ctx, const char* path, const char* name, const char* cls, const char* tmpl,
                   const char* sameline);
int pane_end_obj(psave* ctx, const char* path, const char* trailer);
int pane_write_attr(psave* ctx, const char* attr, const prop_def* def, const prop_val* val, const char* text,
                    const char* sameline);
int pane_write_line(psave* ctx, const char* line);

#endif

// The references of a dialog file to other files: the includes of the ASCII
// dialog language and the imports of VUZ sources. A name written in a file
// that is not absolute leads from the folder of that file, in that folder's
// place (the local file system, or one program server: "host://path").
// These helpers say where such a name leads, which name leads to the same
// file from another folder, and how a file's line writes that name.
#pragma once

#include <string>

// The file a relative `name` leads to from the folder `dir`, in the
// folder's place; a local folder that is relative is taken from the current
// folder. Locally the path is the one the system opens: the part of it that
// exists has its links followed, and a ".." there leads to the parent of
// where a link led (the rest is resolved by name, as DirUtil_ResolveName
// does); so every spelling of a file (relative, absolute, with "..", through
// a link) gives the same path. On a program server the names alone count.
std::string DlgRef_Resolve(const std::string& dir, const std::string& name);

// Whether `a` and `b` lie in the same place: both local, or both on the
// same program server.
bool DlgRef_SamePlace(const std::string& a, const std::string& b);

// The name that leads to the file `target` (a path DlgRef_Resolve gave)
// from the folder `dir`: a relative one when both lie in the same place,
// else `target` itself.
std::string DlgRef_NameFrom(const std::string& dir, const std::string& target);

// How a dialog file writes a name between double quotes: as it is (the
// ASCII dialog language has no escapes), or with the escapes of a VUZ
// source (a backslash and three octal digits are one byte, a backslash and
// a double quote a quote; another backslash stands for itself).
enum class DlgRefQuoting { literal, escaped };

// The text to write between the quotes so that it reads back as `name`:
// escaped, every backslash becomes "\134" and every double quote "\042".
std::string DlgRef_Quote(const std::string& name, DlgRefQuoting quoting);

// Where `line` holds a quoted text that reads back as `name`, perhaps with
// the mark "?" of an optional file before it: `at` takes the offset of the
// text after the opening quote (and mark), `length` its length up to the
// closing quote. False when there is none.
bool DlgRef_Find(const std::string& line, const std::string& name, DlgRefQuoting quoting, size_t* at, size_t* length);

// Why `name`, written in place of `old_name`, cannot be a quoted file name of
// a dialog file, or empty when it can: a control character would break its
// line, a double quote would end it where it stands as it is, and a "$" more
// than `old_name` holds would be read as an environment variable (a folder's
// "$" cannot be written so that it reads back as itself).
std::string DlgRef_Unwritable(const std::string& name, const std::string& old_name, DlgRefQuoting quoting);

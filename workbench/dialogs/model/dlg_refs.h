// The references of a dialog file to other files: the includes of the ASCII
// dialog language and the imports of VUZ sources. A name written in a file
// that is not absolute leads from the folder of that file, in that folder's
// place (the local file system, or one program server: "host://path").
// These helpers say where such a name leads and which name leads to the
// same file from another folder; they work on the names alone.
#pragma once

#include <string>

// The file a relative `name` leads to from the folder `dir`: the two joined
// with "." and ".." resolved (DirUtil_ResolveName), in the folder's place; a
// local folder that is relative is taken from the current folder.
std::string DlgRef_Resolve(const std::string& dir, const std::string& name);

// Whether `a` and `b` lie in the same place: both local, or both on the
// same program server.
bool DlgRef_SamePlace(const std::string& a, const std::string& b);

// The name that leads to the file `target` (a path DlgRef_Resolve gave)
// from the folder `dir`: a relative one when both lie in the same place,
// else `target` itself.
std::string DlgRef_NameFrom(const std::string& dir, const std::string& target);

// Why `name` cannot be written as a quoted file name of a dialog file (a
// double quote would end it, a line break or another control character
// would break its line), or empty when it can.
std::string DlgRef_Unwritable(const std::string& name);

// Where objects stand in the file their dialogs are written to. The file
// names an object's template by its path, and a load reads it from the top:
// an object can only be made from a template written ahead of it. A place
// is the dialog's place among the dialogs, then the object's place among its
// siblings at each level; a place that is a prefix of another (a container
// and what is inside it) comes first. A planned place lies between the
// places of two siblings.
#pragma once

#include <cstddef>
#include <vector>

#include "workbench/dialogs/dlgplugin.h"

class DlgObject;

using DlgFilePlace = std::vector<double>;

// Where `obj` stands now.
DlgFilePlace DlgPlaceOf(const DlgObject* obj);

// The place of a new child of `parent`: right after `sibling` when one is
// given, else the first child, or the last one when `last` is set.
DlgFilePlace DlgPlaceUnder(const DlgObject* parent, const DlgObject* sibling, bool last);

// Whether an object at `place` would be written after `tmpl`.
bool DlgWrittenAfter(const DlgFilePlace& place, const DlgObject* tmpl);

// Whether `obj`, moved with what is inside it to `place`, keeps every
// template written ahead of what is made from it: the templates outside it
// of the objects inside it, and the objects outside it made from a template
// inside it.
bool DlgTemplatesStayAhead(const DlgObject* obj, const DlgFilePlace& place);

// The deepest a file nests objects (the plug-in interface's DLG_MAX_DEPTH):
// a dialog at the top and the levels inside it.
constexpr size_t kDlgMaxFileDepth = DLG_MAX_DEPTH;

// How many levels of blocks `obj` takes in a file: itself and, below it,
// its children written as blocks of their own (the copies of a template's
// children are written as lines of the object made from the template).
size_t DlgBlockHeight(const DlgObject* obj);

// Whether `obj`, with what is inside it, still loads at `place`.
bool DlgFitsFileDepth(const DlgObject* obj, const DlgFilePlace& place);

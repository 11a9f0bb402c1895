// GUI helpers: the environment's two standard fonts (the general font and
// the fixed-pitch editor font), text measuring in them, sizing windows in
// text lines and fitting a list column to the rest of the client width.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

#include <string>
#include <string_view>

class QKeyEvent;
class QLineEdit;
class QWidget;
class QTreeView;

QFont GUI_SetStandardFont(QWidget* window);
QFont GUI_SetEditFont(QWidget* window);
QFont GUI_SetFont(QWidget* window, const QFont& font);
// Cell size: average character width; height with the leading. Either out
// may be null.
void GUI_GetCellSize(QWidget* window, int* width, int* height);
void GUI_MeasureFont(QWidget* window, const QFont& font, int* width, int* height);
QSize GUI_GetTextExtent(QWidget* window, const char* text);
QSize GUI_GetTextExtentInFont(QWidget* window, const QFont* font, const char* text);
// The column's width becomes the client width (or the rectangle's) less the
// other columns, 0 when that is negative.
void GUI_FitListColumn(QTreeView* list, int column, const QRect* rect);
// A dialog at least as wide as its caption needs beside the title bar's
// icon and buttons, so that the caption is not cut.
void GUI_FitCaption(QWidget* dialog);
// A line edit at least as wide as its text (at most half the screen), so
// that a name shown in it is seen whole.
void GUI_FitTextWidth(QLineEdit* edit);
// Whether the keyboard focus is in `w` (or one of its children) or
// nowhere. A control that goes, or the window that owned it, hands the
// focus back only then: one that goes because the user clicked into
// another window leaves it there.
bool GUI_FocusWithin(const QWidget* w);
// The key pressed without Shift, Ctrl or Alt.
bool GUI_IsPlainKey(const QKeyEvent* event, int key);
// The crossing between the windows and the window code page's bytes
// (ISO 8859-1, workbench/base/wintext.h): the bytes as a window shows them,
// and a window's text as the characters WinText_Take and the models take.
QString GUI_WindowText(std::string_view bytes);
std::u32string GUI_Chars(const QString& text);
// A text as the bytes of the window code page that the editor's histories
// and texts keep; false, and nothing in `bytes`, when it holds a character
// outside it (never a "?" in its place).
bool GUI_Latin1Text(const QString& text, std::string* bytes);

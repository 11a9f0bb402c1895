/*
 * Gives the explorer's controls two shared system fonts, the general one and the fixed-pitch one,
 * each built once on first use and then kept for the life of the program. Every measurement is
 * taken from the font's metrics and never from the widget, so a window's own font does not change
 * the result. The fitting helpers set minimum widths only, and all of them are capped by the width
 * of the screen the window is on. The remaining helpers check the keyboard focus and modifier
 * keys, and convert between window text and window code page bytes.
 */
#include "workbench/shell/controls/guiutil.h"

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QTreeView>
#include <QWidget>

#include "language/charset.h"
#include "workbench/base/sysassert.h"
#include "workbench/base/wintext.h"

namespace {

const QFont& StandardFont() {
  static const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  return font;
}

const QFont& EditFont() {
  static const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  return font;
}

}  // namespace

// The font is applied to `window` and is also returned, so callers can measure in it straight
// away; a null window just gets the font back.
QFont GUI_SetStandardFont(QWidget* window) { return GUI_SetFont(window, StandardFont()); }
QFont GUI_SetEditFont(QWidget* window) { return GUI_SetFont(window, EditFont()); }

QFont GUI_SetFont(QWidget* window, const QFont& font) {
  if (window != nullptr) window->setFont(font);
  return font;
}

void GUI_MeasureFont(QWidget* window, const QFont& font, int* width, int* height) {
  SYS_ASSERT(window);
  SYS_ASSERT(width);
  SYS_ASSERT(height);
  QFontMetrics fm(font);
  *width = fm.averageCharWidth();
  *height = fm.height() + fm.leading();
}

// Measured each time: the font is a constant and Qt keeps its metrics.
void GUI_GetCellSize(QWidget* window, int* width, int* height) {
  int w = 0, h = 0;
  GUI_MeasureFont(window, StandardFont(), &w, &h);
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
}

QSize GUI_GetTextExtentInFont(QWidget* window, const QFont* font, const char* text) {
  SYS_ASSERT(window);
  SYS_ASSERT(text);
  // A null font measures as an empty extent instead of failing.
  if (font == nullptr) return QSize(0, 0);
  QFontMetrics fm(*font);
  return QSize(fm.horizontalAdvance(QString::fromUtf8(text)), fm.height());
}

QSize GUI_GetTextExtent(QWidget* window, const char* text) {
  return GUI_GetTextExtentInFont(window, &StandardFont(), text);
}

void GUI_FitListColumn(QTreeView* list, int column, const QRect* rect) {
  SYS_ASSERT(list);
  QHeaderView* header = list->header();
  // With a rectangle it is the rectangle's width that is shared out, not the viewport's. For
  // example, with 500 px and two other columns of 120 and 80, the column gets 300.
  int width = rect != nullptr ? rect->width() : list->viewport()->width();
  for (int c = 0; c < header->count(); ++c)
    if (c != column) width -= header->sectionSize(c);
  header->resizeSection(column, width < 0 ? 0 : width);
}

namespace {

// Beside its text a caption shares the title bar with the window's icon
// and its three buttons, each about a line high, and their spacing; window
// managers often draw it in bold.
constexpr int kCaptionLines = 10;
// A line edit's frame and text margins.
constexpr int kEditPadding = 16;

int HalfScreenWidth(const QWidget* window) {
  const QScreen* screen = window->screen();
  // When there is no screen, 640 is used, which is half of a 1280 px width.
  return screen != nullptr ? screen->availableGeometry().width() / 2 : 640;
}

}  // namespace

void GUI_FitCaption(QWidget* dialog) {
  SYS_ASSERT(dialog);
  QFont bold = dialog->font();
  bold.setBold(true);
  QFontMetrics metrics(bold);
  // For example, a 200 px title in a 16 px bold line needs 200 + 10 × 16 = 360 px.
  int width = metrics.horizontalAdvance(dialog->windowTitle()) + kCaptionLines * metrics.height();
  // The caption is capped at the full screen width, while a line edit is capped at half of it.
  dialog->setMinimumWidth(std::min(width, 2 * HalfScreenWidth(dialog)));
}

void GUI_FitTextWidth(QLineEdit* edit) {
  SYS_ASSERT(edit);
  int width = edit->fontMetrics().horizontalAdvance(edit->text()) + kEditPadding;
  edit->setMinimumWidth(std::min(width, HalfScreenWidth(edit)));
}

bool GUI_FocusWithin(const QWidget* w) {
  const QWidget* f = QApplication::focusWidget();
  // When nothing has the focus, this also counts as true, so focus is handed back in that case as
  // well.
  return f == nullptr || f == w || w->isAncestorOf(f);
}

bool GUI_IsPlainKey(const QKeyEvent* event, int key) {
  // Meta and keypad modifiers are not checked, so they do not stop a key from counting as plain.
  return event->key() == key && (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
}

QString GUI_WindowText(std::string_view bytes) {
  // In ISO 8859-1, every byte value is the code point of its character, so any byte string
  // converts.
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::u32string GUI_Chars(const QString& text) {
  // toUcs4 joins surrogate pairs, so a character above U+FFFF becomes a single element.
  const QList<uint> points = text.toUcs4();
  return std::u32string(points.begin(), points.end());
}

bool GUI_Latin1Text(const QString& text, std::string* bytes) {
  std::vector<char32_t> refused;
  // The characters that were refused are collected here but not handed back; only the result of
  // the call says whether the text fitted.
  return WinText_Take(GUI_Chars(text), CHARSET_ISO8859_1, bytes, &refused);
}

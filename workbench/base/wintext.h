// The text of the windows and the bytes the models keep. The windows show
// and take Unicode; the models keep bytes of one of two kinds, and each
// kind crosses into the windows and back by one step:
// - the window code page, ISO 8859-1: what the editor shows of a document
//   (the file's code page converted), its search texts and their
//   histories; the dialog model's texts and names; the values, names and
//   output the debugger reads from the run-time and writes to it (which
//   the link carries in QX Roman-8);
// - UTF-8: settings, file and path names, the status bar and the boxes.
// A character a kind's bytes cannot hold is refused and named (U+20AC),
// never turned into another. Qt's side of the crossing is
// GUI_WindowText and GUI_Chars (shell/controls/guiutil.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Whether `ch` survives as a byte of the window code page written in code
// page `codepage` (CHARSET_ROMAN8, CHARSET_ISO8859_1 of language/charset.h)
// and read back: in ISO 8859-1 every character up to U+00FF, in QX Roman-8
// those of them its conversion gives back.
bool WinText_Holds(int codepage, char32_t ch);

// `text` as the window code page's bytes when code page `codepage` holds
// each of its characters. Else false, nothing in `bytes`, and each
// character it cannot hold, once and in the order met, in `refused`.
bool WinText_Take(std::u32string_view text, int codepage, std::string* bytes, std::vector<char32_t>* refused);

// Characters named for a message: "U+20AC U+0153", the first few of them
// and " ..." after.
std::string WinText_Names(const std::vector<char32_t>& chars);

// The window code page's bytes as UTF-8, for a status text or a box that
// quotes them.
std::string WinText_Utf8(std::string_view bytes);
// Characters as UTF-8.
std::string WinText_Utf8(std::u32string_view chars);

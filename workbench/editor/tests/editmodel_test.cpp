// The editor model without windows: layout, keys, editing, search and the
// go-to operations, driven as a view would drive them.
#include "workbench/editor/editmodel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "workbench/editor/tests/edittest.h"
#include "workbench/editor/tests/txttest.h"

// The editor model over a small text, driven as a view drives it.
using EditorModelTest = edittest::Fixture;
using txttest::Lines;

TEST_F(EditorModelTest, WrappedLineTakesTwoRowsAndColumnTenEndsTheFirst) {
  Open({std::string(20, 'x')}, /*cols=*/11);
  model->SetLineWrap(true);
  EXPECT_EQ(model->MaxCols(), 10u);
  EXPECT_EQ(model->TotalRows(), 2u);
  uint32_t line = 0, col = 10;
  model->LineToRowCol(&line, &col);
  EXPECT_EQ(line, 0u);
  EXPECT_EQ(col, 10u);
  line = 0, col = 11;
  model->LineToRowCol(&line, &col);
  EXPECT_EQ(line, 1u);
  EXPECT_EQ(col, 1u);
  model->PlaceCaret(0, 10);
  int x = 0, y = 0;
  ASSERT_TRUE(model->CaretPixel(&x, &y));
  EXPECT_EQ(x, 10 * 8 + EV_MARGIN);
  EXPECT_EQ(y, 0);
  EditorRowPaint r0 = model->PaintRow(0);
  EXPECT_TRUE(r0.wrap_glyph);
  EXPECT_FALSE(model->PaintRow(1).wrap_glyph);
  // Row 1 back to the line: its first column is 10.
  uint32_t row = 1, c = 0;
  model->RowToLineCol(&row, &c);
  EXPECT_EQ(row, 0u);
  EXPECT_EQ(c, 10u);
}

TEST_F(EditorModelTest, NarrowWrappedViewKeepsWrapWidthTwo) {
  Open({std::string(7, 'x')}, /*cols=*/1);
  model->SetLineWrap(true);
  EXPECT_EQ(model->MaxCols(), 2u);
  EXPECT_EQ(model->TotalRows(), 4u);
}

TEST_F(EditorModelTest, CaretOneRowBelowIsPlacedTwoRowsBelowIsParked) {
  std::vector<std::string> lines(30, "abc");
  Open(lines, 20, /*rows=*/5);
  int x, y;
  model->PlaceCaret(5, 0);
  EXPECT_TRUE(model->CaretPixel(&x, &y));
  EXPECT_EQ(y, 5 * 16);
  model->PlaceCaret(6, 0);
  EXPECT_FALSE(model->CaretPixel(&x, &y));
  EXPECT_EQ(x, -8 - 1);
  EXPECT_EQ(y, -16 - 1);
}

TEST_F(EditorModelTest, CaretShapes) {
  Open({"abc"});
  CfgEditItem* item = model->EditItem();
  struct Case {
    int shape;
    int w, h, y;
  } cases[] = {{CfgCursor_Block, 8, 16, 0}, {CfgCursor_Underline, 8, 2, 14}, {CfgCursor_Caret, 2, 16, 0}};
  for (const Case& c : cases) {
    item->InsertCursorShape = c.shape;
    int w, h, y;
    model->CaretShape(&w, &h, &y);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(y, c.y);
  }
}

TEST_F(EditorModelTest, ReturnAtColumnZeroKeepsNumberAndMarksOnTheMovedText) {
  Open({"10 PRINT", "20 END"});
  TextLine* first = text.FirstLine();
  first->SetNumber(10);
  text.MarkLine(first, TextLine_BREAKPOINT, true);
  const uint32_t ident = first->Ident();
  model->PlaceCaret(0, 0);
  model->KeyDown(EditKey::Return, false, false);
  EXPECT_EQ(Lines(text), (std::vector<std::string>{"", "10 PRINT", "20 END"}));
  TextLine* empty = text.Line(0);
  TextLine* moved = text.Line(1);
  EXPECT_EQ(empty->Number(), 0);
  EXPECT_EQ(moved->Number(), 10);
  EXPECT_EQ(moved->Ident(), ident);
  EXPECT_TRUE(moved->HasFlag(TextLine_BREAKPOINT));
  EXPECT_FALSE(empty->HasFlag(TextLine_BREAKPOINT));
  EXPECT_EQ(model->CaretLine(), 1u);
  EXPECT_EQ(model->CaretCol(), 0u);
}

TEST_F(EditorModelTest, ReturnIndentsAfterABlockOpenerAndOutdentsABlockCloser) {
  ProgramFile();
  Open({"FOR I=1 TO 3", "   X=1", "   NEXT I"});
  text.Line(0)->SetSegment(4);  // opens a block
  text.Line(2)->SetSegment(2);  // closes one
  model->PlaceCaret(0, text.Line(0)->Columns());
  model->KeyDown(EditKey::Return, false, false);
  EXPECT_EQ(text.Line(1)->Bytes(), "   ");
  EXPECT_EQ(model->CaretCol(), 3u);

  model->PlaceCaret(3, text.Line(3)->Columns());
  model->KeyDown(EditKey::Return, false, false);
  EXPECT_EQ(Lines(text), (std::vector<std::string>{"FOR I=1 TO 3", "   ", "   X=1", "NEXT I", ""}));
  EXPECT_EQ(model->CaretLine(), 4u);
  EXPECT_EQ(model->CaretCol(), 0u);
}

TEST_F(EditorModelTest, ReturnSplitsAndKeepsAttributesOfTheTail) {
  text.SetUseEnhancements(true);
  Open({txttest::S({'a', 'b', 0x81, 'c', 'd'})});
  model->PlaceCaret(0, 3);
  model->KeyDown(EditKey::Return, false, false);
  EXPECT_EQ(txttest::RenderAll(text), (std::vector<std::string>{"abc{c0,e1}", "d{c0,e1}"}));
}

TEST_F(EditorModelTest, TypingAndLeftUndoAsOneGroup) {
  Open({"xy", "z"});
  model->PlaceCaret(0, 1);
  for (char c : std::string("abc")) model->Char(static_cast<unsigned char>(c));
  model->KeyDown(EditKey::Left, false, false);
  EXPECT_EQ(text.Line(0)->Bytes(), "xabcy");
  model->Undo();
  EXPECT_EQ(Lines(text), (std::vector<std::string>{"xy", "z"}));
  EXPECT_FALSE(text.CanUndo());
  EXPECT_EQ(host.LastStatus(), "Undo completed.");
}

TEST_F(EditorModelTest, TypingAcrossDownStaysOneGroup) {
  Open({"aa", "bb"});
  model->Char('1');
  model->KeyDown(EditKey::Down, false, false);
  model->Char('2');
  EXPECT_EQ(Lines(text), (std::vector<std::string>{"1aa", "b2b"}));
  model->Undo();
  EXPECT_EQ(Lines(text), (std::vector<std::string>{"aa", "bb"}));
  EXPECT_FALSE(text.CanUndo());
}

TEST_F(EditorModelTest, BackspaceAtTheStartChangesNothingButClosesTheGroup) {
  Open({"ab"});
  model->PlaceCaret(0, 2);
  model->Char('c');
  model->PlaceCaret(0, 0);
  model->KeyDown(EditKey::Back, false, false);
  EXPECT_EQ(text.Line(0)->Bytes(), "abc");
  model->PlaceCaret(0, 3);
  model->Char('d');
  model->Undo();
  EXPECT_EQ(text.Line(0)->Bytes(), "abc");
}

TEST_F(EditorModelTest, BackspaceAndDeleteJoinLines) {
  Open({"ab", "cd", "", "ef"});
  model->PlaceCaret(1, 0);
  model->KeyDown(EditKey::Back, false, false);
  EXPECT_EQ(Lines(text), (std::vector<std::string>{"abcd", "", "ef"}));
  EXPECT_EQ(model->CaretCol(), 2u);
  // Delete at column 0 of an empty line: the next line keeps its identity.
  const uint32_t ident = text.Line(2)->Ident();
  model->PlaceCaret(1, 0);
  model->KeyDown(EditKey::Delete, false, false);
  EXPECT_EQ(Lines(text), (std::vector<std::string>{"abcd", "ef"}));
  EXPECT_EQ(text.Line(1)->Ident(), ident);
}

TEST_F(EditorModelTest, HomeTogglesBetweenFirstNonBlankAndColumnZero) {
  Open({"   abc", "xyz"});
  model->PlaceCaret(0, 5);
  struct Step {
    uint32_t col;
  } steps[] = {{3}, {0}, {3}};
  for (const Step& s : steps) {
    model->KeyDown(EditKey::Home, false, false);
    EXPECT_EQ(model->CaretCol(), s.col);
  }
  model->PlaceCaret(1, 0);
  model->KeyDown(EditKey::Home, false, false);
  EXPECT_EQ(model->CaretCol(), 0u);
}

TEST_F(EditorModelTest, TabInOverwriteModeMovesInsideAndAppendsAtTheEnd) {
  Open({"abcdefghijk", "ab"});
  model->SetOverwrite(true);  // text files: stops every 8 columns
  model->PlaceCaret(0, 1);
  model->KeyDown(EditKey::Tab, false, false);
  EXPECT_EQ(text.Line(0)->Bytes(), "abcdefghijk");
  EXPECT_EQ(model->CaretCol(), 8u);
  model->PlaceCaret(1, 2);
  model->KeyDown(EditKey::Tab, false, false);
  EXPECT_EQ(text.Line(1)->Bytes(), "ab      ");
  EXPECT_EQ(model->CaretCol(), 8u);
  // Insert mode inserts.
  model->SetOverwrite(false);
  model->PlaceCaret(0, 1);
  model->KeyDown(EditKey::Tab, false, false);
  EXPECT_EQ(text.Line(0)->Bytes(), "a       bcdefghijk");
}

TEST_F(EditorModelTest, ShiftTabWithoutMultiLineSelectionBeeps) {
  Open({"abc"});
  model->KeyDown(EditKey::Tab, true, false);
  EXPECT_EQ(host.beeps, 1);
  EXPECT_EQ(text.Line(0)->Bytes(), "abc");
}

TEST_F(EditorModelTest, IndentSkipsCommentsAndTreatsLabelsFromTheColon) {
  ProgramFile();
  Open({"! note", "Loop: X=1", "Done: ! end", "Y=2", "rest"});
  model->PlaceCaret(0, 0);
  model->KeyDown(EditKey::Down, true, false);
  model->KeyDown(EditKey::Down, true, false);
  model->KeyDown(EditKey::Down, true, false);
  model->KeyDown(EditKey::Down, true, false);
  model->KeyDown(EditKey::Tab, false, false);
  // "Loop: X=1": the statement starts at column 6, the next stop is 9.
  EXPECT_EQ(Lines(text), (std::vector<std::string>{"! note", "Loop:    X=1", "Done: ! end", "   Y=2", "rest"}));
  model->EndSelection();
  model->PlaceCaret(1, 0);
  model->KeyDown(EditKey::Down, true, false);
  model->KeyDown(EditKey::Tab, true, false);
  EXPECT_EQ(text.Line(1)->Bytes(), "Loop: X=1");
  // The lines are selected again from column 0 to the next line.
  uint32_t fl, ll, fc, lc;
  ASSERT_TRUE(model->GetSelection(&fl, &ll, &fc, &lc));
  EXPECT_EQ(fl, 1u);
  EXPECT_EQ(ll, 2u);
  EXPECT_EQ(lc, 0u);
  model->KeyDown(EditKey::Tab, true, false);
  EXPECT_EQ(text.Line(1)->Bytes(), "Loop:X=1");
}

TEST_F(EditorModelTest, UnderlineRefusesTwoLineSelectionAndTogglesOnOne) {
  text.SetUseEnhancements(true);
  Open({"abcd", "efgh"});
  model->PlaceCaret(0, 2);
  model->KeyDown(EditKey::Down, true, false);
  EXPECT_FALSE(model->CanToggleAttribute());
  model->ToggleAttribute(TextAttr_UNDERLINE);
  EXPECT_EQ(Lines(text), (std::vector<std::string>{"abcd", "efgh"}));
  model->EndSelection();
  model->PlaceCaret(0, 1);
  model->KeyDown(EditKey::Right, true, false);
  model->KeyDown(EditKey::Right, true, false);
  ASSERT_TRUE(model->CanToggleAttribute());
  EXPECT_FALSE(model->AttributeChecked(TextAttr_UNDERLINE));
  model->ToggleAttribute(TextAttr_UNDERLINE);
  EXPECT_EQ(txttest::Render(text.Line(0)), "ab{c0,e4}c{c0,e4}d");
  EXPECT_TRUE(model->AttributeChecked(TextAttr_UNDERLINE));
  model->Undo();
  EXPECT_EQ(text.Line(0)->Bytes(), "abcd");
}

TEST_F(EditorModelTest, FindWrapsPastTheEnd) {
  Open({"one two", "two three", "end"});
  host.find = U"two";
  model->PlaceCaret(1, 5);
  EXPECT_TRUE(model->FindNext(true));
  EXPECT_EQ(model->AnchorLine(), 0u);
  EXPECT_EQ(model->AnchorCol(), 4u);
  EXPECT_EQ(model->SelCol(), 7u);
  EXPECT_EQ(host.LastStatus(), "Passed the end of the file.");
  EXPECT_EQ(host.LastKind(), SK_NOTICE);
  EXPECT_TRUE(model->FindNext());
  EXPECT_EQ(model->AnchorLine(), 1u);
  EXPECT_EQ(host.history, (std::vector<std::string>{"two", "two"}));
  host.find = U"Two";
  EXPECT_FALSE(model->FindNext());
  EXPECT_EQ(host.LastStatus(), "Cannot find the string \"Two\".");
  EXPECT_TRUE(model->FindNextEx(true, false, false));
  host.find.clear();
  EXPECT_FALSE(model->FindNext());
  EXPECT_EQ(host.beeps, 1);
}

TEST_F(EditorModelTest, ReplaceAllReportsCountOrNothingFound) {
  Open({"cat cat", "dog cat"});
  host.find = U"bird";
  EXPECT_EQ(model->ReplaceAll("x", true, false), 0u);
  EXPECT_EQ(host.LastStatus(), "Cannot find the string \"bird\".");
  EXPECT_FALSE(text.CanUndo());
  host.find = U"cat";
  EXPECT_EQ(model->ReplaceAll("mouse", true, false), 3u);
  EXPECT_EQ(host.LastStatus(), "Replaced \"cat\" 3 times with \"mouse\".");
  EXPECT_EQ(Lines(text), (std::vector<std::string>{"mouse mouse", "dog mouse"}));
  model->Undo();
  EXPECT_EQ(Lines(text), (std::vector<std::string>{"cat cat", "dog cat"}));
}

// A search text goes through the file's code page as a paste does: "é" is
// found in either code page, and a character the file cannot hold (a euro
// sign, or U+00D7 in Roman-8) is refused whole and named, never searched
// for as "?" (which the text holds), and kept out of the history.
TEST_F(EditorModelTest, SearchTextsGoThroughTheFilesCodePage) {
  struct Case {
    int codepage;
    std::u32string find;
    bool replace_all;
    const char* says;  // empty: found
  };
  const Case cases[] = {
      {1, U"\u20AC", false, "Not searched: this file (code page ISO 8859-1) cannot hold U+20AC."},
      {0, U"\u20AC", false, "Not searched: this file (code page QX Roman-8) cannot hold U+20AC."},
      {0, U"\u20AC", true, "Not searched: this file (code page QX Roman-8) cannot hold U+20AC."},
      {0, U"\u00D7\u20AC?", false, "Not searched: this file (code page QX Roman-8) cannot hold U+00D7 U+20AC."},
      {1, U"caf\u00E9", false, ""},
      {0, U"caf\u00E9", false, ""},
      {0, U"caf\u00E9", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    config.File.Codepage = c.codepage;
    text.Clear();
    // The file's own bytes for "é": 0xE9 in ISO 8859-1, 0xC5 in Roman-8.
    Open({"price ?5", c.codepage == 1 ? "caf\xE9" : "caf\xC5"});
    host.beeps = 0;
    host.statuses.clear();
    host.history.clear();
    host.find = c.find;
    const bool found = c.replace_all ? model->ReplaceAll("tea", true, false) == 1 : model->FindNext(true);
    EXPECT_EQ(found, *c.says == 0);
    if (*c.says) {
      EXPECT_EQ(host.LastStatus(), c.says);
      EXPECT_EQ(host.LastKind(), SK_WARNING);
      EXPECT_EQ(host.beeps, 1);
      EXPECT_TRUE(host.history.empty());
      EXPECT_FALSE(model->SelectionActive());
      EXPECT_FALSE(text.IsModified());
    } else {
      EXPECT_EQ(host.history, std::vector<std::string>{"caf\xE9"});
      if (c.replace_all) {
        EXPECT_EQ(text.Line(1)->Bytes(), "tea");
      } else {
        EXPECT_EQ(model->AnchorLine(), 1u);
        EXPECT_EQ(model->SelCol(), 4u);
      }
    }
  }
}

// A replacement text the user gave is taken whole or refused with the
// same words.
TEST_F(EditorModelTest, AUserTextIsTakenWholeOrRefusedAloud) {
  config.File.Codepage = 0;
  Open({"ab"});
  std::string bytes;
  EXPECT_TRUE(model->TakeUserText(U"x\u00E9", kEditNotReplaced, &bytes));
  EXPECT_EQ(bytes, "x\xE9");  // the window's bytes; the file's come on writing
  EXPECT_EQ(host.beeps, 0);
  EXPECT_FALSE(model->TakeUserText(U"\u201Cx\u201D", kEditNotReplaced, &bytes));
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(host.beeps, 1);
  EXPECT_EQ(host.LastStatus(), "Nothing was replaced: this file (code page QX Roman-8) cannot hold U+201C U+201D.");
}

TEST_F(EditorModelTest, ReplaceReplacesAndSelectsTheNext) {
  Open({"a cat", "cat"});
  host.find = U"cat";
  EXPECT_TRUE(model->Replace("dog", true, true, false));
  EXPECT_EQ(Lines(text), (std::vector<std::string>{"a dog", "cat"}));
  EXPECT_EQ(model->AnchorLine(), 1u);
  EXPECT_TRUE(model->Replace("dog", true, true, false));
  EXPECT_EQ(Lines(text), (std::vector<std::string>{"a dog", "dog"}));
  EXPECT_EQ(host.LastStatus(), "Finished searching for \"cat\".");
}

TEST_F(EditorModelTest, GoToLineNumberMarksThenStopReplacesTheArrow) {
  Open({"a", "b", "c"});
  text.Line(1)->SetNumber(20);
  text.Line(2)->SetNumber(30);
  EXPECT_FALSE(model->GoToLineNumber(25, 0, false));
  ASSERT_TRUE(model->GoToLineNumber(20, 0, false));
  EXPECT_EQ(model->CaretLine(), 1u);
  EXPECT_EQ(model->PaintRow(1).markers, EV_MARK_LINE);
  ASSERT_TRUE(model->GoToLineNumber(30, 0, true));
  EXPECT_EQ(doc.stop, 30u);
  EXPECT_EQ(model->PaintRow(1).markers, 0u);
  EXPECT_EQ(model->PaintRow(2).markers, EV_MARK_STOP);
}

TEST_F(EditorModelTest, PasteLeavesOutControlAndSwitchBytesAloud) {
  text.SetUseEnhancements(true);
  Open({"xy"});
  model->PlaceCaret(0, 1);
  model->Paste(
      U"a\x1b\x02\x85"
      U"b\r\nc");
  EXPECT_EQ(Lines(text), (std::vector<std::string>{"xa\x02"
                                                   "b",
                                                   "cy"}));
  EXPECT_EQ(model->CaretLine(), 1u);
  EXPECT_EQ(model->CaretCol(), 1u);
  EXPECT_EQ(host.beeps, 1);
  EXPECT_EQ(host.LastStatus(),
            "The paste left out 2 characters this file (code page ISO 8859-1) cannot hold: U+001B U+0085.");
}

// A paste of characters the file's code page cannot hold (text from a
// browser: a euro sign, curly quotes, dashes) never turns them into "?":
// they are left out with a beep and named on the status bar, or the paste
// is refused when nothing else is left; one undo takes a paste back. In
// either code page of the profile.
TEST_F(EditorModelTest, APasteLeavesOutWhatTheCodePageCannotHoldAndSaysSo) {
  struct Case {
    int codepage;
    std::u32string pasted;
    const char* line;  // the line as the file holds it
    const char* says;  // empty: nothing said
  };
  const Case cases[] = {
      {1, U" price \u20AC5", "ab price 5",
       "The paste left out 1 character this file (code page ISO 8859-1) cannot hold: U+20AC."},
      {0, U" price \u20AC5", "ab price 5",
       "The paste left out 1 character this file (code page QX Roman-8) cannot hold: U+20AC."},
      {1, U"\u201Cx\u201D \u2013 \u20AC\u20AC", "abx  ",
       "The paste left out 5 characters this file (code page ISO 8859-1) cannot hold: U+201C U+201D U+2013 "
       "U+20AC."},
      {0, U"\u00A9\u00E9", "ab\xC5",
       "The paste left out 1 character this file (code page QX Roman-8) cannot hold: U+00A9."},
      {1, U"\u00A9\u00E9", "ab\xA9\xE9", ""},
      {1, U"\u201C\u20AC\u201D", "ab",
       "Nothing was pasted: this file (code page ISO 8859-1) cannot hold U+201C U+20AC U+201D."},
      {0, U"\u00D7", "ab", "Nothing was pasted: this file (code page QX Roman-8) cannot hold U+00D7."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    config.File.Codepage = c.codepage;
    text.Clear();
    Open({"ab"});
    model->PlaceCaret(0, 2);
    host.beeps = 0;
    host.statuses.clear();
    model->Paste(c.pasted);
    EXPECT_EQ(text.Line(0)->Bytes(), c.line);
    EXPECT_EQ(host.beeps, *c.says ? 1 : 0);
    EXPECT_EQ(host.LastStatus(), c.says);
    if (*c.says) {
      EXPECT_EQ(host.LastKind(), SK_WARNING);
    }
    const bool pasted = std::string(c.line) != "ab";
    EXPECT_EQ(text.IsModified(), pasted);
    // One undo takes the whole paste back.
    model->Undo();
    EXPECT_EQ(Lines(text), std::vector<std::string>{"ab"});
  }
}

TEST_F(EditorModelTest, TypedCharacterRules) {
  text.SetUseEnhancements(true);
  Open({"ab"});
  struct Case {
    uint32_t ch;
    bool beep;
  } cases[] = {{0x100, true}, {0x85, true}, {0xE9, false}, {'z', false}};
  for (const Case& c : cases) {
    int before = host.beeps;
    model->Char(c.ch);
    EXPECT_EQ(host.beeps - before, c.beep ? 1 : 0) << c.ch;
  }
  EXPECT_EQ(text.Line(0)->Bytes(), "\xE9zab");
  EXPECT_FALSE(model->Char(13));
}

// A character the file's code page cannot hold (a euro sign in an ISO
// 8859-1 text) is refused with a beep and the status bar says why.
TEST_F(EditorModelTest, ACharacterTheCodePageCannotHoldIsRefusedAloud) {
  Open({"ab"});
  EXPECT_TRUE(model->Char(0x20AC));
  EXPECT_EQ(host.beeps, 1);
  EXPECT_EQ(host.LastStatus(), "The character U+20AC cannot be written in this file's code page (ISO 8859-1).");
  EXPECT_EQ(host.LastKind(), SK_WARNING);
  EXPECT_EQ(text.Line(0)->Bytes(), "ab");
  EXPECT_FALSE(text.IsModified());
}

TEST_F(EditorModelTest, ReadOnlyTextBeepsOnEdits) {
  Open({"ab"});
  text.SetFlag(TextObj_READ_ONLY);
  model->KeyDown(EditKey::Return, false, false);
  model->Char('x');
  model->KeyDown(EditKey::Delete, false, false);
  EXPECT_EQ(host.beeps, 3);
  EXPECT_EQ(text.Line(0)->Bytes(), "ab");
}

TEST_F(EditorModelTest, CopyCutAndSelectAll) {
  Open({"abc", "def"});
  model->SelectAll();
  EXPECT_EQ(model->CopyText(), "abc\r\ndef");
  model->EndSelection();
  model->PlaceCaret(0, 1);
  model->KeyDown(EditKey::Right, true, false);
  std::string copied;
  model->Cut(&copied);
  EXPECT_EQ(copied, "b");
  EXPECT_EQ(text.Line(0)->Bytes(), "ac");
}

TEST_F(EditorModelTest, AppendTextDropsCarriageReturns) {
  Open({""});
  text.SetFlag(TextObj_READ_ONLY);
  model->AppendText("a\r\nb");
  model->AppendText("c\rd");
  EXPECT_EQ(Lines(text), (std::vector<std::string>{"a", "b", "cd", ""}));
  EXPECT_EQ(model->CaretLine(), 3u);
  model->ClearText();
  EXPECT_EQ(Lines(text), (std::vector<std::string>{""}));
}

TEST_F(EditorModelTest, PaintRowColoursRuns) {
  text.SetUseEnhancements(true);
  Open({txttest::S({'a', 0x81, 'b', 0x88, 'c', 0x84, 'd'})});
  EditorRowPaint r = model->PaintRow(0);
  ASSERT_EQ(r.runs.size(), 4u);
  const CfgColorEntry& t = config.Colors.entries[0];
  EXPECT_EQ(r.runs[0].fg, t.fg);
  EXPECT_EQ(r.runs[1].fg, t.bg);  // inverse swaps
  EXPECT_EQ(r.runs[1].bg, t.fg);
  CfgColor fg = t.fg, bg = t.bg;
  Cfg_HalfBright(&fg, &bg);
  EXPECT_EQ(r.runs[2].fg, fg);
  EXPECT_TRUE(r.runs[3].underline);
  EXPECT_EQ(r.runs[3].col, 3u);
}

TEST_F(EditorModelTest, StatusFields) {
  Open({"abc", "def"});
  text.Line(1)->SetNumber(120);
  model->PlaceCaret(1, 2);
  EXPECT_EQ(model->LineField(), "2");
  EXPECT_EQ(model->ColField(), "3");
  EXPECT_EQ(model->LineNumberField(), "120");
}

TEST_F(EditorModelTest, PrintLayoutPagesAndMargins) {
  std::vector<std::string> lines(200, "line");
  Open(lines);
  CfgPageSetup setup;
  setup.LeftMargin = setup.RightMargin = 200;
  setup.TopMargin = setup.BottomMargin = 200;
  // A4 in 0.1 mm, a 2 mm x 4 mm cell.
  EditorPrintLayout l = model->PrintLayout(setup, 2100, 2970, 20, 40);
  ASSERT_TRUE(l.margins_ok);
  EXPECT_EQ(l.cols_per_row, 85u);
  EXPECT_EQ(l.rows_per_page, static_cast<uint32_t>((2570 - 100 - 100) / 40));
  EXPECT_EQ(l.pages, (200 + l.rows_per_page - 1) / l.rows_per_page);
  setup.LeftMargin = setup.RightMargin = 600;  // 90 mm left
  EXPECT_FALSE(model->PrintLayout(setup, 2100, 2970, 20, 40).margins_ok);
  setup.LeftMargin = setup.RightMargin = 500;  // 110 mm left
  EXPECT_TRUE(model->PrintLayout(setup, 2100, 2970, 20, 40).margins_ok);
}

TEST(EditDocSlots, BaseAnswers) {
  EditDocSlots slots;
  int flag = 7;
  EXPECT_FALSE(slots.GoToLocation(nullptr, 3, &flag));
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(slots.GetFileMode(), 4);
  uint32_t line = 9;
  EXPECT_FALSE(slots.GetStopLine(&line));
  EXPECT_EQ(line, 0u);
  FwCmdUI ui;
  slots.UpdateSaveAs(ui);
  EXPECT_FALSE(ui.enabled);
}

TEST_F(EditorModelTest, BaseDocumentWithoutTextIsAFailedCheck) {
  EditDocSlots slots;
  EXPECT_THROW(slots.GetTextObj(), SysAssertError);
  EXPECT_THROW(slots.GetDocConfig(), SysAssertError);
}

// The right button outside the selection moves the caret to the line
// pointed at (in the margin it selects that line, as a click there does);
// inside the selection the selection and the caret stay.
TEST_F(EditorModelTest, RightClickOutsideTheSelectionPlacesTheCaretInsideKeepsIt) {
  Open({"alpha", "beta", "gamma", "delta"});
  model->Click(0, 1, false, false);
  model->Click(1, 3, false, true);  // "lpha" and "bet"
  ASSERT_TRUE(model->SelectionActive());
  model->RightClick(1, 1, false);
  EXPECT_TRUE(model->SelectionActive());
  EXPECT_EQ(model->CaretLine(), 1u);
  EXPECT_EQ(model->CaretCol(), 3u);

  model->RightClick(2, 2, false);
  EXPECT_FALSE(model->SelectionActive());
  EXPECT_EQ(model->CaretLine(), 2u);
  EXPECT_EQ(model->CaretCol(), 2u);

  model->RightClick(3, 0, true);
  EXPECT_EQ(model->CaretLine(), 3u);
  uint32_t line = 0;
  ASSERT_TRUE(model->GetEditLineIdx(&line));
  EXPECT_EQ(line, 3u);
}

// A line listed shorter as its edit ends (its trailing blanks go when the
// view loses the focus to the Line Draw dialog) keeps the selection within
// it: the glyph or character then typed over the selected blank past the
// end ended the process on a failed check.
class ListedAway : public EditorModelTest {
 protected:
  void SelectBlankThenListIt() {
    doc.trim_on_edit_end = true;
    text.SetUseEnhancements(true);
    Open({"! x"});
    model->PlaceCaret(0, 3);
    model->Char(' ');
    model->KeyDown(EditKey::Left, true, false);  // the blank selected
    ASSERT_TRUE(model->SelectionActive());
    model->EndLineEdit();  // the focus goes to the dialog
    ASSERT_EQ(text.Line(0)->Columns(), 3u);
    EXPECT_LE(model->AnchorCol(), 3u);
    EXPECT_LE(model->SelCol(), 3u);
  }
  std::string Plain() {
    std::string plain(text.Line(0)->Bytes().size() + 1, '\0');
    plain.resize(TextAttr::StripEscapes(plain.data(), text.Line(0)->Data()));
    return plain;
  }
};

TEST_F(ListedAway, ALineDrawGlyphGoesAtTheEnd) {
  ASSERT_NO_FATAL_FAILURE(SelectBlankThenListIt());
  model->InsertLineDrawChar(0xA8);
  EXPECT_EQ(text.Line(0)->Columns(), 4u);
  EXPECT_EQ(Plain().substr(0, 3), "! x");
  EXPECT_EQ(Plain().back(), '\xA8');
}

TEST_F(ListedAway, ACharacterGoesAtTheEnd) {
  ASSERT_NO_FATAL_FAILURE(SelectBlankThenListIt());
  model->Char('y');
  EXPECT_EQ(Plain(), "! xy");
}

// A selection extended and shrunk back to nothing keeps its anchor; an
// edit that takes the anchor's line away leaves it beyond the text, and the
// next Shift+key once made a selection from there (a random session found
// it: a word selected leftwards after a Backspace that joined the last line).
TEST_F(EditorModelTest, ASelectionAnchorTakenAwayByAnEditStaysWithinTheText) {
  Open({"one", "two", "three"});
  model->PlaceCaret(2, 0);
  model->KeyDown(EditKey::Up, true, false);     // a selection from line 2
  model->KeyDown(EditKey::Down, true, false);   // shrunk to nothing at line 2
  model->KeyDown(EditKey::Back, false, false);  // line 2 joins line 1
  ASSERT_EQ(text.LineCount(), 2u);
  model->KeyDown(EditKey::Left, true, true);
  EXPECT_LT(model->AnchorLine(), text.LineCount());
  EXPECT_LT(model->SelLine(), text.LineCount());
  EXPECT_LT(model->CaretLine(), text.LineCount());
}

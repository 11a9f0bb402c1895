// What a dialog object is called and how it looks: its name, its window
// class and text (either may be none), its style bits, its font (the id the
// font table gave the plug-in, carried as the GUI data), the plug-in's GUI
// data it was last given, and the control window the windowed layer made of
// them. Part of DlgObject, which repaints and tells the document around the
// changes made here.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "workbench/dialogs/dlgplugin.h"
#include "workbench/dialogs/model/dlg_types.h"

// A control window the windowed layer made for an object: the object owns
// it, and destroying it takes the window down.
class DlgCtrlWnd {
 public:
  virtual ~DlgCtrlWnd() = default;
};

class DlgObjTexts {
 public:
  const std::string& Name() const { return name_; }
  void SetName(const char* name) { name_ = name; }
  // The window class and text; null when the object has none.
  const char* WndClass() const { return wnd_class_ ? wnd_class_->c_str() : nullptr; }
  void SetWndClass(const char* wc);
  const char* Text() const { return text_ ? text_->c_str() : nullptr; }
  void SetText(const char* text);
  uint32_t Style() const { return style_; }
  void SetStyle(uint32_t style) { style_ = style; }
  uint32_t FontId() const { return font_id_; }
  void* GuiData() const { return gui_data_; }

  // What a copy of the object takes: window class, text, style and font.
  void CopyLooks(const DlgObjTexts& src);
  // The GUI modifiers' share of the looks: the window class, the GUI data
  // with the font id it carries, the styles of `clrws` cleared and those of
  // `setws` set. The extended styles draw nothing here and are not kept.
  void ApplyGuiModifiers(const gui_info& info);
  // The GUI state with the flags `gui_flags` (DlgObjFlags::GuiBits), and
  // taking all of it but the flags back.
  DlgGuiState Gui(uint32_t gui_flags) const { return {wnd_class_, style_, gui_flags, font_id_, gui_data_}; }
  void TakeGui(const DlgGuiState& state);

  // The live control window (null: none), owned here.
  DlgCtrlWnd* CtrlWnd() const { return ctrl_wnd_.get(); }
  bool HoldsCtrlWnd(const std::unique_ptr<DlgCtrlWnd>& wnd) const { return wnd == ctrl_wnd_; }
  void SetCtrlWnd(std::unique_ptr<DlgCtrlWnd> wnd) { ctrl_wnd_ = std::move(wnd); }
  // The pointer is cleared before the window goes.
  void DropCtrlWnd() { ctrl_wnd_.reset(); }

 private:
  std::string name_;
  std::optional<std::string> wnd_class_;
  std::optional<std::string> text_;
  uint32_t style_ = 0;
  uint32_t font_id_ = 0;
  void* gui_data_ = nullptr;
  std::unique_ptr<DlgCtrlWnd> ctrl_wnd_;
};

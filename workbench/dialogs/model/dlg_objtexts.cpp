#include "workbench/dialogs/model/dlg_objtexts.h"

namespace {

std::optional<std::string> CopyOrNone(const char* text) {
  return text ? std::optional<std::string>(text) : std::nullopt;
}

}  // namespace

void DlgObjTexts::SetWndClass(const char* wc) { wnd_class_ = CopyOrNone(wc); }

void DlgObjTexts::SetText(const char* text) { text_ = CopyOrNone(text); }

void DlgObjTexts::CopyLooks(const DlgObjTexts& src) {
  style_ = src.style_;
  font_id_ = src.font_id_;
  wnd_class_ = src.wnd_class_;
  text_ = src.text_;
}

void DlgObjTexts::ApplyGuiModifiers(const gui_info& info) {
  if (info.wc) SetWndClass(info.wc);
  // The GUI data of an object is its font: the id the plug-in got from the
  // font table, carried in the pointer.
  if (info.data) {
    gui_data_ = info.data;
    font_id_ = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(info.data));
  }
  if (info.clrws) style_ &= ~static_cast<uint32_t>(*info.clrws);
  if (info.setws) style_ |= static_cast<uint32_t>(*info.setws);
}

void DlgObjTexts::TakeGui(const DlgGuiState& state) {
  wnd_class_ = state.wnd_class;
  style_ = state.style;
  font_id_ = state.font_id;
  gui_data_ = state.data;
}

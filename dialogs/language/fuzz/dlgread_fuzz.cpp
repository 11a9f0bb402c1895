// Feeds arbitrary bytes to the dialog language reader as a main file whose
// includes open the same bytes again.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "dialogs/language/dlgread.h"

namespace {

// Each include returns the same input bytes, so input that includes itself runs into the include
// depth limit.
class User : public DlgReaderUser {
 public:
  explicit User(const std::string& text) : text_(text) {}
  int object(const DlgObject&, std::string&) override { return 0; }
  // The reader always sets a.object; the non-zero code only guards that.
  int attribute(const DlgAttribute& a, std::string&) override { return a.object ? 0 : 1; }
  int define(const std::string& name, const DlgValue& value, std::string&) override {
    // Once 1000 names are held, further defines, including redefinitions, are dropped, and looking
    // up a dropped name fails as undefined.
    if (defines_.size() < 1000) defines_[name] = value;
    return 0;
  }
  int lookup(const std::string& name, DlgValue& value, std::string& message) override {
    auto it = defines_.find(name);
    if (it == defines_.end()) {
      message = "undefined";
      return DLG_ERR_SYNTAX;
    }
    value = it->second;
    return 0;
  }
  int include_open(const std::string& name, bool optional, const DlgSource&, DlgSource& source, std::string&) override {
    // Skipping only an optional empty name still lets "?name" includes open the input again.
    if (optional && name.empty()) return 1;
    source.name = name;
    source.text = text_;
    return 0;
  }

 private:
  std::string text_;
  std::map<std::string, DlgValue> defines_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  User user(text);
  DlgReadOptions options;
  options.messages = &DlgRead_ToolMessages;
  // The input size selects the options: odd sizes read designer-only lines as content, and sizes
  // of 2 or 3 modulo 4 keep source. For example, size 7 selects both, so all four combinations are
  // reached.
  options.ide_lines = size % 2 ? DLG_IDE_AS_CONTENT : DLG_IDE_AS_COMMENT;
  options.max_line = 4096;
  options.keep_source = size % 4 >= 2;
  DlgReadResult result;
  // The result is ignored; the run only has to finish.
  dlg_read(user, options, DlgSource{"fuzz.dlg", text}, &result);
  return 0;
}

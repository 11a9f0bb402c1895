// The work a plug-in is called for on a dialog document: a load, a property
// set through the plug-in, or a save. Shared by the document's open and
// save sequences and the reader and writer callbacks (dlgeditload.cpp,
// dlgeditdoc.cpp); not for other users.
//
// The plug-in interface hands the callbacks only the reader or writer
// context, which plug-ins copy (a template file reads through a copy), so
// the callbacks find the work in flight through DlgPluginWork::Current().
// That one pointer is the whole class-wide state: the work lives on the
// stack of the call that runs the plug-in, and a nested one (a property
// set during a load's question) gives the outer one back when it ends.
#pragma once

#include <new>
#include <string>
#include <type_traits>

#include "workbench/dialogs/dlgplugin.h"

class CDlgEditDoc;
class DirSaveFile;

class DlgPluginWork {
 public:
  // The work on `doc` becomes the one in flight.
  explicit DlgPluginWork(CDlgEditDoc& doc);
  // A work without a document: a plug-in's start (InitPlugin), whose calls
  // of the host callbacks can run out of memory too.
  DlgPluginWork();
  ~DlgPluginWork();
  DlgPluginWork(const DlgPluginWork&) = delete;
  DlgPluginWork& operator=(const DlgPluginWork&) = delete;

  // The work in flight; a callback outside one is a failed check.
  static DlgPluginWork& Current();
  // A document that goes while a plug-in works on it: the callbacks that
  // follow are failed checks, not uses of the document.
  static void Forget(const CDlgEditDoc* doc);

  // The document (a failed check once it went).
  CDlgEditDoc& Doc() const;

  // --- A load.
  // Starts one: status text and progress, the source to edit emptied, the
  // kept-line state and the offer to edit reset, wait cursor.
  void Begin(const std::string& path);
  // Records the source to edit after the failed load.
  void SetSource(const std::string& path, int line);
  // Resets the kept-line state (last thing kept was a text line, pending
  // blank lines).
  void ResetKept();

  std::string source;   // the source to edit after a failed load
  int source_line = 0;  // its line, 0 when unknown
  bool last_was_text = false;
  int pending_blanks = 0;
  int progress = 0;
  bool offer_made = false;  // the offer to edit was made in this load
  bool quiet_open = false;  // an Open whose failure the plug-in handles itself
  // The name the load was asked to read (the document's file, as the user
  // chose it): its first Open reads it as it is, with no search list and
  // no environment variables.
  std::string document;
  // A file read as another one (an auto-save copy as its document): the
  // names it holds lead from the folder of `read_as`, not its own.
  std::string read_from;
  std::string read_as;

  // --- A save: the file written and its line counter (-1: leave the status
  // bar alone).
  DirSaveFile* file = nullptr;
  int lines = 0;

  // A callback of the work ran out of memory, or the plug-in reported a
  // failure while it ran: the work fails whatever the plug-in answers.
  bool failed = false;
  // The first of those: a callback ran out of memory.
  bool out_of_memory = false;
  // A failed allocation in a callback: the work in flight fails, and the
  // first of its kind says "Out of memory" (a box; outside a work too).
  static void OutOfMemory();
  // A failure the plug-in reported: the work in flight (if any) fails.
  static void PluginFailed();

 private:
  CDlgEditDoc* doc_;
  DlgPluginWork* outer_;
};

// No exception crosses the plug-in interface (dlgplugin.h). A callback goes
// to the plug-in as DlgGuarded<callback>::Call: a failed allocation inside
// it is DlgPluginWork::OutOfMemory(), and the plug-in gets the callback's
// failure value (-1, a null handle or pointer, nothing).
template <typename R>
R DlgFailureValue() {
  if constexpr (std::is_void_v<R>)
    return;
  else if constexpr (std::is_pointer_v<R>)
    return nullptr;
  else if constexpr (std::is_same_v<R, obj_hndl>)
    return obj_hndl{nullptr};
  else
    return R(-1);
}

// The same guard for a callback that takes a format, which DlgGuarded cannot
// wrap: `say` shows or traces its text, and a failed allocation in it is
// DlgPluginWork::OutOfMemory().
template <typename Say>
void DlgGuardedSay(Say say) {
  try {
    say();
  } catch (const std::bad_alloc&) {
    DlgPluginWork::OutOfMemory();
  }
}

template <auto Callback>
struct DlgGuarded;

template <typename R, typename... Args, R (*Callback)(Args...)>
struct DlgGuarded<Callback> {
  static R Call(Args... args) {
    try {
      return Callback(args...);
    } catch (const std::bad_alloc&) {
      DlgPluginWork::OutOfMemory();
      return DlgFailureValue<R>();
    }
  }
};

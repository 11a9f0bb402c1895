/*
 * Keeps the frame's document records in a doubly linked list threaded through DocID itself.
 * Constructing a DocID appends it at the tail, and destroying it unlinks it, so deleting a record
 * is how it is removed. DocIdList finds or makes records by document and deletes any that are left
 * in its destructor. On each Tick it counts down every record with a nonzero interval and
 * auto-saves the document when its count runs out.
 */
#include "workbench/shell/docid.h"

#include "workbench/base/sysassert.h"

DocID::DocID(DocIdList* frame, AutoSaveDoc* document) : frame_link(frame), doc_link(document) {
  SYS_ASSERT(frame_link);
  SYS_ASSERT(doc_link);
  if (frame_link->doc_tail == nullptr) {
    SYS_ASSERT(!frame_link->doc_head);
    frame_link->doc_head = this;
  } else {
    frame_link->doc_tail->next = this;
    prev = frame_link->doc_tail;
  }
  frame_link->doc_tail = this;
}

DocID::~DocID() {
  if (prev != nullptr)
    prev->next = next;
  else {
    SYS_ASSERT(frame_link->doc_head == this);
    frame_link->doc_head = next;
  }
  if (next != nullptr)
    next->prev = prev;
  else {
    SYS_ASSERT(frame_link->doc_tail == this);
    frame_link->doc_tail = prev;
  }
}

void DocID::SetAutoSaveInterval(int minutes) {
  // Six ticks a minute: 5 minutes gives an interval and a countdown of 30. An interval of 0 turns
  // auto-save off, because Tick skips records whose interval is zero.
  interval = minutes * 6;
  countdown = interval;
}

// Each delete unlinks the current head, so the loop ends once the list is empty.
DocIdList::~DocIdList() {
  while (doc_head != nullptr) delete doc_head;
}

DocID* DocIdList::Find(AutoSaveDoc* document) const {
  for (DocID* d = doc_head; d != nullptr; d = d->next)
    if (d->doc_link == document) return d;
  return nullptr;
}

DocID* DocIdList::GetDocID(AutoSaveDoc* document) {
  if (DocID* d = Find(document)) return d;
  return new DocID(this, document);
}

void DocIdList::Remove(AutoSaveDoc* document) { delete Find(document); }

void DocIdList::Tick() {
  for (DocID* d = doc_head; d != nullptr; d = d->next) {
    if (d->doc_link == nullptr || d->interval == 0) continue;
    if (!d->doc_link->NeedsAutoSave()) {
      // While a document has nothing to save, its countdown stays full. With an interval of 30,
      // the first 30 ticks after it changes count down to 0, and the 31st tick saves it.
      d->countdown = d->interval;
    } else if (d->countdown >= 1) {
      --d->countdown;
    } else {
      // A tick that arrives during the save (a nested wait) skips it.
      int32_t keep = d->interval;
      // The interval is zeroed during OnAutoSave, so a Tick nested inside the save skips this
      // record.
      d->interval = 0;
      d->doc_link->OnAutoSave();
      d->interval = keep;
      d->countdown = keep;
    }
  }
}

std::vector<std::string> DocIdList::WriteCopiesNow(bool text_only) {
  std::vector<std::string> copies;
  for (DocID* d = doc_head; d != nullptr; d = d->next) {
    if (d->doc_link == nullptr) continue;
    std::string copy = d->doc_link->WriteCopyNow(text_only);
    if (!copy.empty()) copies.push_back(std::move(copy));
  }
  return copies;
}

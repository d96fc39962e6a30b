// The stack of saved configurations of a configurable singleton.
#pragma once

#include "../tovaluExport.h"

namespace nTOVAL100 {

class tConfigurable;

// A stack of owned configuration texts, each with a tag the owner may use (the assertion
// configuration keeps its current category there). Texts and the stack's storage come from the
// platform allocator; the storage grows by doubling (1, 2, 4, ...). When it cannot grow, the
// failure flag is set and the push is dropped, and the text is freed.
class TOVALU_API tConfigurationStack {
 public:
  tConfigurationStack() = default;
  ~tConfigurationStack();

  tConfigurationStack(const tConfigurationStack&) = delete;
  tConfigurationStack& operator=(const tConfigurationStack&) = delete;

  // Takes ownership of text (from _memNewUsingCRT). Returns false when the push was dropped.
  bool push(char* text, const void* tag = nullptr);

  // Removes the top entry and hands its text to the caller (who frees it with _memDelete).
  // Returns false when the stack is empty.
  bool pop(char*& text, const void*& tag);

  // Saves the configuration text of source (its inquire) with tag. Returns false when nothing
  // was saved: the text buffer could not be allocated or the stack could not grow.
  bool pushInquired(tConfigurable& source, const void* tag = nullptr);

  // Removes the top text and applies it to target as option tokens, then frees it. When the
  // token vector cannot be allocated the text is dropped unapplied. Returns true when a text was
  // applied; tag receives the saved tag either way. An empty stack returns false.
  bool popAndApply(tConfigurable& target, const void*& tag);

  bool isEmpty() const { return _count == 0; }
  unsigned int depth() const { return _count; }
  unsigned int capacity() const { return _capacity; }
  bool hasFailed() const { return _failed; }

 private:
  struct tEntry {
    char* text;
    const void* tag;
  };

  tEntry* _entries = nullptr;
  unsigned int _count = 0;
  unsigned int _capacity = 0;
  bool _failed = false;
};

}  // namespace nTOVAL100

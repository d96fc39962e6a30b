// Description classes for the status tests, registered with the broker like the library's own.
#pragma once

#include <string>

#include "platform/lumou.h"
#include "status/iStatus2Description.h"

namespace statusTest {

using namespace nLUMO100;

// A description holding one note; toString writes the note.
class tNoteDescription : public nTOVAL100::iStatus2Description {
 public:
  static void* ___classID;
  static const char* const kName;
  static tClass staticGetClass(long& status);

  // How clone behaves, to drive the failure paths of attaching a description.
  enum class tCloneMode { normal, notCloneable, foreignClone };
  static tCloneMode cloneMode;

  tNoteDescription() = default;
  explicit tNoteDescription(const std::string& note) : _note(note) {}
  tNoteDescription& operator=(const tNoteDescription& other) = default;
  ~tNoteDescription() override;

  const std::string& getNote() const { return _note; }

  void toString(char* buffer, unsigned long size) const override;
  iCloneable* clone(long& status) const override;
  void writeExternal(iObjectWriter& writer, long& status) const override;
  void readExternal(iObjectReader& reader, long& status) override;
  tClass getClass(long& status) const override;
  void* ___CPPKRLDynamicCast(tClassID classID) override;
  const void* ___CPPKRLDynamicCast(tClassID classID) const override;

 private:
  tNoteDescription(const tNoteDescription&) = default;
  std::string _note;
};

// A broker object that is cloneable but no description (what a foreign clone returns).
class tPlainObject : public iCloneableExternalizable {
 public:
  static void* ___classID;
  static tClass staticGetClass();

  iCloneable* clone(long& status) const override;
  void writeExternal(iObjectWriter&, long&) const override {}
  void readExternal(iObjectReader&, long&) override {}
  tClass getClass(long& status) const override;

  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* block) noexcept;
};

}  // namespace statusTest

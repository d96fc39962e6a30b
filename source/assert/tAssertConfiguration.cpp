#include "tAssertConfiguration.h"
#include "../support/internal/tConfigurationGuard.h"
#include "../support/internal/tCompilerHints.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "../config/configurationApi.h"
#include "../support/internal/tConfigFindings.h"
#include "../support/internal/tDiagnosticOutput.h"
#include "../support/internal/tTextWriter.h"
#include "../support/internal/tFindingsCollector.h"
#include "../platform/moxMemory.h"
#include "../support/internal/tNumberText.h"
#include "internal/tAssertOptionParser.h"
#include "internal/tAssertOptions.h"

namespace nTOVAL100 {

const tAssertConfiguration::tHost tAssertConfiguration::kUserHost = {"TVL_ASSERT_CONFIG", false};

namespace {

constexpr unsigned int kFlagCount = tAssertOptionParser::kFlagCount;
const char* const kCategoryHexOption = tAssertOptionParser::kCategoryHexOption;

bool isSpace(char c) { return c == ' ' || (c >= 9 && c <= 13); }

// How a name is written so that the tokenizer gives it back as it is: as it stands when it is a
// token of its own (not empty, no white space, no opening double quote), in double quotes when it
// holds no double quote, and otherwise (only a caller's argument vector can make such a name) in
// hexadecimal after kCategoryHexOption. A name that begins with "--" (only kCategoryHexOption
// makes one) is hexadecimal too: as a token after kCategoryOption it would select "default".
enum class tNameForm { kPlain, kQuoted, kHex };

tNameForm nameForm(const char* name) {
  bool space = false;
  bool quote = false;
  for (const char* p = name; *p != '\0'; ++p) {
    space = space || isSpace(*p);
    quote = quote || *p == '"';
  }
  if (std::strncmp(name, "--", 2) == 0) return tNameForm::kHex;
  if (*name != '\0' && *name != '"' && !space) return tNameForm::kPlain;
  return quote ? tNameForm::kHex : tNameForm::kQuoted;
}

// The switch byte of a set of switches (bit i is the i-th switch of tConfigElem; see switchesOf
// for their places).
std::uint8_t switchBits(const tAssertConfiguration::tConfigElem& elem) {
  bool spread[kFlagCount];
  static_assert(sizeof spread == sizeof elem, "tConfigElem is the eight switches, one bool each");
  std::memcpy(spread, &elem, sizeof spread);
  std::uint8_t bits = 0;
  for (unsigned int i = 0; i < kFlagCount; ++i) {
    if (spread[i]) bits = static_cast<std::uint8_t>(bits | (1u << i));
  }
  return bits;
}

// The eight switches of every switch byte, one bool a byte in the order of tConfigElem (which is
// also the bit order of the flag options), so that a lookup copies them with one load.
struct tSwitchSpread {
  std::uint8_t spread[256][8];
  constexpr tSwitchSpread() : spread() {
    for (unsigned int bits = 0; bits < 256; ++bits) {
      for (unsigned int i = 0; i < 8; ++i) spread[bits][i] = (bits >> i) & 1u;
    }
  }
};
constexpr tSwitchSpread kSwitchSpread;

tAssertConfiguration::tConfigElem switchesOf(std::uint8_t bits) {
  static_assert(sizeof(tAssertConfiguration::tConfigElem) == 8 &&
                    std::is_trivially_copyable<tAssertConfiguration::tConfigElem>::value,
                "tConfigElem is the eight switches, one bool each");
  using tElem = tAssertConfiguration::tConfigElem;
  static_assert(offsetof(tElem, terminateOnViolation) == 0 && offsetof(tElem, breakOnViolation) == 1 &&
                    offsetof(tElem, preconditions) == 2 && offsetof(tElem, postconditions) == 3 &&
                    offsetof(tElem, classInvariants) == 4 && offsetof(tElem, loopInvariants) == 5 &&
                    offsetof(tElem, checks) == 6 && offsetof(tElem, exceptions) == 7,
                "the switches lie in the bit order of the flag options");
  tElem elem;
  std::memcpy(&elem, kSwitchSpread.spread[bits], sizeof elem);
  return elem;
}

// The built-in categories in name order; their names are constant text.
struct tBuiltInCategories {
  tAssertCategoryIndex::tBuiltIn entries[tAssertCategoryIndex::kBuiltInCount];
};

tBuiltInCategories builtInCategories() {
  tAssertConfiguration::tConfigElem statusFlags;
  statusFlags.exceptions = false;
  tAssertConfiguration::tConfigElem warningFlags;
  warningFlags.breakOnViolation = false;
  return {{{tAssertConfiguration::kDefault, switchBits(tAssertConfiguration::tConfigElem())},
           {tAssertConfiguration::kStatusFatal, switchBits(statusFlags)},
           {tAssertConfiguration::kStatusWarning, switchBits(statusFlags)},
           {tAssertConfiguration::kWarning, switchBits(warningFlags)}}};
}

}  // namespace

tAssertConfiguration::tAssertConfiguration(const tHost& host)
    : _index(builtInCategories().entries), _configVariable(host.configVariable), _kernelSide(host.kernelSide) {
  _current = kDefault;
  configure();
}

void tAssertConfiguration::shutDown() {
  while (!_saved.isEmpty()) popConfiguration();
}

tAssertConfiguration::~tAssertConfiguration() {
  shutDown();
  _current = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Lookups

bool tAssertConfiguration::findCategory(const char* category, tConfigElem& switches) const {
  const tAssertCategoryIndex::tCategory* const entry = _index.find(category);
  if (entry == nullptr) return false;
  switches = switchesOf(entry->switches.load(std::memory_order_relaxed));
  return true;
}

// ---------------------------------------------------------------------------------------------
// Configuration

const char* tAssertConfiguration::_select(const char* name) {
  bool created = false;
  const tAssertCategoryIndex::tCategory* const entry = _index.select(name, switchBits(tConfigElem()), created);
  return entry != nullptr ? entry->name : nullptr;  // null when it could not be entered
}

void tAssertConfiguration::configure(int argc, char** const argv) {
  const tConfigurationGuard guard(!_kernelSide);
  if (argv == nullptr || argc <= 0) return;
  // The twin's own configuration was given its text where the library said what it found in it.
  const tConfigFindings::tSilence silence(_kernelSide);
  const tConfigFindings::tSource source("tAssertConfiguration::configure", true);
  tFindingsCollector findings;
  tAssertOptions::run(*this, argc, argv, findings);
}

void tAssertConfiguration::configure() {
  const tConfigurationGuard guard(!_kernelSide);
  if (_configVariable == nullptr) return;
  const char* value = std::getenv(_configVariable);
  if (value == nullptr) return;
  // A private copy: applying and forwarding must see the same text.
  const std::size_t length = std::strlen(value);
  auto* text = static_cast<char*>(std::malloc(length + 1));
  if (text == nullptr) return;
  std::memcpy(text, value, length + 1);

  {
    const tConfigFindings::tSource source(_configVariable);
    tConfigurable::configure(text);
  }
  if (!_kernelSide) {
    const unsigned long handle = nTOVAL100::acquireInstance("kernel/assert");
    if (handle != 0) {
      nTOVAL100::configure(handle, text);
      nTOVAL100::releaseInstance(handle);
    }
  }
  std::free(text);
}

void tAssertConfiguration::inquire(char* buffer, unsigned int size, unsigned int* needed) {
  const tConfigurationGuard guard(!_kernelSide);
  tTextWriter writer(buffer, size);
  // Inquire may run beside a configuration on another thread: the index lists the categories of
  // one state of the table.
  _index.list(
      [](const tAssertCategoryIndex::tCategory& entry, void* context) {
        tTextWriter& out = *static_cast<tTextWriter*>(context);
        const std::uint8_t switches = entry.switches.load(std::memory_order_relaxed);
        switch (nameForm(entry.name)) {
          case tNameForm::kPlain:
            out.append(" --category ");
            out.append(entry.name);
            break;
          case tNameForm::kQuoted:
            out.append(" --category \"");
            out.append(entry.name);
            out.append("\"");
            break;
          case tNameForm::kHex:
            out.append(" ");
            out.append(kCategoryHexOption);
            out.append(" ");
            for (const char* p = entry.name; *p != '\0'; ++p) {
              const unsigned int byte = static_cast<unsigned char>(*p);
              out.append(&nNumberTextTables::kHexPairs.upper[2 * byte], 2);
            }
            break;
        }
        for (unsigned int bit = 0; bit < kFlagCount; ++bit) {
          out.append(" ");
          out.append(tAssertOptionParser::flagOption(bit));
          out.append((switches & (1u << bit)) != 0 ? " on" : " off");
        }
      },
      &writer);
  writer.finish(needed);
}

void tAssertConfiguration::pushConfiguration() {
  const tConfigurationGuard guard(!_kernelSide);
  _saved.pushInquired(*this, _current);
}

void tAssertConfiguration::popConfiguration() {
  const tConfigurationGuard guard(!_kernelSide);
  const tConfigFindings::tSource source("tAssertConfiguration::popConfiguration", true);
  const void* tag = nullptr;
  // The saved category becomes current again only when the saved text was applied.
  if (_saved.popAndApply(*this, tag)) _current = static_cast<const char*>(tag);
}

// ---------------------------------------------------------------------------------------------
// Switches

bool tAssertConfiguration::_get(const char* category, unsigned int bit) const {
  const tAssertCategoryIndex::tCategory* const entry = _index.find(category);
  return entry != nullptr && (entry->switches.load(std::memory_order_relaxed) & (1u << bit)) != 0;
}

bool tAssertConfiguration::evaluates(const char* category, unsigned int position) const {
  const tAssertCategoryIndex::tCategory* const entry = _index.find(category);
  if (entry == nullptr) {
    _sayUnnamed(category);
    return false;
  }
  return (entry->switches.load(std::memory_order_relaxed) & (1u << position)) != 0;
}

namespace {

// The unnamed categories said most recently, by a hash of their names, so that a check repeated
// in a loop does not build its line again each time. One that has been pushed out is handed to
// the debugger output again, which still says each line once.
constexpr unsigned int kUnnamedRemembered = 64;
std::atomic<std::uint64_t> gUnnamedSaid[kUnnamedRemembered];
std::atomic<unsigned int> gUnnamedNext{0};

}  // namespace

TOVALU_COLD void tAssertConfiguration::_sayUnnamed(const char* category) {
  // Never 0, which marks a free place.
  const std::uint64_t hash = tAssertCategoryIndex::nameTag(category != nullptr ? category : "");
  for (const std::atomic<std::uint64_t>& said : gUnnamedSaid) {
    if (said.load(std::memory_order_relaxed) == hash) return;
  }
  gUnnamedSaid[gUnnamedNext.fetch_add(1, std::memory_order_relaxed) % kUnnamedRemembered].store(
      hash, std::memory_order_relaxed);
  char line[tConfigFindings::kMaxText];
  if (category == nullptr) {
    std::snprintf(line, sizeof line, "contract checks without a category (a null name) evaluate nothing");
  } else {
    const tConfigFindings::tQuoted name(category);
    std::snprintf(line, sizeof line,
                  "contract checks of category %s evaluate nothing: no configuration named it; name it with "
                  "--category %s (in TVL_ASSERT_CONFIG, for example)",
                  name.text(), nameForm(category) == tNameForm::kPlain ? category : name.text());
  }
  tDiagnosticOutput::say(line);
}

void tAssertConfiguration::_set(const char* category, unsigned int bit, bool on) {
  const tAssertCategoryIndex::tCategory* const entry = _index.find(category);
  if (entry != nullptr) _index.setSwitch(*entry, bit, on);
}

#define TOVALU_ASSERT_SWITCH(query, enabler, disabler, bit)                                    \
  bool tAssertConfiguration::query(const char* category) const { return _get(category, bit); } \
  void tAssertConfiguration::enabler(const char* category) { _set(category, bit, true); }      \
  void tAssertConfiguration::disabler(const char* category) { _set(category, bit, false); }

// The last argument is the switch's position (its bit).
TOVALU_ASSERT_SWITCH(terminateOnViolationIsEnabled, enableTerminateOnViolation, disableTerminateOnViolation, 0)
TOVALU_ASSERT_SWITCH(breakOnViolationIsEnabled, enableBreakOnViolation, disableBreakOnViolation, 1)
TOVALU_ASSERT_SWITCH(preconditionsAreEnabled, enablePreconditions, disablePreconditions, 2)
TOVALU_ASSERT_SWITCH(postconditionsAreEnabled, enablePostconditions, disablePostconditions, 3)
TOVALU_ASSERT_SWITCH(classInvariantsAreEnabled, enableClassInvariants, disableClassInvariants, 4)
TOVALU_ASSERT_SWITCH(loopInvariantsAreEnabled, enableLoopInvariants, disableLoopInvariants, 5)
TOVALU_ASSERT_SWITCH(checksAreEnabled, enableChecks, disableChecks, 6)
TOVALU_ASSERT_SWITCH(exceptionsAreEnabled, enableExceptions, disableExceptions, 7)

#undef TOVALU_ASSERT_SWITCH

}  // namespace nTOVAL100

#include "tAssertOptionParser.h"

#include <cstddef>
#include <cstring>

#include "../../platform/moxMemory.h"
#include "../../support/internal/tFindingsCollector.h"
#include "../../support/internal/tNumberText.h"

namespace nTOVAL100 {

namespace {

// The flag options, in the order of the switches (the order the configuration text lists them).
const char* const kFlagOptions[tAssertOptionParser::kFlagCount] = {
    "--terminate",       "--break",          "--preconditions", "--postconditions",
    "--classinvariants", "--loopinvariants", "--checks",        "--exceptions",
};

bool isOption(const char* token) { return std::strncmp(token, "--", 2) == 0; }

// The name a hexadecimal token spells, in a buffer from the platform allocator; null when the
// token is not an even number of hexadecimal digits of non-zero bytes, or memory ran out.
char* decodeHexName(const char* token) {
  const std::size_t digits = std::strlen(token);
  if (digits % 2 != 0) return nullptr;
  auto* name = static_cast<char*>(_memNewUsingCRT(digits / 2 + 1, 0, nullptr));
  if (name == nullptr) return nullptr;
  name[digits / 2] = '\0';
  if (!tNumberText::decodeHex(token, digits / 2, name) || std::strlen(name) != digits / 2) {
    _memDelete(name);
    return nullptr;
  }
  return name;
}

}  // namespace

const char* tAssertOptionParser::flagOption(unsigned int bit) { return bit < kFlagCount ? kFlagOptions[bit] : nullptr; }

tAssertOptionParser::tAssertOptionParser(int argc, char* const* argv, tFindingsCollector& findings)
    : _argc(argv != nullptr && argc > 0 ? argc : 0), _argv(argv), _findings(findings) {}

tAssertOptionParser::~tAssertOptionParser() { _memDelete(_decoded); }

bool tAssertOptionParser::next(tAssertOption& option) {
  using tQuoted = tConfigFindings::tQuoted;
  // The name of the option before is no longer read.
  _memDelete(_decoded);
  _decoded = nullptr;
  option = tAssertOption();
  while (_at < _argc) {
    const char* const token = _argv[_at++];
    if (token == nullptr) continue;  // a hole in a caller's vector names nothing

    if (std::strcmp(token, kCategoryOption) == 0 || std::strcmp(token, kCategoryHexOption) == 0) {
      const bool hex = token[std::strlen(kCategoryOption)] != '\0';
      option.option = hex ? kCategoryHexOption : kCategoryOption;
      const char* name = nullptr;
      while (_at < _argc && (name = _argv[_at++]) == nullptr) {
      }
      if (name == nullptr) {
        _findings.finding("%s without a name at the end is ignored", option.option);
        return false;
      }
      option.token = name;
      if (isOption(name)) {
        option.kind = tAssertOption::kDefaultCategory;
        _findings.finding(
            "%s without a name: \"default\" becomes current and %s is taken for the name, not read as an option",
            option.option, tQuoted(name).text());
        return true;
      }
      if (hex) {
        _decoded = decodeHexName(name);
        if (_decoded == nullptr) {
          // A token that spells no name leaves no category current.
          option.kind = tAssertOption::kNoCategory;
          _findings.finding("%s %s: not the hexadecimal bytes of a name; no category is current until the next %s",
                            option.option, tQuoted(name).text(), kCategoryOption);
          return true;
        }
        name = _decoded;
      }
      option.kind = tAssertOption::kCategory;
      option.name = name;
      return true;
    }

    for (unsigned int bit = 0; bit < kFlagCount; ++bit) {
      if (std::strcmp(token, kFlagOptions[bit]) != 0) continue;
      option.kind = tAssertOption::kSwitch;
      option.option = kFlagOptions[bit];
      option.bit = bit;
      const char* value = nullptr;
      while (_at < _argc && (value = _argv[_at++]) == nullptr) {
      }
      if (value == nullptr) return true;  // the text ends: on
      if (isOption(value)) {
        // On; the option is read as one of its own.
        --_at;
        return true;
      }
      option.token = value;
      const bool off = std::strcmp(value, "off") == 0;
      option.on = !off;
      option.value = off || std::strcmp(value, "on") == 0 ? tAssertOption::kWritten : tAssertOption::kStray;
      return true;
    }

    if (isOption(token)) {
      _findings.finding("unknown option %s is ignored", tQuoted(token).text());
    } else {
      _findings.finding("%s is ignored: no option takes it", tQuoted(token).text());
    }
  }
  return false;
}

}  // namespace nTOVAL100

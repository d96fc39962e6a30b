// The format engine behind putf: against the C library where both define the same text, against
// its own rules where they differ, and at the edges of its output area.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "moxuTesting.h"
#include "trace/tFormatEngine.h"
#include "trace/tFormatProgram.h"

using nTOVAL100::tFormatEngine;
using nTOVAL100::tFormatProgram;

#if defined(__GNUC__)
#  pragma GCC diagnostic ignored "-Wformat-nonliteral"
#  pragma GCC diagnostic ignored "-Wformat-security"
#endif

namespace {

// Formats into a byte area of a chosen size filled with '#', with guard bytes behind it, and
// judges the result code and the bytes left there. Most tests go through run, which gives back
// both; text wraps it for output expected to fit. One group compares integer and string output
// with snprintf, others hold fixed texts for rules that differ, and later ones shrink the area
// until the text is cut. The last group formats each text twice, by reading the format and from a
// program compiled from it, and wants the same outcome.
constexpr unsigned int kArea = 1024;
// Bytes allocated behind the stated area and filled with '#'. A write of up to 64 bytes past the
// end lands here and is detected instead of corrupting the heap.
constexpr unsigned int kGuard = 64;

// A result of 0 or more is the length without the terminator; -1 means that the text and its
// terminator did not both fit. In the -1 case the text can hold NUL bytes or leftover '#', because
// the whole area is taken.
struct tResult {
  int result;
  std::string text;  // the terminated text, or the whole area when the result is -1
};

// Formats into an area of size bytes and checks that nothing beyond it was touched.
template <typename... tArgs>
tResult run(unsigned int size, const char* format, tArgs... args) {
  // The same '#' fills the area and the guard, so a byte the engine never wrote stays recognisable
  // in both.
  std::vector<char> buffer(size + kGuard, '#');
  const int result = tFormatEngine::formatArguments(buffer.data(), size, format, args...);
  for (unsigned int i = size; i < size + kGuard; ++i) {
    // Only the first touched guard byte is reported, so one overrun gives one failure and not up
    // to 64.
    if (buffer[i] != '#') {
      ADD_FAILURE() << "byte " << i << " beyond an area of " << size << " was written for \"" << format << '"';
      break;
    }
  }
  if (result >= 0) {
    // Were the engine to return a length equal to size, this would read the first guard byte, find
    // '#' instead of the terminator, and fail.
    EXPECT_EQ(buffer[static_cast<std::size_t>(result)], '\0') << format;
    // The string is built with an explicit length, so a NUL written by a conversion in the middle
    // of the text is kept and compared.
    return {result, std::string(buffer.data(), static_cast<std::size_t>(result))};
  }
  return {result, std::string(buffer.data(), size)};
}

// For text meant to fit the full area. A negative result fails the test but does not stop it, and
// the caller then gets all 1024 bytes to compare.
template <typename... tArgs>
std::string text(const char* format, tArgs... args) {
  const tResult r = run(kArea, format, args...);
  EXPECT_GE(r.result, 0) << format;
  return r.text;
}

// --- against the C library ----------------------------------------------------------------------

class tDifferential {
 public:
  // Passes the same arguments to snprintf and to the engine, so format must have the same defined
  // meaning in both. Differences are collected rather than reported at once, and only the first 20
  // are kept, so that a broken rule does not flood the output across thousands of combinations.
  template <typename... tArgs>
  void compare(const std::string& format, tArgs... args) {
    // Larger than the engine's area, so the C library's text is not the one that gets cut.
    char expected[4096];
    const int expectedLength = std::snprintf(expected, sizeof expected, format.c_str(), args...);
    const tResult actual = run(kArea, format.c_str(), args...);
    if (actual.result != expectedLength || actual.text != expected) {
      if (mismatches.size() < 20) {
        mismatches.push_back("\"" + format + "\": engine \"" + actual.text + "\" (" + std::to_string(actual.result) +
                             "), C library \"" + expected + "\"");
      }
    }
  }

  // Calls compare with the star arguments the format needs before value.
  template <typename tValue>
  void compareWithStars(const std::string& format, bool starWidth, bool starPrecision, tValue value) {
    // A negative star width means left alignment in the absolute width, so -7 pads to 7 on the
    // right. A negative star precision counts as no precision given, so -1 with "abcdef" shows the
    // whole string while 4 shows "abcd".
    const int widths[] = {7, -7, 0};
    const int precisions[] = {4, -1, 0};
    if (starWidth && starPrecision) {
      // Star arguments are consumed in the order they appear in the format: width, then precision,
      // then the value. Another order would make both sides read the wrong argument.
      for (int w : widths)
        for (int p : precisions) compare(format, w, p, value);
    } else if (starWidth) {
      for (int w : widths) compare(format, w, value);
    } else if (starPrecision) {
      for (int p : precisions) compare(format, p, value);
    } else {
      compare(format, value);
    }
  }

  std::vector<std::string> mismatches;
};

// Runs through each conversion, flag set, width, precision and value, and skips combinations for
// which the two sides are not expected to agree. The engine's text for several of the skipped ones
// is pinned in RulesWhereTheCLibraryDiffers, so a changed skip usually belongs with a changed row
// there.
TEST(FormatEngine, IntegerAndStringConversionsMatchTheCLibrary) {
  const char flagSet[] = "-+ #0";
  const char* const widths[] = {"", "1", "5", "12", "*"};
  const char* const precisions[] = {"", ".", ".0", ".3", ".12", ".*"};
  const int values[] = {0, 1, -1, 8, 42, 255, 123456789, INT_MAX, INT_MIN};
  const char* const strings[] = {"", "a", "abcdef"};
  const char conversions[] = "diuoxXs";
  tDifferential differential;

  for (const char* c = conversions; *c != '\0'; ++c) {
    const bool isString = *c == 's';
    // Each of the 32 values is a bit set over flagSet: bit 0 is '-', 1 is '+', 2 is the space, 3
    // is '#' and 4 is '0'. The tests in the next line must stay in step with that string.
    for (unsigned int set = 0; set < 32; ++set) {
      const bool plus = set & 2, space = set & 4, hash = set & 8, zero = set & 16;
      // Where the C library's rules differ from the engine's, or leave the text undefined.
      if (plus && space) continue;
      // C gives '+' and space a meaning for signed conversions only, while the engine shows a sign
      // for u too: "%+u" of 5 is "+5".
      if (*c == 'u' && (plus || space)) continue;
      // C leaves '#' undefined for the decimal conversions.
      if (hash && (*c == 'd' || *c == 'i' || *c == 'u')) continue;
      // Of the five flags only '-' is defined for strings, so just two of the 32 sets remain for
      // s.
      if (isString && (plus || space || hash || zero)) continue;
      // The flags in an order that changes with the set, so the order is covered too.
      std::string flags;
      for (unsigned int k = 0; k < 5; ++k) {
        // Starts at bit set % 5 and wraps around. Set 17 holds bits 0 and 4 and starts at bit 2,
        // so it gives "0-"; set 25 starts at bit 0 and gives "-#0".
        const unsigned int bit = (k + set) % 5;
        if (set & (1u << bit)) flags += flagSet[bit];
      }
      for (const char* width : widths) {
        for (const char* precision : precisions) {
          // The brackets make padding on either side visible in a mismatch report.
          const std::string format = "[%" + flags + width + precision + *c + "]";
          const bool starWidth = width[0] == '*';
          // The second character is read only after the first proved to be '.', so the empty
          // precision is not read past its terminator.
          const bool starPrecision = precision[0] == '.' && precision[1] == '*';
          const bool hasPrecision = precision[0] != '\0';
          if (isString) {
            for (const char* s : strings) differential.compareWithStars(format, starWidth, starPrecision, s);
            continue;
          }
          for (int v : values) {
            // The engine writes the digit 0 whatever the precision; "#" always writes its prefix.
            if (v == 0 && hasPrecision) continue;
            // C writes no "0x" for a zero value, so "%#x" of 0 is "0" there and "0x0" in the
            // engine.
            if (hash && v == 0) continue;
            // C counts the octal prefix as one of the precision's digits and the engine puts it in
            // front of them: "%#.3o" of 8 is "010" in C and "0010" here.
            if (hash && *c == 'o' && hasPrecision) continue;
            if (*c == 'd' || *c == 'i') {
              differential.compareWithStars(format, starWidth, starPrecision, v);
            } else {
              // The unsigned conversions need an unsigned argument; -1 becomes 4294967295 and
              // INT_MIN becomes 2147483648.
              differential.compareWithStars(format, starWidth, starPrecision, static_cast<unsigned int>(v));
            }
          }
        }
      }
    }
  }
  // With the "h" length letter the C library converts to short as well.
  for (const char* format : {"%hd", "%hi", "%hu", "%hx", "%hX", "%ho", "%+8hd", "%-8hu|"}) {
    // The values lie on and beyond the edges of 16 bits. 0x12345 keeps 0x2345, which "%hd" shows
    // as 9029, and 0x18000 keeps 0x8000, which it shows as -32768.
    for (int v : {0x12345, -1, 0x8000, 0x7FFF, 65535, 0x18000}) differential.compare(format, v);
  }
  // All kept mismatches are joined into one message, so a single failure shows the pattern across
  // formats.
  std::string report;
  for (const std::string& m : differential.mismatches) report += m + "\n";
  EXPECT_TRUE(differential.mismatches.empty()) << report;
}

// --- the engine's own rules ---------------------------------------------------------------------

TEST(FormatEngine, RulesWhereTheCLibraryDiffers) {
  struct tCase {
    const char* name;
    tResult actual;
    std::string expected;
  };
  // The third element has zero low bits but is not zero itself, so it does not end the text: a NUL
  // byte is written and the closing bracket still follows.
  const wchar_t wide[] = {0x0141, 0x0078, 0x0100, 0};  // low 8 bits: "A", "x", NUL
  // Each row formats while the array is being built, and the loop below only compares. In "%#05o"
  // of 8 the prefix and digits take three characters, so two zeros fill up to "00010". An invalid
  // specifier ends the text: in "a%qb%d" neither the b nor the number appears after the message.
  // Expected text with a NUL inside needs the string constructor that takes a length.
  const tCase cases[] = {
      {"space wins over plus", run(kArea, "% +d|%+ d", 5, 5), " 5| 5"},
      {"u shows signs", run(kArea, "%+u|% u", 5u, 5u), "+5| 5"},
      {"prefix also for 0", run(kArea, "%#x|%#X|%#o", 0, 0, 0), "0x0|0X0|00"},
      {"octal prefix before the precision zeros", run(kArea, "%#.3o", 8), "0010"},
      {"prefix counts in the width", run(kArea, "%#5o|%#05o|%#-5x|", 8, 8, 1), "  010|00010|0x1  |"},
      {"zero with precision 0", run(kArea, "%.0d|%.d|%.0x", 0, 0, 0), "0|0|0"},
      {"h sign-extends 16 bits", run(kArea, "%hd|%hu|%hx", 0x18000, 0x1FFFF, 0xABCDEF), "-32768|65535|cdef"},
      {"l and L change nothing for integers", run(kArea, "%ld|%lu|%Lx", 0x100000007L, -1L, 0xABCDL),
       "7|4294967295|abcd"},
      {"the low 32 bits of a 64-bit argument", run(kArea, "%d|%x", 0xFFFFFFFF00000005LL, 0x1234567890LL), "5|34567890"},
      {"percent ignores its flags", run(kArea, "%5%|%-%"), "%|%"},
      {"c and p consume their argument", run(kArea, "%c%p%d", 'x', static_cast<void*>(nullptr), 42), "42"},
      {"invalid conversion", run(kArea, "a%qb%d", 1), "a<<invalid conversion specifier 'q'>>"},
      {"invalid after flags and width", run(kArea, "%-5.2k rest"), "<<invalid conversion specifier 'k'>>"},
      {"two length letters", run(kArea, "%lld", 1LL), "<<invalid conversion specifier 'l'>>"},
      {"format ends after the percent", run(kArea, "ab%"), "ab<<invalid conversion specifier ''>>"},
      {"format ends after flags", run(kArea, "ab%-0"), "ab<<invalid conversion specifier ''>>"},
      {"wide text as low 8 bits", run(kArea, "[%ls]", wide), std::string("[Ax\0]", 5)},
      {"wide text with precision and width", run(kArea, "[%.1ls|%4ls|%-3ls]", L"wxyz", L"ab", L"ab"), "[w|  ab|ab ]"},
      {"null texts",
       run(kArea, "[%s|%ls|%-2s]", static_cast<const char*>(nullptr), static_cast<const wchar_t*>(nullptr),
           static_cast<const char*>(nullptr)),
       "[||  ]"},
      {"h and L with a string", run(kArea, "%hs%Ls", "a", "b"), "ab"},
      {"negative star width left-aligns", run(kArea, "[%*d]", -4, 1), "[1   ]"},
      {"most negative star width", run(16, "[%*d", INT_MIN, 1), "[1" + std::string(14, ' ')},
      {"empty format", run(kArea, ""), ""},
      {"null format", run(kArea, nullptr), ""},
  };
  // The text alone also reveals a wrong result code, since -1 brings back the whole area. The row
  // with the most negative width relies on this: its 16 expected characters fill the area with no
  // terminator.
  for (const tCase& c : cases) EXPECT_EQ(c.actual.text, c.expected) << c.name;
}

TEST(FormatEngine, FloatingConversionsUseTheCLibrary) {
  struct tCase {
    tResult actual;
    const char* expected;
  };
  // Rows to note: 0.25 with one decimal is an exact tie and rounds to the even digit, giving 0.2.
  // A width of -6 adds nothing to "1.000000", which already has eight characters, and a precision
  // of -1 falls back to six decimals. Only L changes the argument's type, to long double; l and h
  // leave it a double.
  const tCase cases[] = {
      {run(kArea, "%.2f|%e|%E", 3.14159, 1.5, 1.5), "3.14|1.500000e+00|1.500000E+00"},
      {run(kArea, "%g|%G|%F", 100000.0, 1e-10, 2.5), "100000|1E-10|2.500000"},
      {run(kArea, "[%*.*f]", 8, 3, 2.5), "[   2.500]"},
      {run(kArea, "[%-*.1f]", 6, 2.5), "[2.5   ]"},
      {run(kArea, "[%*f]", -6, 1.0), "[1.000000]"},
      {run(kArea, "[%.*f]", -1, 1.0), "[1.000000]"},
      {run(kArea, "%+.1e|% .0f|%#.0f|%08.2f", 2.0, 3.0, 4.0, -1.5), "+2.0e+00| 3|4.|-0001.50"},
      {run(kArea, "%Le|%lf|%hf", 1.5L, 2.0, 3.0), "1.500000e+00|2.000000|3.000000"},
      {run(kArea, "%d %.1f %s", 1, 0.25, "x"), "1 0.2 x"},
  };
  for (const tCase& c : cases) EXPECT_EQ(c.actual.text, c.expected);
}

TEST(FormatEngine, FloatingConversionTextComesFromThePlatformAllocator) {
  // Both counters are read before formatting, because the checks are on differences and not on
  // absolute numbers.
  const long live = moxuTesting::liveBlockCount();
  const unsigned long count = moxuTesting::allocationCount();
  EXPECT_EQ(text("%f %e", 1.0, 2.0), "1.000000 2.000000e+00");
  // One allocation for each floating conversion. The buffers and strings of the test helpers do
  // not enter this count, or the difference would be larger than two.
  EXPECT_EQ(moxuTesting::allocationCount(), count + 2);
  EXPECT_EQ(moxuTesting::liveBlockCount(), live);

  // Fails the first allocation from here on and no later one. The message takes the place of the
  // first number, formatting goes on, and the second conversion gets its memory and writes "2.0".
  moxuTesting::failNthAllocation(1);
  EXPECT_EQ(text("a%fb%.1f", 1.0, 2.0), "a<<memory allocation error>>b2.0");
  moxuTesting::resetAllocationFaults();
  EXPECT_EQ(moxuTesting::liveBlockCount(), live);

  // The message is cut at the end of the area like any other text.
  moxuTesting::failNthAllocation(1);
  // The eight bytes hold exactly "<<memory", which leaves no room for a terminator, so the result
  // is -1.
  const tResult cut = run(8, "%f", 1.0);
  moxuTesting::resetAllocationFaults();
  EXPECT_EQ(cut.result, -1);
  EXPECT_EQ(cut.text, "<<memory");
}

// --- the output area ----------------------------------------------------------------------------

TEST(FormatEngine, AreaBoundaries) {
  struct tCase {
    const char* name;
    tResult actual;
    int result;
    std::string text;
  };
  // A text of n characters needs n + 1 bytes: "abc" fits in 4 and "abcd" does not, though its four
  // characters are still written. A cut integer, string or message fills the area to its last
  // byte. A cut floating conversion ends in a NUL inside the area instead: 8 bytes hold "ab12345"
  // and the NUL.
  const tCase cases[] = {
      {"empty text in one byte", run(1, ""), 0, ""},
      {"one character in one byte", run(1, "a"), -1, "a"},
      {"fits with its terminator", run(4, "abc"), 3, "abc"},
      {"no room for the terminator", run(4, "abcd"), -1, "abcd"},
      {"conversion cut", run(4, "%d", 123456), -1, "1234"},
      {"padding cut", run(4, "%10s", "x"), -1, "    "},
      {"invalid conversion cut", run(6, "ab%q"), -1, "ab<<in"},
      {"floating conversion cut", run(8, "ab%f", 123456.0), -1, std::string("ab12345\0", 8)},
      {"floating conversion fits", run(16, "ab%f", 123456.0), 15, "ab123456.000000"},
  };
  for (const tCase& c : cases) {
    EXPECT_EQ(c.actual.result, c.result) << c.name;
    if (c.result >= 0) EXPECT_EQ(c.actual.text, c.text) << c.name;
    else EXPECT_EQ(c.actual.text.substr(0, c.text.size()), c.text) << c.name;
  }
  // An area of size 0 has no room even for a terminator, so the call must return -1 and leave the
  // byte alone. A null area is refused in the same way, whatever size is stated.
  char none[1] = {'#'};
  EXPECT_EQ(tFormatEngine::formatArguments(none, 0, "x"), -1);
  EXPECT_EQ(none[0], '#');
  EXPECT_EQ(tFormatEngine::formatArguments(nullptr, 16, "x"), -1);
}

// Integer fields are written in place when the area holds them and cut to the room otherwise:
// at every area size the text is the start of the C library's.
TEST(FormatEngine, IntegerFieldsAreCutAtEveryAreaSize) {
  const char* const formats[] = {"ab%d", "%5d|", "%-8u|", "%08X", "%#x", "%+.4d", "%#o", "% 7i"};
  const int values[] = {0, 7, -42, 123456789};
  for (const char* format : formats) {
    for (int value : values) {
      // "#" writes its prefix also for 0, where the C library writes none.
      if (value == 0 && std::strchr(format, '#') != nullptr) continue;
      char full[64];
      const int length = std::snprintf(full, sizeof full, format, value);
      // Ends at length + 1, the first size that also holds the terminator. "ab%d" with 123456789
      // has length 11: size 5 gives -1 and "ab123", and size 12 gives 11 and the full text.
      for (unsigned int size = 1; size <= static_cast<unsigned int>(length) + 1; ++size) {
        const tResult r = run(size, format, value);
        const bool fits = static_cast<unsigned int>(length) < size;
        EXPECT_EQ(r.result, fits ? length : -1) << format << " " << value << " in " << size;
        // When the text is cut, size is at most length, so the expected part is the first size
        // characters and the snprintf text is never read past its end.
        EXPECT_EQ(r.text, std::string(full, fits ? static_cast<std::size_t>(length) : size))
            << format << " " << value << " in " << size;
      }
    }
  }
}

TEST(FormatEngine, HugeWidthsAndPrecisionsStayInsideTheArea) {
  struct tCase {
    tResult actual;
    char fill;  // the character the area is filled with
  };
  // The widths and precisions are INT_MAX, or digit strings too long for 32 or 64 bits. A number
  // that wrapped around while being read could turn small or negative and the field would then
  // fit, so a full area of fill characters shows that it stayed huge.
  const tCase cases[] = {
      {run(kArea, "%2147483647d", 1), ' '},   {run(kArea, "%99999999999999999999999d", 1), ' '},
      {run(kArea, "%.2147483647d", 1), '0'},  {run(kArea, "%.99999999999999999999x", 1), '0'},
      {run(kArea, "%02147483647u", 1u), '0'}, {run(kArea, "%*d", INT_MAX, 1), ' '},
      {run(kArea, "%2147483647s", "x"), ' '}, {run(kArea, "%-2147483647sEND", "x"), ' '},
      {run(kArea, "%2147483647f", 1.0), ' '}, {run(kArea, "%*e", INT_MAX, 1.0), ' '},
  };
  for (const tCase& c : cases) {
    EXPECT_EQ(c.actual.result, -1);
    // Skips the first character, which is the x itself in the left-aligned row, and stops before
    // the end of the area, where a cut floating conversion has its NUL.
    EXPECT_EQ(c.actual.text.substr(1, 1000), std::string(1000, c.fill));
  }
  // A huge precision of a floating conversion shows the exact digits as far as they fit.
  const tResult digits = run(kArea, "%.2147483647f", 0.5);
  EXPECT_EQ(digits.result, -1);
  // 0.5 is exact in binary, so only zeros follow it.
  EXPECT_EQ(digits.text.substr(0, 1000), "0.5" + std::string(997, '0'));
  const tResult third = run(kArea, "%.*e", INT_MAX, 1.0 / 3);
  EXPECT_EQ(third.result, -1);
  // The digits after the sixteenth 3 belong to the double nearest to one third, so the precision
  // was not lowered to what a double can carry.
  EXPECT_EQ(third.text.substr(0, 20), "3.333333333333333148");
  // A huge string precision only limits; it does not pad.
  EXPECT_EQ(text("%.2147483647s|%.99999999999999999999s", "abc", "de"), "abc|de");
}

// --- a format read beforehand --------------------------------------------------------------------

// The engine formats from a program read beforehand exactly as it formats by reading the format:
// the same bytes, the same result and the same facts, at every area size up to past the text and
// in the full area, with nothing written beyond the area.
class tProgramCrossCheck {
 public:
  // Compiles the format once and uses that program for each size, so formatting must leave it
  // unchanged. Stops at the first size that differs, because one report for a format is enough.
  template <typename... tArgs>
  void compare(const char* format, tArgs... args) {
    const tFormatProgram program = tFormatProgram::compile(format);
    if (!program.usable()) ADD_FAILURE() << "\"" << format << "\" is not read into a program";
    std::vector<unsigned int> sizes = {kArea};
    // The small sizes move the cut through each position of a short text, including the middle of
    // a field and the byte for the terminator.
    for (unsigned int size = 1; size <= 48; ++size) sizes.push_back(size);
    for (unsigned int size : sizes) {
      std::vector<char> read(size + kGuard, '#');
      std::vector<char> run(size + kGuard, '#');
      tFormatEngine::tTextFacts readFacts;
      tFormatEngine::tTextFacts runFacts;
      const int readResult = withArguments(read.data(), size, nullptr, format, &readFacts, args...);
      const int runResult = withArguments(run.data(), size, &program, format, &runFacts, args...);
      // Whole buffers are compared, so bytes left as '#' must match as well. The newline fact is
      // checked in one direction only: the program may announce a possible newline where reading
      // finds none, but must not miss one that reading reports.
      if (readResult != runResult || read != run || readFacts.mayHoldNul != runFacts.mayHoldNul ||
          (readFacts.mayHoldNewline && !runFacts.mayHoldNewline)) {
        ADD_FAILURE() << "\"" << format << "\" in " << size << " bytes: read " << readResult << " \""
                      << std::string(read.data(), size) << "\", program " << runResult << " \""
                      << std::string(run.data(), size) << "\"";
        return;
      }
    }
  }

 private:
  // Each call starts a va_list of its own, because formatting uses the list up and it could not
  // serve the second run. A null program selects the overload that reads the format; the other one
  // takes the format text beside the program.
  static int withArguments(char* out, unsigned int size, const tFormatProgram* program, const char* format,
                           tFormatEngine::tTextFacts* facts, ...) {
    // The last named parameter of a variadic function must not be a reference.
    va_list arguments;
    va_start(arguments, facts);
    const int result = program != nullptr ? tFormatEngine::format(out, size, *program, format, arguments, *facts)
                                          : tFormatEngine::format(out, size, format, arguments, *facts);
    va_end(arguments);
    return result;
  }
};

TEST(FormatEngine, ProgramWritesWhatReadingTheFormatWrites) {
  // The newline sits in wide text, so the facts are also compared for characters that come from a
  // wide argument.
  const wchar_t wide[] = L"wide\ntext";
  tProgramCrossCheck check;
  check.compare("");
  check.compare("plain text\n");
  check.compare("%d %u %x %5d %-8u %08X", -7, 4000000007u, 0xBEEF, 12, 49u, 0xC0FFEEu);
  check.compare("%d|%i|%u|%x|%X|%o", INT_MIN, -1, 4294967295u, 0xABCDEFu, 0xABCDEFu, 8u);
  check.compare("%+d|% d|%+ d|%-+6d|%06d|%-06d|%.3d|%8.3d|%-8.3d|%08.3d", 5, 5, 5, 5, -5, -5, 5, -5, 5, 5);
  check.compare("%#x %#X %#o %#06x %#-8o| %#.5x", 255u, 255u, 8u, 255u, 8u, 0u);
  check.compare("%hd %hu %hx %ld %lu %Lx", 70000, 70000u, 0x12345u, -3L, 3UL, 0xFFu);
  // Stars stand for width, precision or both, with negative values among them, so an argument
  // taken out of turn would shift all that follow.
  check.compare("%*d|%-*d|%*d|%.*d|%.*d|%*.*d|%0*d|%08.*d|%.*s|", 6, 1, 6, 2, -6, 3, 4, 4, -1, 5, 7, 3, 6, 5, -42, 0, 7,
                0, "abc");
  check.compare("%s|%.3s|%8s|%-8s|%*s|%.*s|%s", "text\nwith newline", "abcdef", "ab", "ab", -5, "x", 2, "xyz",
                static_cast<const char*>(nullptr));
  check.compare("%ls|%.2ls|%-7ls|", wide, wide, L"ab");
  check.compare("%f|%.2e|%-10.3g|%+E|%#G|%010.1f|%*.*f", 3.14159, 1.5e10, 0.000123, -2.5, 1.0, -9.87, 9, 2, 1.25);
  check.compare("%Lf|%.1Le", 1.5L, 2.25L);
  // c and p write nothing but still use up their arguments, and a percent sign uses none, whatever
  // its flags and width.
  check.compare("[%c][%p]%%[%5%]", 'x', static_cast<const void*>(wide));
  check.compare("100%% of %d", 3);
  // Twelve conversions still fit into a program; the next test shows that thirteen do not.
  check.compare("%d%d%d%d%d%d%d%d%d%d%d%d", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
  // The literal in front is longer than 48 characters, so each small area is cut inside it and
  // only the full area reaches the number.
  check.compare("a long literal before the conversion, longer than any small area %d and after it", 9);
  check.compare("%2147483647d", 1);
  check.compare("%.99999999999999999999x|%*d", 1u, INT_MIN, 2);
}

// Formats the program does not hold are formatted by reading them.
TEST(FormatEngine, FormatsWithoutAProgram) {
  // Four reasons for having no program: an unknown conversion, a format that ends after its
  // percent sign, a second length letter, and a thirteenth conversion.
  EXPECT_FALSE(tFormatProgram::compile("a%qb").usable());
  EXPECT_FALSE(tFormatProgram::compile("50%").usable());
  EXPECT_FALSE(tFormatProgram::compile("%lld").usable());
  EXPECT_FALSE(tFormatProgram::compile("%d%d%d%d%d%d%d%d%d%d%d%d%d").usable());
  // An unusable program may still be handed to the engine, which then reads the format passed with
  // it. That format must therefore be the one the program was compiled from.
  const tFormatProgram unusable = tFormatProgram::compile("a%qb");
  char out[64];
  tFormatEngine::tTextFacts facts;
  va_list none;
  // A variadic lambda, because a va_list can be started only inside a function that takes variable
  // arguments.
  auto viaProgram = [&](const char* format, ...) {
    va_start(none, format);
    const int n = tFormatEngine::format(out, sizeof out, unusable, format, none, facts);
    va_end(none);
    return n;
  };
  // The a and the 36 characters of the message make 37; the b behind the bad specifier is not
  // written. The assertion stops the test on another result, before out is read as a terminated
  // string.
  ASSERT_EQ(viaProgram("a%qb"), 37);
  EXPECT_STREQ(out, "a<<invalid conversion specifier 'q'>>");
}

}  // namespace

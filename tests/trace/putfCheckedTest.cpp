// putf in a C++20 program: literal formats are checked at compile time against the format
// engine's grammar (the formats that must not compile are the trace_putf_rejected_* tests); the
// formats that pass print exactly as before, formats made at run time are taken unchecked, and
// the grammar the check reads agrees with what the engine does.
#define TVL_COMPONENT_NAME "checked"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "tRecordingTraceDestination.h"
#include "tTraceTextFixture.h"
#include "trace/tFormatDirective.h"
#include "trace/tFormatEngine.h"
#include "trace/tovaluTrace.h"

using nTOVAL100::tFormatDirective;
using nTOVAL100::tFormatEngine;
using nTOVAL100::tTrace;
using tovaluTest::tRecordingTraceDestination;

static_assert(TOVALU_PUTF_FORMAT_CHECK, "this suite is built as C++20, where putf's formats are checked");

namespace {

class PutfChecked : public tovaluTest::tTraceTextFixture {};

enum tColour { kRed = 3 };
enum tSize : unsigned char { kLarge = 4 };  // promoted to int, as any enumeration but an enum class

TEST_F(PutfChecked, AcceptedLiteralFormatsPrintExactly) {
  const wchar_t* wide = L"wide";
  const char* const nullText = nullptr;
  const short minusOne = -1;
  const unsigned short big = 65535;
  const tTextCase cases[] = {
      {"flags", [](tTrace& t) { t.putf("%5d|%-5d|%05d|%+d|% d", 42, 42, 42, 42, 42); }, "   42|42   |00042|+42| 42"},
      {"prefixes", [](tTrace& t) { t.putf("%#x %#X %#o %#06x", 255, 255, 8, 255); }, "0xff 0XFF 010 0x00ff"},
      {"32-bit extremes", [](tTrace& t) { t.putf("%d %u %x", INT_MIN, 4294967295u, 4294967295u); },
       "-2147483648 4294967295 ffffffff"},
      {"short, bool, char, enumerations as integers",
       [&](tTrace& t) { t.putf("%hd %hu %d %d %d %d", minusOne, big, true, 'A', kRed, kLarge); }, "-1 65535 1 65 3 4"},
      {"l changes nothing for a 32-bit integer", [](tTrace& t) { t.putf("%ld", std::int32_t{-7}); }, "-7"},
      {"star width and precision", [](tTrace& t) { t.putf("[%*d|%-*d|%.*s]", 4, 7, 3, 7, 2, "abc"); }, "[   7|7  |ab]"},
      {"strings", [&](tTrace& t) { t.putf("%.3s|%5s|%-5s|[%3s]", "abcdef", "ab", "ab", nullText); },
       "abc|   ab|ab   |[   ]"},
      {"null as a text", [](tTrace& t) { t.putf("[%s][%ls]", nullptr, nullptr); }, "[][]"},
      {"wide text", [&](tTrace& t) { t.putf("%ls|%.2ls", wide, wide); }, "wide|wi"},
      {"floating, float promoted", [](tTrace& t) { t.putf("%.2f %e %g %.1Lf", 3.14159, 1.5f, 0.25, 2.5L); },
       "3.14 1.500000e+00 0.25 2.5"},
      {"percent and plain text", [](tTrace& t) { t.putf("100%% sure"); }, "100% sure"},
  };
  for (const tTextCase& c : cases) EXPECT_EQ(written(c.output), c.expected) << c.name;
}

// A format that is not a literal is not checked and prints as the engine prints it, also a
// conversion that a literal could not have.
TEST_F(PutfChecked, FormatsMadeAtRunTimeAreTakenUnchecked) {
  const char* pointer = "%d-%s";
  char filled[16] = {};
  std::snprintf(filled, sizeof filled, "<%s>", "%x");
  const std::string text = "a%qb";
  EXPECT_EQ(written([&](tTrace& t) { t.putf(pointer, 5, "x"); }), "5-x");
  EXPECT_EQ(written([&](tTrace& t) { t.putf(filled, 255); }), "<ff>");
  EXPECT_EQ(written([&](tTrace& t) { t.putf(text.c_str()); }), "a<<invalid conversion specifier 'q'>>");
  EXPECT_EQ(written([&](tTrace& t) { t.putfUnchecked("%c%p|%d", 'x', pointer, 9); }), "|9");
}

// The macros hand the trace on which the line was started, so their formats are checked alike
// (the rejected forms are among the compile tests); accepted ones print within the line.
TEST_F(PutfChecked, ThroughTheLineMacro) {
  trace.configure("--on --compname off --linenumber off --filename off --prefixwidth 0 --filter verbosity>=100");
  destination.writes.clear();
  TVL_TRACE_TO(trace, 100).putf("%s=%u", "count", 3u).endl();
  TVL_TRACE_TO(trace, 99).putf("%s", "dropped").endl();
  EXPECT_EQ(destination.text(), "count=3\n");
}

// The grammar the check reads is the engine's: for every character after "%" and a length letter,
// the engine prints the error text exactly where the grammar finds no conversion, and takes
// exactly as many arguments as the grammar says (the "%d" after it prints the 7).
TEST(PutfGrammar, AgreesWithTheEngine) {
  alignas(16) static const char kZeros[64] = {};
  for (const char* length : {"", "h", "l", "L"}) {
    for (int c = 0x20; c < 0x7F; ++c) {
      const std::string format = std::string("%") + length + static_cast<char>(c) + "|%d";
      tFormatDirective directive;
      const char conversion = *directive.parse(format.c_str() + 1, [] { return 0; });
      const tFormatDirective::tArgument kind = tFormatDirective::argumentOf(conversion, directive.length);
      char out[256];
      int n = 0;
      switch (kind) {
        case tFormatDirective::kNoArgument:
        case tFormatDirective::kInvalid: n = tFormatEngine::formatArguments(out, sizeof out, format.c_str(), 7); break;
        case tFormatDirective::kSigned:
        case tFormatDirective::kUnsigned:
        case tFormatDirective::kIgnored:
          n = tFormatEngine::formatArguments(out, sizeof out, format.c_str(), 0, 7);
          break;
        case tFormatDirective::kFloating:
          n = tFormatEngine::formatArguments(out, sizeof out, format.c_str(), 0.0, 7);
          break;
        case tFormatDirective::kLongFloating:
          n = tFormatEngine::formatArguments(out, sizeof out, format.c_str(), 0.0L, 7);
          break;
        case tFormatDirective::kNarrowText:
        case tFormatDirective::kWideText:
          n = tFormatEngine::formatArguments(out, sizeof out, format.c_str(), static_cast<const void*>(kZeros), 7);
          break;
      }
      ASSERT_GE(n, 0) << format;
      const std::string text(out, static_cast<std::size_t>(n));
      const bool invalid = text.find("<<invalid conversion specifier") != std::string::npos;
      EXPECT_EQ(invalid, kind == tFormatDirective::kInvalid) << format << " -> " << text;
      if (!invalid) {
        EXPECT_EQ(text.back(), '7') << format << " -> " << text;
      }
    }
  }
}

// The directive parser serves both: flags, "*" and digit fields and the length letter as the
// engine reads them, the "*" numbers taken through the caller's source in order.
TEST(PutfGrammar, DirectiveParsing) {
  struct tParsed {
    tFormatDirective directive;
    long consumed;  // characters up to the conversion character
    int stars;      // numbers taken for "*"
  };
  const auto parse = [](const char* text, std::int32_t first, std::int32_t second) {
    tParsed parsed{};
    const std::int32_t numbers[2] = {first, second};
    const char* end = parsed.directive.parse(text, [&] { return numbers[parsed.stars++]; });
    parsed.consumed = end - text;
    return parsed;
  };
  const tParsed plain = parse("-+ #012.5hd", 0, 0);
  EXPECT_TRUE(plain.directive.minus && plain.directive.plus && plain.directive.space && plain.directive.hash &&
              plain.directive.zero);
  EXPECT_EQ(plain.directive.width, 12u);
  EXPECT_EQ(plain.directive.precision, 5u);
  EXPECT_EQ(plain.directive.length, 'h');
  EXPECT_EQ(plain.consumed, 10);
  EXPECT_EQ(plain.stars, 0);

  const tParsed stars = parse("*.*Lf", -4, -1);
  EXPECT_TRUE(stars.directive.minus);  // a negative "*" width aligns left
  EXPECT_EQ(stars.directive.width, 4u);
  EXPECT_FALSE(stars.directive.hasPrecision);  // a negative "*" precision is none
  EXPECT_EQ(stars.directive.length, 'L');
  EXPECT_EQ(stars.consumed, 4);
  EXPECT_EQ(stars.stars, 2);

  const tParsed huge = parse("99999999999.d", 0, 0);
  EXPECT_EQ(huge.directive.width, tFormatDirective::kFieldLimit);
  EXPECT_TRUE(huge.directive.hasPrecision);
  EXPECT_EQ(huge.directive.precision, 0u);
}

}  // namespace

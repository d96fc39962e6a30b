// Value outputs of the trace: number text and parsing, integer/floating/boolean/pointer/version
// outputs, hex dumps and putf.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "moxuTesting.h"
#include "status/tStatus2.h"
#include "tRecordingTraceDestination.h"
#include "tTraceTextFixture.h"
#include "support/internal/tNumberText.h"
#include "trace/tTrace.h"
#include "uncheckedPutf.h"

using nTOVAL100::tNumberText;
using nTOVAL100::tTrace;
using tovaluTest::tRecordingTraceDestination;

namespace {

// Fixture of the tests that need a trace. Its base supplies the trace, the recording destination
// behind it and written(), which runs one output and returns the text it produced. The destination
// keeps adding to its list of writes, so a test that looks at single writes or at
// destination.text() clears the list first.
class TraceFormatting : public tovaluTest::tTraceTextFixture {};

// The 16 upper-case hexadecimal digits of an address, as a dump line starts.
std::string address(const void* p, std::uintptr_t offset = 0) {
  char text[32];
  // Padding with zeros to 16 digits gives an address the same width on every dump line. The offset
  // serves the later lines of a dump: with 16 bytes to a line, the second starts at address(p,
  // 16). The cast makes the argument match %llX whatever type uintptr_t is.
  std::snprintf(text, sizeof text, "%016llX",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(p) + offset));
  return text;
}

// --- number text and parser ---------------------------------------------------------------------

TEST(NumberText, FormatTable) {
  struct tCase {
    std::uint64_t value;
    unsigned long radix;
    const char* expected;
  };
  // Radix 16 is marked by "0x", radix 10 by nothing, and the other radixes here by their own
  // decimal number and "#". A digit value d from 10 on is the character 'A' + d - 10, so 35 gives
  // 'Z' and 39 gives 65 + 29 = 94, which is '^'. The longest text is the largest value in radix 2:
  // "2#" and 64 digits.
  const tCase cases[] = {
      {255, 16, "0xFF"},
      {255, 10, "255"},
      {5, 2, "2#101"},
      {8, 8, "8#10"},
      {0, 16, "0x0"},
      {0, 10, "0"},
      {0, 2, "2#0"},
      {35, 36, "36#Z"},
      {39, 40, "40#^"},  // digit values from 10 on continue after "A", beyond "Z" too
      {100, 100, "100#10"},
      {1000, 1000, "1000#10"},
      {~0ull, 16, "0xFFFFFFFFFFFFFFFF"},
      {~0ull, 10, "18446744073709551615"},
      {~0ull, 2, "2#1111111111111111111111111111111111111111111111111111111111111111"},
  };
  for (const tCase& c : cases) {
    char text[tNumberText::kTextSize];
    // The returned length leaves out the terminating NUL, so it must equal the size of the
    // expected string.
    const unsigned int length = tNumberText::format(c.value, c.radix, text);
    EXPECT_EQ(std::string(text), c.expected) << c.value << " in radix " << c.radix;
    EXPECT_EQ(length, std::string(c.expected).size());
  }
  char text[tNumberText::kTextSize];
  // The magnitude of INT64_MIN, 9223372036854775808, does not fit in a signed 64-bit integer, so
  // this case breaks if the value is negated as signed. The next one fixes the order of the parts:
  // sign, then radix mark, then digits.
  tNumberText::formatSigned(INT64_MIN, 10, text);
  EXPECT_STREQ(text, "-9223372036854775808");
  tNumberText::formatSigned(-31, 16, text);
  EXPECT_STREQ(text, "-0x1F");
}

// Digits come two at a time: every digit count, and both sides of each power of the radix, must
// read as the C library writes them.
TEST(NumberText, DecimalAndHexAgreeWithPrintfAtEveryLength) {
  std::vector<std::uint64_t> values = {0, 9, 10, 99, 100, 4294967295ull, 4294967296ull};
  // The bound keeps the multiplication from wrapping: 10^18 is the last power stored, and the step
  // to 10^19 still fits in 64 bits and ends the loop. Each power goes in with its predecessor,
  // such as 999 and 1000, where the digit count changes.
  for (std::uint64_t power = 1; power != 0 && power <= ~0ull / 10; power *= 10) {
    values.push_back(power - 1);
    values.push_back(power);
  }
  // Every fourth power of two is a power of 16, so this also covers each change of the hexadecimal
  // digit count, such as 0xF and 0x10. The loop stops at 63 because shifting a 64-bit value by 64
  // is undefined.
  for (unsigned int bits = 1; bits < 64; ++bits) {
    values.push_back((1ull << bits) - 1);
    values.push_back(1ull << bits);
  }
  for (std::uint64_t v : values) {
    char text[tNumberText::kTextSize];
    char expected[48];
    tNumberText::format(v, 10, text);
    std::snprintf(expected, sizeof expected, "%llu", static_cast<unsigned long long>(v));
    EXPECT_STREQ(text, expected);
    tNumberText::format(v, 16, text);
    std::snprintf(expected, sizeof expected, "0x%llX", static_cast<unsigned long long>(v));
    EXPECT_STREQ(text, expected);
  }
}

TEST(NumberText, ParseTable) {
  struct tCase {
    const char* text;
    std::uint32_t expected;
    std::size_t used;  // characters up to the end position
  };
  // The text is optional white space, then "0x" or a decimal radix and "#", then digits up to the
  // first character that is none. A prefix counts as used even without a digit after it, so "0x"
  // uses 2. "12#:;" is 10 * 12 + 11 = 131, and "258#11" has radix 258 - 256 = 2, so it gives 3.
  // Where no number starts, the result is 0 and the end stays at the start.
  const tCase cases[] = {
      {"  0x1A", 26, 6},
      {"0x", 0, 2},
      {"2#101", 5, 5},
      {"8#19", 1, 3},  // the 9 ends the digits
      {"8#78", 7, 3},  // so does the first digit equal to the radix
      {"2#12", 1, 3},
      {"12abc", 12, 2},
      {"", 0, 0},
      {"abc", 0, 0},
      {"-5", 0, 0},  // no sign
      {"\t\n\v\f\r 42", 42, 8},
      {"0xffFF", 0xFFFF, 6},
      {"0x1g", 1, 3},
      {"0X1A", 0, 1},     // only a lower-case "x" starts hexadecimal digits
      {"16#FF", 0, 3},    // letters are never digits after "#"
      {"12#:;", 131, 5},  // ":" and ";" are the digits 10 and 11 of radix 12
      {"258#11", 3, 6},   // the radix is taken modulo 256
      {"0#5", 0, 2},
      {"4294967296", 0, 10},  // wraps modulo 2^32
      {"4294967297", 1, 10},
      {"0x100000001", 1, 11},
      {"10#99 rest", 99, 5},
  };
  for (const tCase& c : cases) {
    const char* end = nullptr;
    // The end position must be set even when nothing was read: were it left null for "abc", the
    // subtraction below would not give 0.
    EXPECT_EQ(tNumberText::parse(c.text, &end), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(static_cast<std::size_t>(end - c.text), c.used) << '"' << c.text << '"';
  }
  // A null text reads as 0, and the end argument may be left out.
  EXPECT_EQ(tNumberText::parse(nullptr), 0u);
}

// --- value outputs ------------------------------------------------------------------------------

TEST_F(TraceFormatting, ValueTable) {
  // The array stays uninitialised because its contents are never read: a block reference is
  // written as the address it holds.
  char block[4];
  tMemBlockReferenceTemplate<char> reference(block);
  tMemBlockReferenceTemplate<char> empty;
  struct tCase {
    const char* name;
    std::function<void(tTrace&)> output;
    std::string expected;
  };
  // Negative numbers are written as a sign and the magnitude, not in two's complement, so -1 in
  // radix 2 is "-2#1". Floating values have 16 digits after the point, 17 in all, which is enough
  // to tell any two doubles apart and shows the rounding of 0.1 as 1.0000000000000001e-01. The
  // float and the long double are expected in that same form.
  const tCase cases[] = {
      {"unsigned radix 16", [](tTrace& t) { t.put(255u, 16); }, "0xFF"},
      {"unsigned default radix", [](tTrace& t) { t.put(255u); }, "255"},
      {"radix 2", [](tTrace& t) { t.put(5u, 2); }, "2#101"},
      {"negative radix 16", [](tTrace& t) { t.put(-31, 16); }, "-0x1F"},
      {"zero radix 16", [](tTrace& t) { t.put(0u, 16); }, "0x0"},
      {"unsigned short", [](tTrace& t) { t.put(static_cast<unsigned short>(65535), 16); }, "0xFFFF"},
      {"short minimum", [](tTrace& t) { t.put(static_cast<short>(-32768)); }, "-32768"},
      {"int minimum", [](tTrace& t) { t.put(INT_MIN); }, "-2147483648"},
      {"unsigned long", [](tTrace& t) { t.put(4294967295ul, 8); }, "8#37777777777"},
      {"long", [](tTrace& t) { t.put(-1l, 2); }, "-2#1"},
      {"int64 maximum", [](tTrace& t) { t.put(static_cast<unsigned __int64>(~0ull), 16); }, "0xFFFFFFFFFFFFFFFF"},
      {"int64 minimum", [](tTrace& t) { t.put(static_cast<__int64>(INT64_MIN)); }, "-9223372036854775808"},
      {"double", [](tTrace& t) { t.put(1.0); }, "1.0000000000000000e+00"},
      {"float", [](tTrace& t) { t.put(-2.5f); }, "-2.5000000000000000e+00"},
      {"long double", [](tTrace& t) { t.put(1e300L); }, "1.0000000000000001e+300"},
      {"inexact double", [](tTrace& t) { t.put(0.1); }, "1.0000000000000001e-01"},
      {"largest double", [](tTrace& t) { t.put(-1.7976931348623157e308); }, "-1.7976931348623157e+308"},
      {"subnormal double", [](tTrace& t) { t.put(5e-324); }, "4.9406564584124654e-324"},
      {"true", [](tTrace& t) { t.put(true); }, "true(1)"},
      {"false", [](tTrace& t) { t.put(false); }, "false(0)"},
      {"null pointer", [](tTrace& t) { t.put(static_cast<const void*>(nullptr)); }, "0x0"},
      {"pointer", [](tTrace& t) { t.put(reinterpret_cast<const void*>(std::uintptr_t{0x1234abcd})); }, "0x1234ABCD"},
      {"version", [](tTrace& t) { t.put(tSSVersion(26, 3, 0, tSSVersion::kFinal, 213)); }, "26.3.0f213"},
      {"empty block reference", [&](tTrace& t) { t.put(empty); }, "0x0"},
  };
  for (const tCase& c : cases) EXPECT_EQ(written(c.output), c.expected) << c.name;

  char expected[32];
  // The address differs from run to run, so the expected text is made here. Unlike the address at
  // the start of a dump line, it has "0x" and no leading zeros.
  std::snprintf(expected, sizeof expected, "0x%llX",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(block)));
  EXPECT_EQ(written([&](tTrace& t) { t.put(reference); }), expected);
  // Calls chain.
  EXPECT_EQ(written([](tTrace& t) { t.put(1u).put(" ").put(true).put(" ").put(2.0); }),
            "1 true(1) 2.0000000000000000e+00");
}

TEST_F(TraceFormatting, FloatingValuesHaveTheTextOfPercentPoint16e) {
  // These are the values a hand-written conversion gets wrong most easily: the sign of -0.0,
  // decimal rounding around 1e23, the smallest normal and smallest subnormal numbers, and
  // infinities and NaN, which have no digits at all.
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                0.5,
                                9.999999999999999e22,
                                1e23,
                                2.2250738585072014e-308,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::denorm_min()};
  // Bit patterns from a fixed generator cover every exponent range.
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  // The seed is fixed, so a failure comes back with the same value on the next run. The
  // multiplication and addition wrap modulo 2^64, which is well defined for unsigned integers.
  for (int i = 0; i < 20000; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    double v;
    // Copying the bytes turns the bit pattern into a double without breaking the aliasing rules.
    // Some patterns are NaNs of either sign, which the comparison below has to handle.
    std::memcpy(&v, &state, sizeof v);
    values.push_back(v);
  }
  for (double v : values) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.16e", v);
    // The sign of a NaN is part of the text; not every C library prints it.
    if (std::isnan(v)) std::snprintf(expected, sizeof expected, "%s", std::signbit(v) ? "-nan" : "nan");
    const std::string actual = written([v](tTrace& t) { t.put(v); });
    if (actual != expected) {
      ADD_FAILURE() << "put(" << expected << ") wrote " << actual;
      // One mismatch is enough: a general fault would otherwise report thousands of values.
      break;
    }
  }
}

TEST_F(TraceFormatting, StatusesAreWrittenAsTheirText) {
  nTOVAL100::tStatus2 success;
  nTOVAL100::tStatus2 failure;
  failure.setCode(-50352, "tovalu", "source/trace/tTraceFormattingTest", 42);
  // The list holds pointers so that the original objects are written here. The copy made in the
  // loop must then give the same text as its source.
  for (const nTOVAL100::tStatus2* s : {&success, &failure}) {
    char expected[1024];
    s->toString(expected, sizeof expected);
    EXPECT_EQ(written([&](tTrace& t) { t.put(*s); }), std::string(expected));
    nTOVAL100::tStatus2 copy = *s;
    EXPECT_EQ(written([&](tTrace& t) { t.put(copy); }), std::string(expected));
  }
  // The comparisons above would also hold if both texts were empty, so this makes sure that the
  // code really appears.
  EXPECT_NE(written([&](tTrace& t) { t.put(failure); }).find("-50352"), std::string::npos);
}

TEST_F(TraceFormatting, NothingIsWrittenWhileDisabledOrSuppressed) {
  // One chain with the various kinds of output, used for both ways of silencing a trace: a single
  // kind that skipped the check would leave text behind.
  const auto everything = [](tTrace& t) {
    const char data[4] = {1, 2, 3, 4};
    t.put(1u).put(-1).put(1.0).put(true).put(static_cast<const void*>(data)).put(tSSVersion(0x1000000u));
    t.put(data, 4, 1).putf("%d%s", 5, "x");
  };
  trace.disable();
  EXPECT_EQ(written(everything), "");
  trace.enable();
  // Verbosity 1 fails the default filter.
  EXPECT_EQ(written([&](tTrace& t) {
              // The rejected prefix silences more than itself: the outputs that follow it on the
              // line are dropped too, although the trace is enabled again.
              t.putPrefix("c", tSSVersion(), 1, "f", 1, tTrace::kTraceLine);
              everything(t);
            }),
            "");
}

// In a radix above 211 a digit can be the newline byte ("A" + 201 wraps to 0x0A): the line is then
// sent at the end of that number, as for any text holding a newline; below, digits never are.
TEST_F(TraceFormatting, NumberTextHoldingANewlineSendsTheLine) {
  struct tCase {
    std::function<void(tTrace&)> number;
    std::vector<std::string> writes;
  };
  // Digit 211 is 65 + 201 = 266, which wraps to 10, the newline. 467 gives 522 and wraps to 10 as
  // well, while 210 gives 9, a tab, and sends nothing. In radix 300 the value 211 * 300 + 5 has
  // the digits 211 and 5, and the 5 after the newline still belongs to the first write.
  const tCase cases[] = {
      {[](tTrace& t) { t.put(211u, 255); }, {"255#\n", "tail\n"}},
      {[](tTrace& t) { t.put(211u, 212); }, {"212#\n", "tail\n"}},
      {[](tTrace& t) { t.put(-211, 255); }, {"-255#\n", "tail\n"}},
      {[](tTrace& t) { t.put(static_cast<unsigned __int64>(211) * 300 + 5, 300); }, {"300#\n5", "tail\n"}},
      {[](tTrace& t) { t.put(static_cast<__int64>(467), 500); }, {"500#\n", "tail\n"}},
      {[](tTrace& t) { t.put(210u, 211); }, {"211#\ttail\n"}},
      {[](tTrace& t) { t.put(10u, 16); }, {"0xAtail\n"}},
  };
  for (const tCase& c : cases) {
    destination.writes.clear();
    c.number(trace);
    // The tail shows whether the number was sent by itself: if so, "tail" and its newline form a
    // second write, otherwise they share one with the number.
    trace.put("tail").endl();
    EXPECT_EQ(destination.writes, c.writes) << c.writes.front();
  }
}

// --- hex dump -----------------------------------------------------------------------------------

TEST_F(TraceFormatting, HexDumpTable) {
  const unsigned char abcde[] = {'A', 'B', 'C', 'D', 'E'};
  const unsigned char six[] = {0x01, 0x02, 0x03, 0x04, 'a', 'b'};
  const unsigned char three[] = {0xAA, 0xBB, 0xCC};
  // Both sides of each limit of the printable range: 0x20 to 0x7E appear as themselves in the text
  // column, and 0x1F, 0x7F and everything from 0x80 up as a dot.
  const unsigned char mixed[] = {0x1F, 0x20, 0x7E, 0x7F, 0x80, 0xFF, 'z', 0x00};
  unsigned char twenty[20];
  for (unsigned char i = 0; i < 20; ++i) twenty[i] = static_cast<unsigned char>('a' + i);
  unsigned char forty[40];
  for (unsigned char i = 0; i < 40; ++i) forty[i] = i;

  struct tCase {
    const char* name;
    const void* data;
    unsigned long length;
    unsigned long unitSize;
    std::string expected;
  };
  // Full groups of 2 and 4 bytes are shown as little-endian numbers, so 01 02 03 04 reads
  // 04030201. A short last group and groups of other sizes keep memory order. The unit is cut to
  // the length and to 16, and a line holds as many whole groups as fit in 16 bytes: with units of
  // 5 that is 15 bytes, so the next line starts at offset 15. "XX" fills missing bytes and keeps
  // the text column in place.
  const tCase cases[] = {
      {"bytes", abcde, 5, 1, address(abcde) + ": 41 42 43 44 45 XX XX XX XX XX XX XX XX XX XX XX : ABCDE\n"},
      {"32-bit groups with a short last group", six, 6, 4,
       address(six) + ": 04030201 6162XXXX XXXXXXXX XXXXXXXX : ....ab\n"},
      {"16-bit groups", three, 3, 2, address(three) + ": BBAA CCXX XXXX XXXX XXXX XXXX XXXX XXXX : ...\n"},
      {"group cut to the length", three, 3, 4, address(three) + ": AABBCC XXXXXX XXXXXX XXXXXX XXXXXX : ...\n"},
      {"one group of 16 over two lines", twenty, 20, 16,
       address(twenty) + ": 6162636465666768696A6B6C6D6E6F70 : abcdefghijklmnop\n" + address(twenty, 16) +
           ": 71727374XXXXXXXXXXXXXXXXXXXXXXXX : qrst\n"},
      {"unit above 16", twenty, 20, 64,
       address(twenty) + ": 6162636465666768696A6B6C6D6E6F70 : abcdefghijklmnop\n" + address(twenty, 16) +
           ": 71727374XXXXXXXXXXXXXXXXXXXXXXXX : qrst\n"},
      {"printable range", mixed, 8, 8, address(mixed) + ": 1F207E7F80FF7A00 XXXXXXXXXXXXXXXX : . ~...z.\n"},
      {"three lines of 8-byte groups", forty, 40, 8,
       address(forty) + ": 0001020304050607 08090A0B0C0D0E0F : ................\n" + address(forty, 16) +
           ": 1011121314151617 18191A1B1C1D1E1F : ................\n" + address(forty, 32) +
           ": 2021222324252627 XXXXXXXXXXXXXXXX :  !\"#$%&'\n"},
      {"a line does not straddle the 5-byte groups", forty, 16, 5,
       address(forty) + ": 0001020304 0506070809 0A0B0C0D0E : ...............\n" + address(forty, 15) +
           ": 0FXXXXXXXX XXXXXXXXXX XXXXXXXXXX : .\n"},
      {"null data", nullptr, 5, 1, ""},
      {"zero length", abcde, 0, 1, ""},
  };
  for (const tCase& c : cases) {
    destination.writes.clear();
    trace.put(c.data, c.length, c.unitSize);
    EXPECT_EQ(destination.text(), c.expected) << c.name;
  }

  // Each dump line reaches the destination as a write of its own, the first joining the current
  // line; the non-const form behaves the same.
  destination.writes.clear();
  trace.put("dump ").put(static_cast<void*>(twenty), 20ul, 16ul);
  // An assertion rather than an expectation, because the next check reads the first element and
  // must not run on an empty list.
  ASSERT_EQ(destination.writes.size(), 2u);
  EXPECT_EQ(destination.writes[0],
            "dump " + address(twenty) + ": 6162636465666768696A6B6C6D6E6F70 : abcdefghijklmnop\n");
}

// --- putf ---------------------------------------------------------------------------------------

TEST_F(TraceFormatting, PutfTable) {
  const wchar_t* wide = L"wide";
  int object = 0;
  // Worth noting among these: the width counts the "0x", so "%#06x" of 255 is "0x00ff"; a null
  // string acts as an empty one and is still padded; and an invalid conversion writes its message
  // and drops the rest, so the "b" after "%q" is missing.
  const tTextCase cases[] = {
      {"flags", [](tTrace& t) { t.putf("%5d|%-5d|%05d|%+d|% d", 42, 42, 42, 42, 42); }, "   42|42   |00042|+42| 42"},
      {"sign within width", [](tTrace& t) { t.putf("%+5d", 42); }, "  +42"},
      {"prefixes", [](tTrace& t) { t.putf("%#x %#X %#o", 255, 255, 8); }, "0xff 0XFF 010"},
      {"zeros after the prefix", [](tTrace& t) { t.putf("%#06x", 255); }, "0x00ff"},
      {"strings", [](tTrace& t) { t.putf("%.3s|%5s|%-5s|", "abcdef", "ab", "ab"); }, "abc|   ab|ab   |"},
      {"null string",
       [](tTrace& t) {
         tovaluTest::uncheckedPutf(t, "[%3s][%s]", static_cast<const char*>(nullptr),
                                   static_cast<const char*>(nullptr));
       },
       "[   ][]"},
      {"wide string", [=](tTrace& t) { t.putf("%ls|%.2ls", wide, wide); }, "wide|wi"},
      {"c and p write nothing", [&](tTrace& t) { t.putf("%c%p", 'x', static_cast<void*>(&object)); }, ""},
      {"invalid conversion ends the text", [](tTrace& t) { tovaluTest::uncheckedPutf(t, "a%qb", 1); },
       "a<<invalid conversion specifier 'q'>>"},
      {"percent", [](tTrace& t) { t.putf("100%%"); }, "100%"},
      {"floating", [](tTrace& t) { t.putf("%.2f %e", 3.14159, 1.5); }, "3.14 1.500000e+00"},
      {"negative minimum", [](tTrace& t) { t.putf("%d", INT_MIN); }, "-2147483648"},
      {"unsigned", [](tTrace& t) { t.putf("%u %x", 4294967295u, 4294967295u); }, "4294967295 ffffffff"},
      {"plain text", [](tTrace& t) { t.putf("no conversions"); }, "no conversions"},
      {"literal format checked in C++17 code", [](tTrace& t) { t.putf(TVL_FORMAT("%d|%5s|%%"), 7, "ab"); },
       "7|   ab|%"},
      {"null format", [](tTrace& t) { tovaluTest::uncheckedPutf(t, nullptr); }, ""},
  };
  for (const tTextCase& c : cases) EXPECT_EQ(written(c.output), c.expected) << c.name;
}

// putf reads a format once and keeps what it read by the format's address: a buffer that holds
// another format at the same address (a format made at run time) is read anew each time.
TEST_F(TraceFormatting, PutfFormatChangedAtTheSameAddress) {
  char format[32];
  // All formats share one buffer and so one address. If the reading of "<%d>" were reused for
  // "[%5d]", the result would be "<7>" instead of "[    7]". "<%d>" comes twice to check the
  // return to a format seen before.
  const char* const texts[][2] = {{"<%d>", "<7>"}, {"[%5d]", "[    7]"}, {"%x!", "7!"}, {"<%d>", "<7>"}, {"%s", ""}};
  // The second round makes the first format follow "%s", a change that one pass does not contain.
  for (int round = 0; round < 2; ++round) {
    for (const auto& text : texts) {
      std::snprintf(format, sizeof format, "%s", text[0]);
      // "%s" needs a string argument: given the 7 of the other formats, it would take the number
      // for a pointer.
      if (std::strcmp(text[0], "%s") == 0) {
        EXPECT_EQ(written([&](tTrace& t) { tovaluTest::uncheckedPutf(t, format, ""); }), text[1]) << text[0];
        continue;
      }
      EXPECT_EQ(written([&](tTrace& t) { tovaluTest::uncheckedPutf(t, format, 7); }), text[1]) << text[0];
      // The buffer has not changed since the call above, so this covers a repeated format at the
      // same address, through the other entry point.
      EXPECT_EQ(written([&](tTrace& t) { t.putfUnchecked(format, 7); }), text[1]) << text[0];
    }
  }
}

// A putf text is searched for a newline and a NUL only where it may hold one; where it does, the
// append rules apply as to any text.
TEST_F(TraceFormatting, PutfTextsWithNewlinesAndNuls) {
  // A wide character is written as its low byte, so 0x100 becomes a NUL in the middle of the text.
  const wchar_t wideWithNul[] = {L'a', static_cast<wchar_t>(0x100), L'b', 0};
  const wchar_t wideNewline[] = {L'w', L'\n', 0};
  struct tCase {
    const char* name;
    std::function<void(tTrace&)> output;
    std::vector<std::string> writes;  // of output followed by put("z")
  };
  // An empty list means that the text is still waiting in the current line. A newline anywhere
  // sends the whole putf text as one write, so "1\n2" goes out with the 2 that follows the
  // newline.
  const tCase cases[] = {
      {"numbers only", [](tTrace& t) { t.putf("%d %x", 1, 255); }, {}},
      {"newline in the format", [](tTrace& t) { t.putf("%d\n%d", 1, 2); }, {"1\n2"}},
      {"newline in a string", [](tTrace& t) { t.putf("<%s>", "a\nb"); }, {"<a\nb>"}},
      {"newline in a wide string", [&](tTrace& t) { t.putf("<%ls>", wideNewline); }, {"<w\n>"}},
      {"newline as the invalid conversion",
       [](tTrace& t) {
         // Through a pointer, so that no format check of the compiler rejects the conversion.
         tTrace& (tTrace::*const putf)(const char*, ...) = &tTrace::putf;
         (t.*putf)("a%\nb");
       },
       {"a<<invalid conversion specifier '\n'>>"}},
      {"wide character with low byte 0 ends the text", [&](tTrace& t) { t.putf("<%ls>", wideWithNul); }, {}},
  };
  for (const tCase& c : cases) {
    destination.writes.clear();
    c.output(trace);
    // The "z" has no newline, so it must stay in the current line and appear in no write. The
    // endl() after the check empties that line, or it would run into the next case.
    trace.put("z");
    EXPECT_EQ(destination.writes, c.writes) << c.name;
    trace.endl();
  }
  destination.writes.clear();
  // The table shows only that nothing was sent, so this looks at the text itself: the "b" and the
  // ">" after the NUL are lost, but the line still ends normally.
  trace.putf("<%ls>", wideWithNul);
  trace.endl();
  EXPECT_EQ(destination.text(), "<a\n");
}

TEST_F(TraceFormatting, PutfCutsTextsBeyond1023Characters) {
  const std::string warning = "!!!Formatted string exceeds kMaxTraceLine characters!!!!";
  struct tCase {
    std::size_t length;
    bool cut;
  };
  // 1023 characters are the most that fit, so 1024 is the first length to be cut. The warning goes
  // in front of the kept characters and does not count towards the limit.
  const tCase cases[] = {{1022, false}, {1023, false}, {1024, true}, {1500, true}};
  for (const tCase& c : cases) {
    const std::string text(c.length, 'p');
    const std::string expected = c.cut ? warning + text.substr(0, 1023) : text;
    EXPECT_EQ(written([&](tTrace& t) { t.putf("%s", text.c_str()); }), expected) << c.length;
    // Also when the length comes from literal text and padding.
    EXPECT_EQ(written([&](tTrace& t) { tovaluTest::uncheckedPutf(t, text.c_str()); }), expected) << c.length;
    // The width comes from the argument and the string is empty, so the whole length is padding.
    EXPECT_EQ(written([&](tTrace& t) { t.putf("%*s", static_cast<int>(c.length), ""); }),
              c.cut ? warning + std::string(1023, ' ') : std::string(c.length, ' '))
        << c.length;
  }
  // A huge width is cut the same way, without writing beyond the buffer.
  EXPECT_EQ(written([](tTrace& t) { t.putf("%2147483647d", 7); }), warning + std::string(1023, ' '));
  // The largest int as a width or precision would overflow any int sum it enters. Padding and
  // leading zeros come before the digit, so the 7 lies beyond the cut and the kept text is all
  // fill: spaces for the width, zeros for the precision.
  EXPECT_EQ(written([](tTrace& t) { t.putf("%.2147483647d", 7); }), warning + std::string(1023, '0'));
}

}  // namespace

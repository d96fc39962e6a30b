// Random sequences of configuration, lines of every value kind, formatted text, blocks and saved
// configurations, run once with the kept prefixes and once with every prefix written field by
// field: the destination must receive the same pieces, byte for byte.
//
// TOVALU_DIFFERENTIAL_SEEDS sets how many seeds run (default 300); TOVALU_DIFFERENTIAL_FIRST the
// first seed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/tSSVersion.h"
#include "trace/tBlockTracer.h"
#include "trace/tPrefixHead.h"
#include "trace/tTrace.h"
#include "tEnvironment.h"
#include "tRecordingTraceDestination.h"

using nTOVAL100::tBlockTracer;
using nTOVAL100::tPrefixHead;
using nTOVAL100::tTrace;

namespace {

// Each reading moves the clock on by 37, so readings are 37, 74, 111 and so on, whatever the real
// time. run() sets it back to 0, so both runs of a seed start from the same count.
unsigned __int64 gTicks = 0;
unsigned __int64 ticks() { return gTicks += 37; }

// An unset or empty variable gives the fallback; a text that does not start with a number reads as
// 0.
unsigned long environmentNumber(const char* name, unsigned long fallback) {
  const char* const text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoul(text, nullptr, 10) : fallback;
}

// Mixes printable characters with a newline, a zero and bytes outside plain text. The dump in
// run() asks for at most 1 + 39 = 40 bytes, the whole array, so shortening one means lowering the
// other.
const unsigned char kDumped[40] = {'a', 'b', '\n', 0,   1,   2,   0x7F, 0xFF, 'z', 'y', 'x', 'w', 'v', 'u', 't',
                                   's', 'r', 'q',  'p', 'o', 'n', 'm',  'l',  'k', 'j', 'i', 'h', 'g', 'f', 'e'};

// A line at one of several call sites; the texts are literals, as the trace macros pass them,
// except for the last two sites (texts made at run time).
tTrace& prefixAt(tTrace& trace, unsigned int site, unsigned int verbosity, tTrace::tTraceType type,
                 const std::string& madeComponent, const std::string& madeFile) {
  const tSSVersion version(2, 1, 0, tSSVersion::kFinal, 17);
  switch (site) {
    // Sites 0, 1 and 2 differ only in line number or version, so a kept prefix wrongly reused for
    // a neighbouring site shows up as different bytes.
    case 0: return trace.putPrefix("net", version, 88, "src/net/link.cpp", verbosity, type);
    case 1: return trace.putPrefix("net", version, 89, "src/net/link.cpp", verbosity, type);
    case 2: return trace.putPrefix("net", tSSVersion(), 88, "src/net/link.cpp", verbosity, type);
    case 3: return trace.putPrefix("storage", version, 7, "C:\\work\\disk.cpp", verbosity, type);
    case 4: return trace.putPrefix("", tSSVersion(), 0, "", verbosity, type);
    case 5:
      return trace.putPrefix("a-component-name-long-enough-to-pass-every-prefix-width", version, 123456,
                             "some/deep/folder/with/a/file-name-of-some-length.cpp", verbosity, type);
    case 6: return trace.putPrefix("two\nlines", version, 5, "nl.cpp", verbosity, type);
    case 7: return trace.putPrefix("x", version, 4294967295u, "/root.cpp", verbosity, type);
    case 8: return trace.putPrefix("y", version, 1, "folder/", verbosity, type);
    // These texts belong to strings local to run(), so another seed can have a different text at
    // the same address. A prefix recognised by address alone would then come out stale.
    case 9: return trace.putPrefix(madeComponent.c_str(), version, 9, madeFile.c_str(), verbosity, type);
    default:
      return trace.putPrefix(static_cast<const char*>(nullptr), version, 10, static_cast<const char*>(nullptr),
                             verbosity, type);
  }
}

// Runs the sequence of seed on a fresh trace and returns the pieces it sent.
std::vector<std::string> run(unsigned long seed, bool kept) {
  // The switch is static, not part of one trace, so it is set before the trace exists and put back
  // to true at the end for whatever runs next in the process.
  tPrefixHead::setEnabled(kept);
  gTicks = 0;
  // Declared outside the inner block so that it outlives the trace, and its pieces are read only
  // after the trace has shut down and is gone.
  tovaluTest::tRecordingTraceDestination destination;
  {
    tTrace trace;
    trace.setCounterSource(&ticks);
    trace.configure("--on --compname on --compver off --linenumber on --filename on --filepath off --threadid off "
                    "--timestamp off --timedelta off --verbosity off --indent on --truncation on --prefixwidth 50 "
                    "--filter \"verbosity>=100\" --mutex off");
    trace.setDestination(destination);
    std::mt19937 random(static_cast<std::uint32_t>(seed));
    // Gives 0 to n - 1; n must not be 0. No draw depends on what the trace returns, so both runs
    // of a seed make identical choices. An added or removed draw shifts all later ones and gives
    // the seed another sequence.
    const auto pick = [&](unsigned int n) { return static_cast<unsigned int>(random() % n); };
    static const char* const kSwitches[] = {"--compname",  "--compver",  "--linenumber", "--filename",
                                            "--filepath",  "--threadid", "--timestamp",  "--timedelta",
                                            "--verbosity", "--indent",   "--truncation"};
    static const unsigned int kWidths[] = {0,  1,  2,  5,  10, 20, 30, 40, 49,  50,
                                           51, 60, 62, 63, 64, 65, 66, 80, 120, 300};
    // The pick calls that index these three arrays use their sizes as plain numbers: 11, 20 and 6.
    // Change both together.
    static const unsigned int kVerbosities[] = {0, 50, 99, 100, 150, 0xFFFFFFFFu};
    const std::string madeComponent = "made" + std::to_string(seed % 7);
    const std::string madeFile = "dir/made" + std::to_string(seed % 5) + ".cpp";
    std::vector<tBlockTracer*> blocks;
    // Counts the pushes not yet popped, so that a pop always has a matching push.
    unsigned int saved = 0;
    const unsigned int steps = 20 + pick(40);
    for (unsigned int step = 0; step < steps; ++step) {
      // Values 7 to 19 write a line. So do 4 with nothing saved, 5 with six blocks open and 6 with
      // none open, because their conditions fail and they fall through to the last branch.
      const unsigned int what = pick(20);
      if (what < 3) {
        std::string text;
        for (unsigned int n = 1 + pick(3); n-- > 0;) {
          text += std::string(" ") + kSwitches[pick(11)] + (pick(2) != 0 ? " on" : " off");
        }
        if (pick(2) != 0) text += " --prefixwidth " + std::to_string(kWidths[pick(20)]);
        if (pick(6) == 0) text += " --filter \"verbosity>=" + std::to_string(kVerbosities[pick(6)]) + "\"";
        trace.configure(text.c_str());
      } else if (what == 3) {
        trace.pushConfiguration();
        ++saved;
      } else if (what == 4 && saved > 0) {
        trace.popConfiguration();
        --saved;
      } else if (what == 5 && blocks.size() < 6) {
        // The block lives on after this branch; static storage keeps the three texts valid for as
        // long as it might read them.
        static char component[] = "blk";
        static char file[] = "src/block.cpp";
        static char name[] = "work";
        blocks.push_back(new tBlockTracer(component, tSSVersion(), 30 + pick(3), file, kVerbosities[pick(6)], name,
                                          nullptr, static_cast<long*>(nullptr), trace));
      } else if (what == 6 && !blocks.empty()) {
        // The newest block ends first, as nested scopes would.
        delete blocks.back();
        blocks.pop_back();
      } else {
        const unsigned int site = pick(11);
        // About one line in five is marked as a block entry or exit without a real block behind
        // it, so the two kinds also arrive unbalanced.
        const tTrace::tTraceType type =
            pick(5) == 0 ? (pick(2) != 0 ? tTrace::kTraceBlockEntry : tTrace::kTraceBlockExit) : tTrace::kTraceLine;
        tTrace& line = prefixAt(trace, site, kVerbosities[pick(6)], type, madeComponent, madeFile);
        for (unsigned int n = pick(5); n-- > 0;) {
          switch (pick(14)) {
            case 0: line.put(static_cast<int>(random() % 2000000000) - 1000000000); break;
            case 1: line.put(static_cast<unsigned int>(random()), 16); break;
            // The largest magnitude is 899999999 * 10000000000 + 7, just under 9.0e18, which still
            // fits in 64 signed bits. The second argument runs from 2 to 36.
            case 2: line.put(static_cast<__int64>(random() % 900000000) * -10000000000LL - 7, 2 + pick(35)); break;
            case 3: line.put(static_cast<double>(random()) / 7.0); break;
            case 4: line.put(pick(2) != 0); break;
            case 5: line.put(static_cast<char>('A' + pick(26))); break;
            case 6: line.put("text "); break;
            case 7: line.put("two\nparts"); break;
            case 8: line.put(std::string(pick(400), 'q')); break;
            case 9: line.put(std::wstring(L"wide")); break;
            case 10: line.put(tSSVersion(1, 2, 3, tSSVersion::kBeta, pick(100))); break;
            case 11:
              line.putf("%d|%5s|%x", static_cast<int>(random() % 2000000000) - 1000000000, "ab", pick(4096));
              break;
            case 12: line.put(kDumped, 1 + pick(40), 1 + pick(4)); break;
            default: line.putPrefixPrototype(); break;
          }
        }
        line.endl();
      }
    }
    // Open blocks were built on this trace, so they must end before it shuts down; the saved
    // configurations are popped after them.
    while (!blocks.empty()) {
      delete blocks.back();
      blocks.pop_back();
    }
    while (saved-- > 0) trace.popConfiguration();
    trace.shutDown();
  }
  tPrefixHead::setEnabled(true);
  return destination.writes;
}

// Compares lists of pieces, not joined text: "ab" then "c" fails against "a" then "bc". To repeat
// a single failing seed, give it as the first seed and set the number of seeds to 1.
TEST(PrefixDifferential, KeptPrefixesSendTheSameBytesAsPlainOnes) {
  // A popped configuration calibrates again; without a twin to measure the overheads, the time
  // deltas of both runs are the same.
  const tovaluTest::tScopedEnvironment modulePath("MOXU_MODULE_PATH", (::testing::TempDir() + "no-twin-here").c_str());
  const unsigned long first = environmentNumber("TOVALU_DIFFERENTIAL_FIRST", 1);
  const unsigned long seeds = environmentNumber("TOVALU_DIFFERENTIAL_SEEDS", 300);
  unsigned long failed = 0;
  // Stops after three differing seeds, which keeps the report readable when one cause breaks many
  // of them.
  for (unsigned long seed = first; seed < first + seeds && failed < 3; ++seed) {
    const std::vector<std::string> kept = run(seed, true);
    const std::vector<std::string> plain = run(seed, false);
    if (kept == plain) continue;
    ++failed;
    // Finds the first piece that differs. If one run merely sent fewer pieces, i ends at the
    // shorter length and that side is reported as "(none)".
    std::size_t i = 0;
    while (i < kept.size() && i < plain.size() && kept[i] == plain[i]) ++i;
    ADD_FAILURE() << "seed " << seed << ": piece " << i
                  << " differs:\n  kept:  " << (i < kept.size() ? kept[i] : "(none)")
                  << "\n  plain: " << (i < plain.size() ? plain[i] : "(none)");
  }
}

}  // namespace

// Splitting option text into tokens, and configure(text) handing them to the derived class.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/tConfigurable.h"
#include "support/internal/tOptionTokens.h"
#include "moxuTesting.h"

namespace {

// Records what configure(argc, argv) receives.
class tRecordingConfigurable : public nTOVAL100::tConfigurable {
 public:
  using tConfigurable::configure;
  // Copies the tokens into strings, so the checks can run after configure(text) has released its
  // storage. With a null argv the count is still kept while tokens stays empty.
  void configure(int argc, char** const argv) override {
    ++calls;
    count = argc;
    nullVector = argv == nullptr;
    tokens.clear();
    for (int i = 0; argv != nullptr && i < argc; ++i) tokens.emplace_back(argv[i]);
  }
  void configure() override {}
  void inquire(char*, unsigned int, unsigned int*) override {}
  void pushConfiguration() override {}
  void popConfiguration() override {}

  int calls = 0;
  // Starts at -1 so that a call with no tokens, which sets 0, differs from no call.
  int count = -1;
  bool nullVector = false;
  std::vector<std::string> tokens;
};

struct tTokenCase {
  const char* text;
  std::vector<std::string> tokens;
};

// The table fixes the quoting rules. A quote groups words only at the start of a token, so a"b c"
// splits at the space and keeps both quotes. A closing quote ends its token even with no space
// after it, so "x"y gives two. Empty quotes, or a lone quote at the end, still give one empty
// token, unlike empty text.
TEST(OptionTokens, SplitTable) {
  const tTokenCase cases[] = {
      {"--break on", {"--break", "on"}},
      {"  --category   \"status Warning\"  ", {"--category", "status Warning"}},
      {"a\"b c\"", {"a\"b", "c\""}},
      {"\"x\"y", {"x", "y"}},
      {"\"\"", {""}},
      {"", {}},
      {" \t\n\v\f\r ", {}},
      {"tab\tseparated\nlines", {"tab", "separated", "lines"}},
      {"--filter \"compname==net && verbosity>=5\" --on", {"--filter", "compname==net && verbosity>=5", "--on"}},
      {"one \"unterminated quote runs to the end", {"one", "unterminated quote runs to the end"}},
      {"\"", {""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    tRecordingConfigurable target;
    target.configure(c.text);
    EXPECT_EQ(target.calls, 1);
    EXPECT_EQ(target.count, static_cast<int>(c.tokens.size()));
    EXPECT_EQ(target.tokens, c.tokens);
    // Counting alone must agree with the split, since the count is also what gets reported when
    // the split has no memory.
    EXPECT_EQ(nTOVAL100::tOptionTokens::countTokens(c.text), static_cast<int>(c.tokens.size()));
  }
}

// Null text still reaches the derived class, as one call with a count of zero.
TEST(OptionTokens, NullTextIsEmpty) {
  tRecordingConfigurable target;
  target.configure(static_cast<const char*>(nullptr));
  EXPECT_EQ(target.calls, 1);
  EXPECT_EQ(target.count, 0);
}

TEST(OptionTokens, ManyTokens) {
  std::string text;
  // The space after the last token must not add an empty one: the count is exactly 5000.
  for (int i = 0; i < 5000; ++i) text += "--t" + std::to_string(i) + " ";
  tRecordingConfigurable target;
  target.configure(text.c_str());
  ASSERT_EQ(target.count, 5000);
  EXPECT_EQ(target.tokens.back(), "--t4999");
}

TEST(OptionTokens, FailedAllocationPassesTheCountAndANullVector) {
  // The first allocation is the vector, the second the copy of the text.
  for (unsigned long nth : {1ul, 2ul}) {
    SCOPED_TRACE(nth);
    const long live = moxuTesting::liveBlockCount();
    tRecordingConfigurable target;
    moxuTesting::failNthAllocation(nth);
    target.configure("--break on --category x");
    moxuTesting::resetAllocationFaults();
    EXPECT_EQ(target.calls, 1);
    EXPECT_EQ(target.count, 4);
    EXPECT_TRUE(target.nullVector);
    // When the second allocation fails, the vector already exists, so an unchanged block count
    // shows that it was released on the way out.
    EXPECT_EQ(moxuTesting::liveBlockCount(), live);
  }
}

TEST(OptionTokens, NothingLeaksAfterASplit) {
  const long live = moxuTesting::liveBlockCount();
  {
    nTOVAL100::tOptionTokens tokens("--a b \"c d\"");
    // Asserted before indexing, because the vector is null when an allocation fails.
    ASSERT_NE(tokens.vector(), nullptr);
    EXPECT_STREQ(tokens.vector()[2], "c d");
  }
  EXPECT_EQ(moxuTesting::liveBlockCount(), live);
}

}  // namespace

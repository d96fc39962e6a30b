// The stream form is the same on every system: a stream written by the Linux build (kept as a
// file) reads back unchanged here and is written again byte for byte, and so is one written here.
#include <gtest/gtest.h>

#include <string>

#include "statusExchange.h"

namespace {

using statusExchange::tBytes;

TEST(StatusExchange, StreamOfTheLinuxBuildReadsBackAndIsWrittenTheSame) {
  tBytes stored;
  ASSERT_TRUE(statusExchange::readFile(STATUS_EXCHANGE_STREAM, stored)) << STATUS_EXCHANGE_STREAM;
  tBytes again;
  std::string problem;
  ASSERT_TRUE(statusExchange::rewrite(stored, again, problem)) << problem;
  EXPECT_EQ(again, stored);
}

TEST(StatusExchange, StreamWrittenHereReadsBackAndIsWrittenTheSame) {
  const tBytes written = statusExchange::write();
  ASSERT_FALSE(written.empty());
  tBytes again;
  std::string problem;
  ASSERT_TRUE(statusExchange::rewrite(written, again, problem)) << problem;
  EXPECT_EQ(again, written);
  // Only the call stack differs from the stored stream: the layout is the same.
  tBytes stored;
  ASSERT_TRUE(statusExchange::readFile(STATUS_EXCHANGE_STREAM, stored));
  EXPECT_EQ(written.size(), stored.size());
}

}  // namespace

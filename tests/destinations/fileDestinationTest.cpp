// The file destination: path and mode tokens, CR LF line ends, overwrite and append, failures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#if !defined(_WIN32)
#  include <fcntl.h>
#  include <unistd.h>
#endif

#include "moxuTesting.h"
#include "tTempFolder.h"
#include "trace/tFileTraceDestination.h"
#include "trace/tTrace.h"
#include "tRecordingTraceDestination.h"
#include "textFile.h"

using nTOVAL100::tFileTraceDestination;

namespace {

using tovaluTest::readFile;
// Binary mode keeps the given line ends as they are on Windows as well, so "\r\n" does not turn
// into "\r\r\n".
void writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

// The tests share one singleton destination, so whatever a test configures or leaves open would
// leak into the next one. TearDown therefore returns it to closed, with the default path.
class FileDestination : public ::testing::Test {
 protected:
  void SetUp() override {
    tempFolder.reset(new tovaluTest::tTempFolder("tovalu-file"));
    ASSERT_FALSE(tempFolder->path().empty());
    dir = tempFolder->path();
    file = tFileTraceDestination::getInstance();
    ASSERT_NE(file, nullptr);
  }
  void TearDown() override {
    // Closing comes before the folder is removed, since Windows does not normally delete a file
    // that is still open.
    file->close();
    // A configuration without a mode word also falls back to append, so this one token resets the
    // path and the mode together.
    configure({tFileTraceDestination::kDefaultPath});
    tempFolder.reset();
  }
  // The tokens are taken by value because configure wants writable char pointers. They point into
  // these copies and die with this call, so the destination must not hold on to them.
  void configure(std::vector<std::string> tokens) {
    std::vector<char*> argv;
    for (std::string& t : tokens) argv.push_back(&t[0]);
    file->configure(static_cast<int>(argv.size()), argv.data());
  }
  // Builds a name inside the temporary folder; nothing is created on disk until a test opens or
  // writes it.
  std::string path(const std::string& name) {
    created.push_back(dir + "/" + name);
    return created.back();
  }

  std::unique_ptr<tovaluTest::tTempFolder> tempFolder;
  std::string dir;
  std::vector<std::string> created;
  tFileTraceDestination* file = nullptr;
};

TEST_F(FileDestination, SingletonStartsWithTheDefaultPath) {
  EXPECT_EQ(tFileTraceDestination::getInstance(), file);
  EXPECT_STREQ(file->getConfiguredPath(), "C:/DebugTrace.out");
  EXPECT_STREQ(file->getDescription(), "File = C:/DebugTrace.out");
}

TEST_F(FileDestination, TokensSelectPathAndMode) {
  const std::string a = path("a.log");
  const std::string b = path("b.log");
  // The tokens of a configuration text pass through as paths and are replaced by the real one.
  configure({"--destination", "file", a, "overwrite"});
  EXPECT_EQ(file->getConfiguredPath(), a);
  EXPECT_TRUE(file->overwritesAtOpen());
  EXPECT_EQ(file->getDescription(), "File = " + a);
  configure({b});
  EXPECT_EQ(file->getConfiguredPath(), b);
  EXPECT_FALSE(file->overwritesAtOpen());
  // Of two mode words the last one wins, and mode words alone leave the path at b.
  configure({"overwrite", "append"});
  EXPECT_FALSE(file->overwritesAtOpen());
  // A count of 2 with a null array must be ignored, not read.
  file->configure(2, nullptr);
  EXPECT_EQ(file->getConfiguredPath(), b);
}

TEST_F(FileDestination, LineFeedsBecomeCrLfAndEveryWriteIsFlushed) {
  const std::string p = path("crlf.log");
  configure({p});
  ASSERT_EQ(file->open(), 1u);
  file->put("a\n");
  EXPECT_EQ(readFile(p), "a\r\n");  // flushed, still open
  // The length cuts the text after the line feed: two characters go in, three bytes "x\r\n" come
  // out, and y is never written.
  file->put("x\ny", 2);
  file->put("", 0u);
  file->put(nullptr);
  file->put(nullptr, 5u);  // no text, whatever its length: nothing written
  file->close();
  EXPECT_EQ(readFile(p), "a\r\nx\r\n");
  file->put("dropped while closed\n");
  EXPECT_EQ(readFile(p), "a\r\nx\r\n");
}

// A text longer than a line buffer (a direct caller's) goes out in several writes: each line feed
// still becomes CR LF, wherever the writes split the text, and nothing is lost or doubled.
TEST_F(FileDestination, LongTextsKeepEveryLineEndWhereverTheyAreSplit) {
  const std::string p = path("long.log");
  configure({p, "overwrite"});
  ASSERT_EQ(file->open(), 1u);
  std::string expected;
  // Line feeds right at, before and after the points where a copy of twice a line buffer fills.
  for (std::size_t at : {0u, 1u, 254u, 255u, 256u, 509u, 510u, 511u, 512u, 1020u, 1021u, 1022u, 1023u}) {
    std::string text(1100, 'z');
    text[at] = '\n';
    text[at + 3] = '\n';
    text[at + 4] = '\n';
    file->put(text.c_str());
    std::string converted;
    for (char c : text) converted += c == '\n' ? std::string("\r\n") : std::string(1, c);
    expected += converted;
  }
  std::string feeds(700, '\n');
  file->put(feeds.c_str());
  for (std::size_t i = 0; i < feeds.size(); ++i) expected += "\r\n";
  file->close();
  EXPECT_TRUE(readFile(p) == expected);
}

TEST_F(FileDestination, OverwriteEmptiesAtEachOpenAppendKeeps) {
  const std::string p = path("modes.log");
  writeFile(p, "old\r\n");
  configure({p, "append"});
  ASSERT_EQ(file->open(), 1u);
  file->put("one\n");
  file->close();
  EXPECT_EQ(readFile(p), "old\r\none\r\n");

  configure({p, "overwrite"});
  ASSERT_EQ(file->open(), 1u);
  file->put("two\n");
  file->close();
  EXPECT_EQ(readFile(p), "two\r\n");
  ASSERT_EQ(file->open(), 1u);  // the mode stays configured: emptied again
  file->put("three\n");
  file->close();
  EXPECT_EQ(readFile(p), "three\r\n");
}

TEST_F(FileDestination, InquireGivesTheCurrentPath) {
  const std::filesystem::path previous = std::filesystem::current_path();
  // A relative name in the temporary folder gives a text of known length, whatever the folder is
  // called. The current folder belongs to the whole process, so it is restored at the end, before
  // TearDown removes the folder.
  std::filesystem::current_path(dir);
  path("abcd.log");
  configure({"abcd.log"});
  ASSERT_EQ(file->open(), 1u);
  unsigned int needed = 0;
  char buffer[64];
  // " --destination file " takes 20 characters and "abcd.log" 8, so the returned end is at 28 and
  // the needed size, with the terminator, is 29.
  EXPECT_EQ(file->inquire(buffer, sizeof buffer, &needed), buffer + 28);
  EXPECT_STREQ(buffer, " --destination file abcd.log");
  EXPECT_EQ(needed, 29u);
  // The mode is not part of the text; a path configured after the open is not either.
  configure({"other.log", "overwrite"});
  file->inquire(buffer, sizeof buffer, nullptr);
  EXPECT_STREQ(buffer, " --destination file abcd.log");
  // With no buffer the call still reports the size, so a caller can ask first and allocate
  // afterwards.
  EXPECT_EQ(file->inquire(nullptr, 0, &needed), nullptr);
  EXPECT_EQ(needed, 29u);
  // A short buffer gets a cut but terminated text: 9 characters and the zero fill the 10 bytes.
  file->inquire(buffer, 10, nullptr);
  EXPECT_STREQ(buffer, " --destin");
  file->close();
  std::filesystem::current_path(previous);
}

TEST_F(FileDestination, PathWithBlanksIsQuotedInItsText) {
  const std::string p = path("with blank.log");
  configure({p});
  ASSERT_EQ(file->open(), 1u);
  // Large enough for the longest path: 20 characters before it, 255 of path, two quotes and the
  // terminator make 278.
  char buffer[300];
  file->inquire(buffer, sizeof buffer, nullptr);
  EXPECT_EQ(std::string(buffer), " --destination file \"" + p + "\"");
}

TEST_F(FileDestination, FailedOpenKeepsTheFailingPathAndResetsTheConfiguredOne) {
  // The folder is never created, so the open cannot succeed in either mode.
  const std::string p = dir + "/missing-folder/x.log";
  configure({p});
  EXPECT_EQ(file->open(), 0u);
  EXPECT_FALSE(file->isOpen());
  EXPECT_EQ(file->getCurrentPath(), p);
  // The failed path is not tried again by a later open; a caller who wants it must configure it
  // anew.
  EXPECT_STREQ(file->getConfiguredPath(), "C:/DebugTrace.out");
  EXPECT_STREQ(file->getDescription(), "File = C:/DebugTrace.out");
}

TEST_F(FileDestination, PathsTooLongForThePathFieldAreRefused) {
  // A path of exactly 255 characters fits; one more character would be cut to that same path,
  // so the longer path must fail without touching the file the cut path names.
  const std::string folder = path(std::string(100, 'd'));
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  // The 1 taken off is for the slash. The subtraction is unsigned, so the folder path must stay
  // shorter than 255 characters.
  const std::string fits = folder + "/" + std::string(255 - folder.size() - 1, 'f');
  ASSERT_EQ(fits.size(), 255u);
  created.insert(created.begin(), fits);

  configure({fits, "overwrite"});
  ASSERT_EQ(file->open(), 1u);
  file->put("kept\n");
  file->close();

  // Overwrite mode makes a wrong open visible: if the 256 characters were cut to 255, the open
  // would empty the file that holds "kept".
  configure({fits + "g", "overwrite"});
  EXPECT_EQ(file->open(), 0u);
  EXPECT_FALSE(file->isOpen());
  EXPECT_EQ(readFile(fits), "kept\r\n");
  EXPECT_STREQ(file->getConfiguredPath(), "C:/DebugTrace.out");

  configure({std::string(5000, 'p')});
  EXPECT_EQ(std::string(file->getConfiguredPath()).size(), 255u);
  EXPECT_EQ(file->open(), 0u);
}

#if defined(_WIN32)
// (Symbolic links and FIFOs are POSIX matters; a folder is the Windows case.)
TEST_F(FileDestination, OverwriteChangesNothingButARegularFile) {
  const std::string directory = dir + "/directory";
  ASSERT_TRUE(std::filesystem::create_directory(directory));
  // The inner file is the witness that the folder was not replaced or emptied.
  writeFile(directory + "/inside", "kept");
  configure({directory, "overwrite"});
  EXPECT_EQ(file->open(), 0u);
  EXPECT_FALSE(file->isOpen());
  EXPECT_TRUE(std::filesystem::is_directory(directory));
  EXPECT_EQ(readFile(directory + "/inside"), "kept");
}
#else
TEST_F(FileDestination, OverwriteChangesNothingButARegularFile) {
  const std::string target = path("target");
  writeFile(target, "kept");
  const std::string directory = dir + "/directory";
  ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
  const std::string link = path("link");
  // This link leads to a regular file, yet it must be refused too: following it would empty the
  // target.
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  const std::string dangling = path("dangling");
  const std::string nowhere = dir + "/nowhere";
  // Following this link with a creating open would bring the file "nowhere" into being, which the
  // check after the loop rules out.
  ASSERT_EQ(symlink(nowhere.c_str(), dangling.c_str()), 0);
  const std::string fifo = path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  const struct {
    const std::string& at;
    mode_t type;
  } cases[] = {{directory, S_IFDIR}, {link, S_IFLNK}, {dangling, S_IFLNK}, {fifo, S_IFIFO}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    configure({c.at, "overwrite"});
    EXPECT_EQ(file->open(), 0u);
    EXPECT_FALSE(file->isOpen());
    struct stat after {};
    // lstat looks at the entry itself; stat would follow the links and report the target's type,
    // or fail on the dangling one.
    ASSERT_EQ(lstat(c.at.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & S_IFMT, c.type);
  }
  EXPECT_EQ(readFile(target), "kept");
  struct stat none {};
  EXPECT_NE(lstat(nowhere.c_str(), &none), 0);

  // Through the trace: the open failure is reported and the previous destination stays.
  tovaluTest::tRecordingTraceDestination previous;
  nTOVAL100::tTrace trace;
  trace.setDestination(previous);
  trace.configure(("--destination file " + link + " overwrite").c_str());
  EXPECT_EQ(trace.getDestination(), &previous);
  EXPECT_NE(previous.text().find("Trace destination couldn't be opened!\nTrace destination remains unchanged.\n"),
            std::string::npos)
      << previous.text();
  EXPECT_EQ(readFile(target), "kept");
  rmdir(directory.c_str());
}
#endif

#if !defined(_WIN32)
// A FIFO never holds up the writer: without a reader the open fails, and once the pipe is full a
// write fails, reported once as any failed write; lines get through again once the reader reads.
TEST_F(FileDestination, AFifoNeverBlocksTheWriter) {
  const std::string fifo = path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Append is used because overwrite refuses a FIFO whether or not it has a reader, which would
  // hide the case tested here.
  configure({fifo, "append"});
  EXPECT_EQ(file->open(), 0u);
  ASSERT_FALSE(file->isOpen());

  // Without O_NONBLOCK this open would itself wait for a writer, and none exists yet.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  moxuTesting::captureDebugOutput(true);
  moxuTesting::takeDebugOutput();
  // The failed open put the default path back, so the FIFO has to be configured a second time.
  configure({fifo, "append"});
  ASSERT_EQ(file->open(), 1u);
  // Far more than any pipe holds: a blocking write would never come back.
  const std::string line(99, 'x');
  // Each line is 99 characters plus CR LF, 101 bytes, so the loop offers 2,020,000 bytes while
  // nobody reads.
  for (int i = 0; i < 20000; ++i) file->put((line + "\n").c_str());
  EXPECT_TRUE(file->isOpen());
  // Thousands of puts fail here, but the exact comparison allows a single report.
  EXPECT_EQ(moxuTesting::takeDebugOutput(),
            "\ntovalu: writing the trace file " + fifo + " failed: " + std::strerror(EAGAIN) + "\n");

  std::string received;
  char chunk[65536];
  // The writer is still open, so the drained pipe does not report end of file: the non-blocking
  // read returns -1 and that ends the loop.
  for (ssize_t n; (n = ::read(reader, chunk, sizeof chunk)) > 0;) received.append(chunk, static_cast<std::size_t>(n));
  EXPECT_GE(received.size(), 100u);
  EXPECT_EQ(received.compare(0, 101, line + "\r\n"), 0);
  file->put("after the reader caught up\n");
  const ssize_t n = ::read(reader, chunk, sizeof chunk);
  EXPECT_EQ(std::string(chunk, n > 0 ? static_cast<std::size_t>(n) : 0u), "after the reader caught up\r\n");
  // The later write succeeded and must not produce a message of its own.
  EXPECT_EQ(moxuTesting::takeDebugOutput(), "");
  moxuTesting::captureDebugOutput(false);
  // Closed before the reader goes, so that no write meets a pipe without a reader.
  file->close();
  ::close(reader);
}
#endif

TEST_F(FileDestination, AFailedWriteIsReportedOnceAndTheDestinationStays) {
  struct stat device {};
  if (stat("/dev/full", &device) != 0) GTEST_SKIP() << "no /dev/full";
  moxuTesting::captureDebugOutput(true);
  moxuTesting::takeDebugOutput();
  configure({"/dev/full", "append"});
  ASSERT_EQ(file->open(), 1u);
  file->put("first line\n");
  file->put("second line\n");
  EXPECT_TRUE(file->isOpen());
  const std::string reported = moxuTesting::takeDebugOutput();
  EXPECT_EQ(reported,
            std::string("\ntovalu: writing the trace file /dev/full failed: ") + std::strerror(ENOSPC) + "\n");
  // A new open reports again.
  ASSERT_EQ(file->open(), 1u);
  file->put("third line\n");
  EXPECT_EQ(moxuTesting::takeDebugOutput(), reported);
  moxuTesting::captureDebugOutput(false);
}

}  // namespace

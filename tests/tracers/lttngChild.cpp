// Scenarios of the lttng destination that need a process of their own, started by the tracer
// tests with TVL_TRACE_CONFIG naming the destination. Usage: lttng_child SCENARIO
//   kinds    a line of every kind: plain, block entry and exit, a violation, a status, a long line
//   threads  eight threads write 2000 lines each, without the line lock
//   lines    100 plain lines
// Each prints "pid=N" first and, at the end, the trace's configuration text as "inquire=TEXT";
// kinds also prints the status text it traced as "status=TEXT", its line feeds and tabs escaped.
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "assert/contractEvaluation.h"
#include "status/tStatus2.h"
#include "trace/tBlockTracer.h"
#include "trace/tTrace.h"

#include <unistd.h>

namespace {

using nTOVAL100::tTrace;

const tSSVersion kVersion(3, 1, 4, 3, 159);

void plain(unsigned int lineNumber, const std::string& text) {
  tTrace::getInstance()
      .putPrefix("lttngchild", kVersion, lineNumber, "tests/tracers/lttngChild.cpp", 120, tTrace::kTraceLine)
      .put(text)
      .endl();
}

void kinds() {
  plain(101, "plain line 42");
  {
    const nTOVAL100::tBlockTracer block(
        const_cast<char*>("lttngchild"), kVersion, 102, const_cast<char*>("tests/tracers/lttngChild.cpp"), 120,
        const_cast<char*>("block"), nullptr, static_cast<long*>(nullptr), tTrace::getInstance());
    plain(103, "nested line");
  }
  nTOVAL100::notificationAction("default", "lttngchild", kVersion, 104, "tests/tracers/lttngChild.cpp",
                                "the value is negative");
  nTOVAL100::tStatus2 status;
  status.setCode(-50352, "lttngchild", "tests/tracers/lttngChild", 105);
  char text[1024] = "";
  status.toString(text, sizeof text);
  // On one line, with line feeds and tabs escaped as babeltrace2 prints them.
  std::string shown;
  for (const char* c = text; *c != '\0'; ++c) shown += *c == '\n' ? "\\n" : *c == '\t' ? "\\t" : std::string(1, *c);
  std::printf("status=%s\n", shown.c_str());
  tTrace::getInstance()
      .putPrefix("lttngchild", kVersion, 105, "tests/tracers/lttngChild.cpp", 120, tTrace::kTraceLine)
      .put("status ")
      .put(status)
      .endl();
  plain(106, std::string(600, 'x') + "END");
}

void threads() {
  std::vector<std::thread> workers;
  for (int t = 0; t < 8; ++t) {
    workers.emplace_back([t] {
      for (int i = 0; i < 2000; ++i) {
        tTrace::getInstance()
            .putPrefix("lttngchild", kVersion, static_cast<unsigned int>(200 + t), "tests/tracers/lttngChild.cpp", 120,
                       tTrace::kTraceLine)
            .put("worker ")
            .put(t)
            .put(" line ")
            .put(i)
            .endl();
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("pid=%ld\n", static_cast<long>(::getpid()));
  std::fflush(stdout);
  const std::string scenario = argc > 1 ? argv[1] : "";
  if (scenario == "kinds") {
    kinds();
  } else if (scenario == "threads") {
    threads();
  } else if (scenario == "lines") {
    for (int i = 0; i < 100; ++i) plain(300, "line " + std::to_string(i));
  } else {
    std::fprintf(stderr, "usage: lttng_child kinds|threads|lines\n");
    return 2;
  }
  char text[1024] = "";
  unsigned int needed = 0;
  tTrace::getInstance().inquire(text, sizeof text, &needed);
  std::printf("inquire=%s\n", text);
  return 0;
}

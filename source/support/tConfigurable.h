// Abstract base of the library's configurable singletons (the trace and the assertion
// configuration): the interface the configuration API reaches them through.
#pragma once

#include "../tovaluExport.h"

namespace nTOVAL100 {

class tFindingsCollector;
class tOptionTokens;

class TOVALU_API tConfigurable {
 public:
  // Where an instance lives: the environment variable its configure() reads (null: none) and
  // whether it is the kernel twin's own instance, which never reaches a twin itself.
  struct tHost {
    const char* configVariable;
    bool kernelSide;
  };

  virtual ~tConfigurable() = 0;

  // Applies option tokens. Every implementation returns at once when argv is null.
  virtual void configure(int argc, char** const argv) = 0;

  // Splits text into tokens (white space separates, double quotes group) and applies them with
  // configure(argc, argv). A null text is an empty text. When the token vector cannot be
  // allocated, configure(argc, argv) is called with the count and a null vector.
  virtual void configure(const char* text);

  // Reports to findings what splitting text into tokens did not take as written: a quote never
  // closed, a token vector that could not be allocated (the text is then not applied).
  static void reportSplit(const char* text, const tOptionTokens& tokens, tFindingsCollector& findings);

  // Applies the configuration held in the object's environment variable.
  virtual void configure() = 0;

  // Describes the current configuration as option text, under the inquire convention: the text
  // is copied as far as it fits, buffer[size-1] is always NUL when size > 0 and buffer is not
  // null, and *needed (when needed is not null) receives the full length plus one.
  virtual void inquire(char* buffer, unsigned int size, unsigned int* needed) = 0;

  // Saves the current configuration on a stack.
  virtual void pushConfiguration() = 0;

  // Restores the last saved configuration; nothing happens when none is saved.
  virtual void popConfiguration() = 0;
};

}  // namespace nTOVAL100

// The printf-style format engine behind tTrace::putf.
#pragma once

#include <cstdarg>

#include "../tovaluExport.h"

namespace nTOVAL100 {

class tFormatProgram;

// Writes formatted text into a bounded output area. Conversions: "%", "d", "i", "u", "o", "x",
// "X", "e", "E", "f", "F", "g", "G", "s", "c", "p", each with flags "-+ #0", width and precision
// (digits or "*") and one length letter of "hlL". Integer conversions take the low 32 bits of
// their argument ("h": 16 bits); "c" and "p" consume their argument and write nothing; floating
// conversions go through the standard library's bounded print. Integer and string conversions
// allocate nothing; a floating conversion allocates its conversion text from the platform
// allocator. Any other conversion character writes "<<invalid conversion specifier 'c'>>" and
// ends the formatting.
class TOVALU_API tFormatEngine {
 public:
  // Formats into out (size bytes). Returns the number of characters written without the NUL;
  // -1 when the text reached the end of the area and left no room for the terminating NUL (the
  // area then holds size characters and no terminator). A null or empty area gives -1; a null
  // format is an empty text.
  static int format(char* out, unsigned int size, const char* format, va_list arguments);

  // What a formatted text may hold, so that its user need not search it for these characters.
  struct tTextFacts {
    bool mayHoldNul = false;      // a wide string was written (a character's low 8 bits can be 0)
    bool mayHoldNewline = false;  // the format's own text had a newline, or a string held one
  };
  // The same, and tells what the text may hold.
  static int format(char* out, unsigned int size, const char* format, va_list arguments, tTextFacts& facts);

  // The same with format read beforehand into program (tFormatProgram::compile of the same
  // text); a program that is not usable formats by reading the format.
  static int format(char* out, unsigned int size, const tFormatProgram& program, const char* format, va_list arguments,
                    tTextFacts& facts);

  // The same with the arguments given directly.
  static int formatArguments(char* out, unsigned int size, const char* format, ...);
};

}  // namespace nTOVAL100

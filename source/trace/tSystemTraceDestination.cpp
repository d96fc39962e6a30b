/*
 * Hands trace lines to a system tracer, LTTng or ETW, through a function table that a loadable
 * module supplies. A first open loads the module and checks the table's version; every successful
 * one opens the tracer and registers with tLineFields before it publishes the table in _open, and
 * close takes that pointer away again. A put reads _open once and works on that table to its end.
 * Text with a line record can become an event with fields, other text becomes a plain event, and
 * pieces without a line end are appended until the end arrives.
 */
#include "tSystemTraceDestination.h"

#include <cstdio>
#include <cstring>

#include "../support/internal/tConfigFindings.h"
#include "../support/internal/tNeverDestroyed.h"
#include "../platform/iLib.h"
#include "../platform/moxDiagnostics.h"
#include "../platform/tSSVersion.h"
#include "lineTracerInterface.h"
#include "tLineFields.h"

namespace nTOVAL100 {

namespace {

struct tTracerTexts {
  const char* name;
  const char* locator;  // the module, found where the platform looks for loadable modules
  const char* module;
  const char* inquire;
  const char* description;
};

// Indexed by tTracer: tracerNamed casts an index to the enumeration and the other methods index
// with _tracer, so the order here must follow the enumerators' values.
const tTracerTexts kTracers[] = {
    {"lttng", "moxktp://localhost/tovalu_lttng", "tovalu_lttng", " --destination lttng", "LTTng event tovalu:line"},
    {"etw", "moxktp://localhost/tovalu_etw", "tovalu_etw", " --destination etw", "ETW provider tovalu"},
};

const char* loadFailure(long status) {
  switch (status) {
    case kMoxStatusLibNotFound:
      return "was not found (it is looked for beside the platform library, or in MOXU_MODULE_PATH)";
    case kMoxStatusLibBadModule: return "is not a tovalu module";
    case kMoxStatusMemoryNotAvailable: return "could not be loaded (out of memory)";
    default: return "could not be loaded";
  }
}

}  // namespace

// The first call builds both objects, whichever is asked for; a value other than kEtw gives the
// LTTng one.
tSystemTraceDestination& tSystemTraceDestination::getInstance(tTracer tracer) {
  static tNeverDestroyed<tSystemTraceDestination> lttng(kLttng);
  static tNeverDestroyed<tSystemTraceDestination> etw(kEtw);
  return tracer == kEtw ? etw.get() : lttng.get();
}

// A null or unknown name gives false and leaves *tracer as it was; tracer may be null when only
// the test is wanted.
bool tSystemTraceDestination::tracerNamed(const char* name, tTracer* tracer) {
  for (std::uint32_t i = 0; i < sizeof kTracers / sizeof kTracers[0]; ++i) {
    if (name != nullptr && std::strcmp(name, kTracers[i].name) == 0) {
      if (tracer != nullptr) *tracer = static_cast<tTracer>(i);
      return true;
    }
  }
  return false;
}

const char* tSystemTraceDestination::name() const { return kTracers[_tracer].name; }

iTraceDestination& tSystemTraceDestination::put(const char* text) {
  // Pairs with the release store in open: a put that sees the table also sees what open wrote
  // before publishing it.
  const tLineTracerInterface* const tracer = _open.load(std::memory_order_acquire);
  if (tracer == nullptr || text == nullptr) return *this;
  if (tLineFields::tRecord* const record = tLineFields::recordOf(text)) {
    _takeLine(*tracer, *record, text);
  } else {
    _takeText(*tracer, text, std::strlen(text));
  }
  return *this;
}

iTraceDestination& tSystemTraceDestination::put(const char* text, unsigned int length) {
  const tLineTracerInterface* const tracer = _open.load(std::memory_order_acquire);
  // No line record is looked up on this path, so the event carries no component, file or line
  // number.
  if (tracer != nullptr && text != nullptr) _takeText(*tracer, text, length);
  return *this;
}

// A line that is not recorded costs the test of the event and, at its end, the forgetting of
// its record: no measuring, no copy.
void tSystemTraceDestination::_takeLine(const tLineTracerInterface& tracer, tLineFields::tRecord& record,
                                        const char* chunk) {
  // The offset holds for this chunk only; with 0 stored, a later chunk of the same line counts
  // from its first character.
  const std::uint32_t textStart = record.textStart;
  record.textStart = 0;
  if (record.fresh) {
    // What an earlier line left unfinished (it never reached its end) is not part of this one.
    record.fresh = false;
    if (record.kept) {
      tracer.drop();
      record.kept = false;
    }
  }
  if (tracer.isEnabled() == 0) {
    _sayDisabled();
    // Until the line ends, pieces appended while a session was recording stay with the tracer;
    // they are dropped here so that they don't run into the next line.
    if (record.ending) {
      if (record.kept) tracer.drop();
      record.clear();
    }
    return;
  }
  const std::size_t length = std::strlen(chunk);
  // Clamped so that a start beyond the chunk gives an empty body, not a length that wraps around.
  // With textStart 20 and a chunk of 26 characters ending in a line feed, the body has 6
  // characters and the event gets 5.
  const std::size_t offset = textStart < length ? textStart : length;
  const char* const body = chunk + offset;
  std::size_t bodyLength = length - offset;
  if (!record.ending) {
    if (bodyLength > 0) {
      tracer.append(body, static_cast<std::uint32_t>(bodyLength));
      record.kept = true;
    }
    return;
  }
  if (bodyLength > 0 && body[bodyLength - 1] == '\n') --bodyLength;
  // Carries the last piece alone, as earlier ones went through append. Without fields it stays a
  // plain line with empty texts.
  tLineTracerEvent event{"", "", "", 0, 0, kLinePlain, 0, body, static_cast<std::uint32_t>(bodyLength)};
  if (record.hasFields) {
    // The version is formatted again only when it differs from the one the record's text was made
    // from.
    if (!record.versionTextKnown || record.versionTextOf != record.componentVersion) {
      tSSVersion(record.componentVersion).toStringInterface(record.versionText, sizeof record.versionText);
      record.versionTextOf = record.componentVersion;
      record.versionTextKnown = true;
    }
    event.componentVersion = record.versionText;
    event.component = record.component;
    event.file = record.file;
    event.lineNumber = record.lineNumber;
    event.verbosity = record.verbosity;
    event.kind = record.kind;
    event.nesting = record.nesting;
  }
  tracer.write(&event);
  // Must follow write, because the event points into the record's version text.
  record.clear();
}

// Text that is not a line of the calling thread's trace has no fields; a line feed at its end
// ends the event.
void tSystemTraceDestination::_takeText(const tLineTracerInterface& tracer, const char* text, std::size_t length) {
  // The length test keeps an empty text from reading before its start. "ab" plus a line feed has
  // length 3 and gives an event of 2 characters.
  const bool ends = length > 0 && text[length - 1] == '\n';
  if (tracer.isEnabled() == 0) {
    _sayDisabled();
    if (ends) tracer.drop();
    return;
  }
  if (!ends) {
    if (length > 0) tracer.append(text, static_cast<std::uint32_t>(length));
    return;
  }
  const tLineTracerEvent event{"", "", "", 0, 0, kLinePlain, 0, text, static_cast<std::uint32_t>(length - 1)};
  tracer.write(&event);
}

void tSystemTraceDestination::_sayDisabled() {
  // The plain load spares later lines the costlier exchange; the exchange lets one thread alone
  // print when several arrive together.
  if (_disabledSaid.load(std::memory_order_relaxed) || _disabledSaid.exchange(true)) return;
  ssprintf("tovalu: the %s destination: no tracing session records %s; its lines go nowhere until one does\n", name(),
           _tracer == kEtw ? "the provider tovalu" : "the event tovalu:line");
}

char* tSystemTraceDestination::inquire(char* buffer, unsigned int size, unsigned int* needed) {
  return inquireText(kTracers[_tracer].inquire, buffer, size, needed);
}

unsigned long tSystemTraceDestination::open() {
  const tTracerTexts& texts = kTracers[_tracer];
  if (_open.load(std::memory_order_acquire) != nullptr) return 1;  // re-opened without a close
  if (_loaded == nullptr) {
    // The module stays loaded: the tracer's own threads run until the process ends, and lines of
    // other threads may still be on their way into the table.
    long status = 0;
    iLib* const lib = libLoad(iLib::tParamLoad{1, texts.locator, 0}, &status);
    if (lib == nullptr) {
      tConfigFindings::finding("the %s destination couldn't be opened: its module %s %s", texts.name, texts.module,
                               loadFailure(status));
      return 0;
    }
    const auto* table = static_cast<const tLineTracerInterface*>(lib->getInterface(kLineTracerInterfaceName, 0));
    // The version is compared before any function of the table is called. On a mismatch no pointer
    // into the module is kept, so here it can be unloaded.
    if (table == nullptr || table->version != kLineTracerInterfaceVersion) {
      libUnload(lib, nullptr);
      tConfigFindings::finding("the %s destination couldn't be opened: its module %s offers no line tracer of "
                               "this version",
                               texts.name, texts.module);
      return 0;
    }
    _loaded = table;
  }
  char reason[256] = "";
  if (_loaded->open(reason, sizeof reason) == 0) {
    // Ends the text even if the module filled the whole buffer.
    reason[sizeof reason - 1] = '\0';
    tConfigFindings::finding("the %s destination couldn't be opened: %s", texts.name, reason);
    return 0;
  }
  if (!tLineFields::want(this, _loaded->isEnabled)) {
    tConfigFindings::finding("the %s destination couldn't be opened: the other system tracer destinations hold "
                             "every place",
                             texts.name);
    return 0;
  }
  // Reset before the table is published, so each opening can report a missing session once.
  _disabledSaid.store(false, std::memory_order_relaxed);
  _open.store(_loaded, std::memory_order_release);
  return 1;
}

// Only the call that takes away a non-null pointer lets go of the place in tLineFields, so a
// repeated close does nothing. _loaded stays set, and the next open skips the loading.
void tSystemTraceDestination::close() {
  // A line on its way into the table still finds it whole: the module is never unloaded.
  if (_open.exchange(nullptr, std::memory_order_acq_rel) != nullptr) tLineFields::letGo(this);
}

const char* tSystemTraceDestination::getDescription() const { return kTracers[_tracer].description; }

}  // namespace nTOVAL100

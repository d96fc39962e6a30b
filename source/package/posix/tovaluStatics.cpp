// The library's process-wide objects, all built in this one translation unit so that the order of
// construction is fixed. Each step registers its exit-time work as it ends (an object's destructor
// is registered when its constructor returns), so destruction runs in exactly the reverse order:
// the trace first, the registry last. Nothing before the trace writes trace output.
//
// Other threads may still trace, check or use handles while the process ends. The objects they
// reach are therefore never destroyed: the trace, the assertion configuration and the registry
// are shut down in their place in the order (tLasting), the file and serial destinations are
// closed (their deleteInstance), and the debugger destination, which has no state, simply stays
// (tNeverDestroyed). What such a thread does after the library stopped reaches nothing.
#include "../../assert/tAssertConfiguration.h"
#include "../../config/internal/tInstanceRegistry.h"
#include "../../support/internal/tLasting.h"
#include "../../support/internal/tNeverDestroyed.h"
#include "../../control/tControlStartUp.h"
#include "../../status/brokerObjects.h"
#include "../../status/iReportableTranslatorForEmptyContainers.h"
#include "../../status/iReportableTranslatorForI64.h"
#include "../../status/iReportableTranslatorTimeAbsolute.h"
#include "../../status/iStatus2Description.h"
#include "../../status/iStringIDToWideStringConverter.h"
#include "../../status/iVariantReportable.h"
#include "../../status/tBoundedRangeReportable.h"
#include "../../status/tEnumPropertyReportable.h"
#include "../../status/tGUIDReportable.h"
#include "../../status/tIntrinsicTypeReportable.h"
#include "../../status/tJSONStatusDescription.h"
#include "../../status/tPropertyIDReportable.h"
#include "../../status/tReportItem.h"
#include "../../status/tSSTimeAbsoluteReportable.h"
#include "../../status/tStatus2Description.h"
#include "../../status/tStatus2DescriptionImplementation.h"
#include "../../status/tStringProxyReportable.h"
#include "../../status/tTitleReportable.h"
#include "../../status/tWhiteSpaceReportable.h"
#include "../../trace/tFileTraceDestination.h"
#include "../../trace/tMOXTraceDestination.h"
#include "../../trace/tSerialTraceDestination.h"
#include "../../trace/tTrace.h"
#include "../tModuleEntryHook.h"

namespace nTOVAL100 {

using nLUMO100::tClassImplementation;

namespace {

// Ends a destination singleton (made on first use) at unload: closed, never freed.
template <void (*kDelete)()>
struct tDestinationExitHook {
  ~tDestinationExitHook() { kDelete(); }
};

// 1. The instance registry and its lock: the assertion configuration and the trace reach the
//    kernel twin through it while they are built.
tLasting<tInstanceRegistry> gRegistry;

// 2. The serial destination singleton is closed after everything that may still write to it.
tDestinationExitHook<&tSerialTraceDestination::deleteInstance> gSerialDestinationExitHook;

}  // namespace

// 3. The broker registration of tJSONStatusDescription.
const tClassImplementation tJSONStatusDescription::___myClassImplementation{
    "nTOVAL100::tJSONStatusDescription", tJSONStatusDescription::___factory, tJSONStatusDescription::___deleter,
    &tJSONStatusDescription::___classID};

namespace {

// 4. The assertion configuration: applies TVL_ASSERT_CONFIG and forwards it to "kernel/assert".
tLasting<tAssertConfiguration> gAssertConfiguration;

}  // namespace

// 5. The broker registrations of the other status classes, made here in this order and withdrawn
//    in reverse order at unload. A new registered class appends the definition of its
//    ___myClassImplementation at the end of this table.
const tClassImplementation iVariantReportable::___myClassImplementation{
    "nTOVAL100::iVariantReportable", abstractClassFactory, abstractClassDeleter, &iVariantReportable::___classID};
const tClassImplementation iStatus2Description::___myClassImplementation{
    "nTOVAL100::iStatus2Description", abstractClassFactory, abstractClassDeleter, &iStatus2Description::___classID};
const tClassImplementation iReportableTranslatorForEmptyContainers::___myClassImplementation{
    "nTOVAL100::iReportableTranslatorForEmptyContainers", abstractClassFactory, abstractClassDeleter,
    &iReportableTranslatorForEmptyContainers::___classID};
const tClassImplementation iReportableTranslatorForI64::___myClassImplementation{
    "nTOVAL100::iReportableTranslatorForI64", abstractClassFactory, abstractClassDeleter,
    &iReportableTranslatorForI64::___classID};
const tClassImplementation iReportableTranslatorTimeAbsolute::___myClassImplementation{
    "nTOVAL100::iReportableTranslatorTimeAbsolute", abstractClassFactory, abstractClassDeleter,
    &iReportableTranslatorTimeAbsolute::___classID};
const tClassImplementation iStringIDToWideStringConverter::___myClassImplementation{
    "nTOVAL100::iStringIDToWideStringConverter", abstractClassFactory, abstractClassDeleter,
    &iStringIDToWideStringConverter::___classID};
const tClassImplementation tTitleReportable::___myClassImplementation{
    "nTOVAL100::tTitleReportable", tTitleReportable::___factory, tTitleReportable::___deleter,
    &tTitleReportable::___classID};
const tClassImplementation tWhiteSpaceReportable::___myClassImplementation{
    "nTOVAL100::tWhiteSpaceReportable", tWhiteSpaceReportable::___factory, tWhiteSpaceReportable::___deleter,
    &tWhiteSpaceReportable::___classID};
const tClassImplementation tReportItem::___myClassImplementation{"nTOVAL100::tReportItem", tReportItem::___factory,
                                                                 tReportItem::___deleter, &tReportItem::___classID};
const tClassImplementation tStatus2DescriptionImplementation::___myClassImplementation{
    "nTOVAL100::tStatus2DescriptionImplementation", tStatus2DescriptionImplementation::___factory,
    tStatus2DescriptionImplementation::___deleter, &tStatus2DescriptionImplementation::___classID};
const tClassImplementation tStatus2Description::___myClassImplementation{
    "nTOVAL100::tStatus2Description", tStatus2Description::___factory, tStatus2Description::___deleter,
    &tStatus2Description::___classID};

// The value reportables. The instances of the class templates are explicit specializations, so
// that they keep their place in this order.
#define TOVALU_REGISTER_VALUE_REPORTABLE(K, NAME) \
  const tClassImplementation K::___myClassImplementation { NAME, K::___factory, K::___deleter, &K::___classID }
template <>
TOVALU_REGISTER_VALUE_REPORTABLE(tIntrinsicTypeReportable<nLUMO100::i32>, "nTOVAL100::tIntrinsicTypeReportable<i32>");
template <>
TOVALU_REGISTER_VALUE_REPORTABLE(tIntrinsicTypeReportable<nLUMO100::u32>, "nTOVAL100::tIntrinsicTypeReportable<u32>");
template <>
TOVALU_REGISTER_VALUE_REPORTABLE(tIntrinsicTypeReportable<nLUMO100::i64>, "nTOVAL100::tIntrinsicTypeReportable<i64>");
template <>
TOVALU_REGISTER_VALUE_REPORTABLE(tIntrinsicTypeReportable<nLUMO100::u64>, "nTOVAL100::tIntrinsicTypeReportable<u64>");
template <>
TOVALU_REGISTER_VALUE_REPORTABLE(tIntrinsicTypeReportable<nLUMO100::f64>, "nTOVAL100::tIntrinsicTypeReportable<f64>");
template <>
TOVALU_REGISTER_VALUE_REPORTABLE(tIntrinsicTypeReportable<std::wstring>,
                                 "nTOVAL100::tIntrinsicTypeReportable<_STL::wstring>");
template <>
TOVALU_REGISTER_VALUE_REPORTABLE(tBoundedRangeReportable<nLUMO100::i32>, "nTOVAL100::tBoundedRangeReportable<i32>");
template <>
TOVALU_REGISTER_VALUE_REPORTABLE(tBoundedRangeReportable<nLUMO100::u32>, "nTOVAL100::tBoundedRangeReportable<u32>");
template <>
TOVALU_REGISTER_VALUE_REPORTABLE(tBoundedRangeReportable<nLUMO100::i64>, "nTOVAL100::tBoundedRangeReportable<i64>");
template <>
TOVALU_REGISTER_VALUE_REPORTABLE(tBoundedRangeReportable<nLUMO100::u64>, "nTOVAL100::tBoundedRangeReportable<u64>");
template <>
TOVALU_REGISTER_VALUE_REPORTABLE(tBoundedRangeReportable<nLUMO100::f64>, "nTOVAL100::tBoundedRangeReportable<f64>");
TOVALU_REGISTER_VALUE_REPORTABLE(tPropertyIDReportable, "nTOVAL100::tPropertyIDReportable");
TOVALU_REGISTER_VALUE_REPORTABLE(tEnumPropertyReportable, "nTOVAL100::tEnumPropertyReportable");
TOVALU_REGISTER_VALUE_REPORTABLE(tStringProxyReportable, "nTOVAL100::tStringProxyReportable");
TOVALU_REGISTER_VALUE_REPORTABLE(tGUIDReportable, "nTOVAL100::tGUIDReportable");
TOVALU_REGISTER_VALUE_REPORTABLE(tSSTimeAbsoluteReportable, "nTOVAL100::tSSTimeAbsoluteReportable");
#undef TOVALU_REGISTER_VALUE_REPORTABLE

namespace {

// 6. The file destination singleton is closed once the trace is gone.
tDestinationExitHook<&tFileTraceDestination::deleteInstance> gFileDestinationExitHook;

// 7. The debugger destination. Its initialiser is constant, so it already works before this
//    point, and it is never destroyed, so it works to the end.
tNeverDestroyed<tMOXTraceDestination> gDebuggerDestination;

// 8. The trace: starts on the debugger destination and applies TVL_TRACE_CONFIG.
tLasting<tTrace> gTrace;

// Then the module entry: process attach once all of the above exists, process detach before any
// of it is destroyed.
tModuleEntryHook gModuleEntryHook;

// After the start, the control endpoint (TVL_CONTROL=on); it closes before the module stops.
tControlStartUp gControlStartUp;

}  // namespace

tInstanceRegistry& tInstanceRegistry::getInstance() { return gRegistry.get(); }
tAssertConfiguration& tAssertConfiguration::getInstance(const char*) { return gAssertConfiguration.get(); }
tMOXTraceDestination& tMOXTraceDestination::getInstance() { return gDebuggerDestination.get(); }
tTrace& tTrace::getInstance(const char*) { return gTrace.get(); }
tConfigurable& tInstanceRegistry::userTrace() { return gTrace.get(); }
tConfigurable& tInstanceRegistry::userAssert() { return gAssertConfiguration.get(); }

}  // namespace nTOVAL100

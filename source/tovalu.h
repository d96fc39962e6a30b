// tovalu: everything a component needs, in one header. The component macros (TVL_TRACE,
// TVL_TRACE_BLOCK, TVL_REQUIRE, ...) come with trace/tovaluTrace.h and assert/tovaluContracts.h,
// which a component includes after defining its name (see tovaluComponent.h).
#pragma once

#include "platform/lumou.h"
#include "platform/moxu.h"

#include "assert/contractEvaluation.h"
#include "assert/tAssertConfiguration.h"

#include "config/configurationApi.h"
#include "config/iConfigTunnel.h"
#include "config/tConfigurable.h"
#include "config/tConfigurationStack.h"
#include "config/tInquireWriter.h"
#include "config/tOptionTokens.h"

#include "trace/iTraceDestination.h"
#include "trace/iTraceable.h"
#include "trace/tBlockTracer.h"
#include "trace/tCTFTraceDestination.h"
#include "trace/tFileTraceDestination.h"
#include "trace/tFormatEngine.h"
#include "trace/tMOXTraceDestination.h"
#include "trace/tNumberText.h"
#include "trace/tSerialTraceDestination.h"
#include "trace/tTrace.h"
#include "trace/tTraceFilter.h"

#include "status/brokerObjects.h"
#include "status/containerGrowth.h"
#include "status/iReportableTranslator.h"
#include "status/iReportableTranslatorForEmptyContainers.h"
#include "status/iReportableTranslatorForI64.h"
#include "status/iReportableTranslatorTimeAbsolute.h"
#include "status/iStatus2Description.h"
#include "status/iStringIDToWideStringConverter.h"
#include "status/iVariantReportable.h"
#include "status/tBrokerClass.h"
#include "status/tCloneableBrokerClass.h"
#include "status/tErrorLocation.h"
#include "status/tLayoutReportable.h"
#include "status/tStatus2.h"
#include "status/tStatus2Implementation.h"
#include "status/tStatusCodes.h"
#include "status/tTitleReportable.h"
#include "status/tWhiteSpaceReportable.h"

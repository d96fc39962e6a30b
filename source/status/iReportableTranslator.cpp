/*
 * Holds the out-of-line virtual destructor that every implementing translator's destructor ends
 * in.
 */
#include "iReportableTranslator.h"

namespace nTOVAL100 {

iReportableTranslator::~iReportableTranslator() = default;

}  // namespace nTOVAL100

// Contract macros for components. A component names itself once, before including this header:
//
//   #define TVL_COMPONENT_NAME "mydriver"
//   #define TVL_COMPONENT_VERSION tSSVersion(2, 1, 0, tSSVersion::kFinal, 17)
//   #include "assert/tovaluContracts.h"
//
//   TVL_REQUIRE("default", buffer != nullptr, "buffer is required");
//
// Each macro takes a category, a condition and a message. The condition is evaluated only when the
// category enables that kind of check, and then exactly once; when it is false the violation is
// reported as a trace line and the category's reaction (break, terminate) follows.
//
// Defining TVL_CONTRACTS_COMPILED_OUT before including this header turns every contract into a
// statement that runs nothing; category, condition and message are still compiled.
#pragma once

#include "../tovaluComponent.h"
#include "contractEvaluation.h"

// One contract check of a kind: evaluator is the nTOVAL100::eval... function of that kind.
#if defined(TVL_CONTRACTS_COMPILED_OUT)
#  define TVL_CONTRACT_CHECK_(evaluator, category, condition, message)                                   \
    do {                                                                                                 \
      if (false) {                                                                                       \
        static_cast<void>(::nTOVAL100::evaluator(static_cast<const char*>(category), TVL_COMPONENT_NAME, \
                                                 TVL_COMPONENT_VERSION, __LINE__, __FILE__) &&           \
                          !(condition));                                                                 \
        static_cast<void>(static_cast<const char*>(message));                                            \
      }                                                                                                  \
    } while (0)
#else
#  define TVL_CONTRACT_CHECK_(evaluator, category, condition, message)                                                \
    do {                                                                                                              \
      const char* const tvlCategory_ = (category);                                                                    \
      if (::nTOVAL100::evaluator(tvlCategory_, TVL_COMPONENT_NAME, TVL_COMPONENT_VERSION, __LINE__, __FILE__) &&      \
          !(condition)) {                                                                                             \
        ::nTOVAL100::notificationAction(tvlCategory_, TVL_COMPONENT_NAME, TVL_COMPONENT_VERSION, __LINE__, __FILE__,  \
                                        (message));                                                                   \
        ::nTOVAL100::continuationAction(tvlCategory_, TVL_COMPONENT_NAME, TVL_COMPONENT_VERSION, __LINE__, __FILE__); \
      }                                                                                                               \
    } while (0)
#endif

// A precondition: what the caller must have made true.
#define TVL_REQUIRE(category, condition, message) TVL_CONTRACT_CHECK_(evalRequire, category, condition, message)
// A postcondition: what the function guarantees on return.
#define TVL_ENSURE(category, condition, message) TVL_CONTRACT_CHECK_(evalEnsure, category, condition, message)
// A class invariant: what holds for an object between its member calls.
#define TVL_CLASS_INVARIANT(category, condition, message) \
  TVL_CONTRACT_CHECK_(evalClassInvariant, category, condition, message)
// A loop invariant: what holds on every pass of a loop.
#define TVL_LOOP_INVARIANT(category, condition, message) \
  TVL_CONTRACT_CHECK_(evalLoopInvariant, category, condition, message)
// A check: what holds at this point of the code.
#define TVL_CHECK(category, condition, message) TVL_CONTRACT_CHECK_(evalCheck, category, condition, message)
// An exception check: a condition whose failure is an exceptional situation worth reporting.
#define TVL_EXCEPTION(category, condition, message) TVL_CONTRACT_CHECK_(evalException, category, condition, message)

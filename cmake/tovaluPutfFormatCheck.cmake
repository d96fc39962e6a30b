# TOVALU_CXX20_CHECKS_PUTF: whether C++20 code built with this compiler gets putf's formats checked
# at compile time (the compiler announces consteval and constraints; clang before 17 does not, and
# its C++20 code gets the printf check of C++17 code instead).
include_guard(GLOBAL)
include(CheckCXXSourceCompiles)
block()
  set(CMAKE_CXX_STANDARD 20)
  set(CMAKE_REQUIRED_INCLUDES ${PROJECT_SOURCE_DIR}/source ${TOVALU_GENERATED_INCLUDE_DIR}
      ${PROJECT_SOURCE_DIR}/platform/lumou)
  check_cxx_source_compiles("#include \"trace/tTrace.h\"
static_assert(TOVALU_PUTF_FORMAT_CHECK, \"\");
int main() { return 0; }" TOVALU_CXX20_CHECKS_PUTF)
endblock()

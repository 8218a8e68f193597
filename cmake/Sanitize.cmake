# TAMVIK_SANITIZE builds the whole project with the compiler's run-time checks:
#   address  AddressSanitizer (with leak detection) and UndefinedBehaviorSanitizer
#   thread   ThreadSanitizer (it cannot be combined with the address checks)
# Empty (the default) builds without them. The options come before any target is made, so the
# libraries, the programs and the tests all carry the same checks; an undefined-behaviour report
# ends the process instead of scrolling past, so that a test run fails on it. The build type
# decides the optimisation and the debug information: RelWithDebInfo gives reports with file and
# line (.ci/run uses "-O1 -g1", the cheapest to build that still names the lines).
set(TAMVIK_SANITIZE "" CACHE STRING "Build with sanitizers: address (address+undefined) or thread")
set_property(CACHE TAMVIK_SANITIZE PROPERTY STRINGS "" address thread)

if(TAMVIK_SANITIZE AND TAMVIK_BUILD_FUZZ)
    message(FATAL_ERROR "TAMVIK_SANITIZE and TAMVIK_BUILD_FUZZ each choose the sanitizers; use one of them")
endif()

if(TAMVIK_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
elseif(TAMVIK_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(TAMVIK_SANITIZE)
    message(FATAL_ERROR "TAMVIK_SANITIZE is '${TAMVIK_SANITIZE}'; it takes address or thread")
endif()

# Warnings for our own targets; third-party headers come in as SYSTEM includes.
add_library(vantrel_warnings INTERFACE)
target_compile_options(vantrel_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough
  -Wno-missing-field-initializers)
if(VANTREL_WERROR)
  target_compile_options(vantrel_warnings INTERFACE -Werror)
endif()
if(VANTREL_SANITIZE)
  target_compile_options(vantrel_warnings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(vantrel_warnings INTERFACE -fsanitize=address,undefined)
endif()
if(VANTREL_FUZZ)
  # Coverage for libFuzzer in every object of ours; the fuzz programs link the fuzzer itself.
  # Undefined behaviour stops the program, so the fuzzer reports it as a crash.
  target_compile_options(vantrel_warnings INTERFACE -fsanitize=fuzzer-no-link
                                                    -fno-sanitize-recover=undefined)
endif()

# The sanitizers of the instrumented builds (the fuzz targets, and the project
# with QUARN_SANITIZE): address and undefined behaviour, where undefined
# behaviour stops the program at its first report instead of going on.
set(QUARN_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined)

# What the instrumented tests run with: leaks are reported (none comes from
# Qt or the system's libraries on Debian 12, so nothing is suppressed), and
# an undefined-behaviour report carries its stack.
set(QUARN_SANITIZER_ENVIRONMENT
  "ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

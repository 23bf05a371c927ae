// What the sanitizers do in every fuzzer. UB must stop the run like any other finding; fontconfig keeps
// its caches on purpose. One input frees a few megabytes at most, so a smaller quarantine still catches a
// use after free, and a long run stays far below libFuzzer's resident-size limit.
extern "C" const char* __ubsan_default_options() {
  return "halt_on_error=1:print_stacktrace=1";
}
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=64";
}
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

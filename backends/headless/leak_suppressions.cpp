// Fontconfig keeps its font caches through pointers that LeakSanitizer cannot
// follow, so every process that lays out text looks as if it leaked them.
// Tests that draw link this backend; the hook is read only under the
// sanitizer.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

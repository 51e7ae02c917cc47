// AddressSanitizer's defaults for every libFuzzer target (ASAN_OPTIONS still overrides them).
// Each allocation records the stack that made it, and with the default depth of 30 frames the
// recording took a fifth or more of a target's time: reading a file makes thousands of small
// allocations. Eight frames still name the reader that allocated; the checks themselves are
// the same, and a crash's own stack is printed in full.
extern "C" const char *__asan_default_options()
{
    return "malloc_context_size=8";
}

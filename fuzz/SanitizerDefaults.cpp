// AddressSanitizer's defaults for every libFuzzer target (ASAN_OPTIONS still overrides them).
// Each allocation records the stack that made it, and recording and storing it took a fifth
// or more of a target's time with the default depth of 30 frames, and still an eighth with 8:
// reading a file makes thousands of small allocations. Two frames are kept; the checks
// themselves are the same, a crash's own stack is printed in full, and a report's allocation
// and free stacks are had in full by running its input again with
// ASAN_OPTIONS=malloc_context_size=30.
extern "C" const char *__asan_default_options()
{
    return "malloc_context_size=2";
}

// Mesa's EGL and llvmpipe keep allocations past exit (an SDL window and GL context alone,
// without any of our code, report leaks from driver code unloaded by then, so they cannot be
// suppressed by name). Leak checking is off for this program only; the other test programs
// keep it, and address and undefined-behaviour checks stay on here too.
extern "C" const char* __lsan_default_options() {
    return "detect_leaks=0";
}

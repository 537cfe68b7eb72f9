// Stand-ins for modules that cannot be used. Built plain, it is a library without the module's
// entry point; built with NEEDS_LIBRARY, a module that needs that library, which the system
// cannot find.
#ifdef NEEDS_LIBRARY
int brokenModuleValue();

extern "C" __attribute__((visibility("default"))) const void* vantrel_media_module(const char*) {
    static const int value = brokenModuleValue();
    return &value;
}
#else
int brokenModuleValue() {
    return 1;
}
#endif

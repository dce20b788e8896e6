// fontconfig keeps its global configuration until FcFini(), which a library
// cannot call (its host program may use fontconfig too): not our leak.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

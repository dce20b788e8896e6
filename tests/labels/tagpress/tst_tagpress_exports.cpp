// The shared library shows its documented C calls and nothing of its inside.
#include <gtest/gtest.h>

#include <dlfcn.h>

TEST(TagpressLibrary, ExportsTheDocumentedCallsOnly) {
    void* lib = ::dlopen(TAGPRESS_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << ::dlerror();
    for (const char* name : {"Tec452Init", "Tec452Close", "Tec452Char", "Tec452Hz", "Tec452Bar",
                             "Tec452Setup", "TagpressSetReporter"})
        EXPECT_NE(::dlsym(lib, name), nullptr) << name;
    // Internals stay hidden, the raw device layer included.
    for (const char* name : {"_ZN8tagpress11messageTextEi", "_ZN3mes8platform9RawDevice5closeEv"})
        EXPECT_EQ(::dlsym(lib, name), nullptr) << name;
    ::dlclose(lib);
}
